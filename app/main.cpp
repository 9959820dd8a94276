// Ormel: drives a small PIC robot over a serial line; compiles and loads its programs.
#include "app/ChargementLigneDeCommande.h"
#include "app/Demarrage.h"
#include "compiler/LigneDeCommande.h"
#include "texte/Console.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#ifndef ORMEL_VERSION
#define ORMEL_VERSION "1.0"
#endif

namespace {

const char* const Usage =
    "Usage : ormel [--simulateur [--vitesse-reelle]] [--com N=PERIPHERIQUE] [--magasin FICHIER] "
    "[--journal FICHIER]\n        ormel --compile FICHIER [--start HHHH] [--labels]\n"
    "        ormel --load FICHIER --port PERIPHERIQUE [--start HHHH] [--rapide] [--verify]\n"
    "        ormel --help | --version\n";

const char* const Options =
    "\nPilote un petit robot à PIC par une liaison série ; compile et charge ses programmes.\n\n"
    "  --simulateur            démarre le robot simulé et le place derrière le port choisi ;\n"
    "                          son arène s'ouvre à côté (F12 dans la fenêtre principale la rouvre)\n"
    "  --vitesse-reelle        ce robot répond à la vitesse du port et met 5 ms à écrire un octet\n"
    "  --com N=PERIPHERIQUE    le port numéro N (1 à 4) désigne ce périphérique, pour cette fois\n"
    "  --magasin FICHIER       le magasin de l'automate (les sept scripts) est ce fichier\n"
    "  --journal FICHIER       écrit dans FICHIER, horodaté, tout ce qui est envoyé et reçu\n"
    "  --compile FICHIER       compile un programme du robot ; le code va sur la sortie standard\n"
    "  --load FICHIER          compile le programme et l'écrit dans le robot relié à --port\n"
    "  --rapide                avec --load : chaque étape dès que le robot a confirmé la précédente\n"
    "  --help                  affiche cette aide\n"
    "  --version               affiche la version\n"
    "\nLe détail de chaque option, les codes de sortie et les fichiers : man ormel.\n";

void nommer() {
    QCoreApplication::setApplicationName(QStringLiteral("Ormel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ormel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORMEL_VERSION));
}

} // namespace

int main(int argc, char* argv[]) {
    // File and device names reach the system as given: the bytes, UTF-8 or not, on Unix; the
    // wide command line on Windows.
    const QStringList arguments = Console::arguments(argc, argv);
    const bool ligneDeCommande =
        arguments.contains(QStringLiteral("--version")) || arguments.contains(QStringLiteral("--help")) ||
        arguments.contains(QStringLiteral("-h")) || arguments.contains(QStringLiteral("--compile")) ||
        arguments.contains(QStringLiteral("--load"));
    // The window program started from a console for a command-line mode writes there (its twin
    // ormel.com is what a console runs, and gives the shell its exit status).
    if (ligneDeCommande) Console::rattacher();
    // The version and the usage need no display and no application object. A compile or a load
    // answers --help with its own usage.
    if (arguments.contains(QStringLiteral("--version"))) {
        Console::ecrire(stdout, QStringLiteral("ormel " ORMEL_VERSION "\n"));
        return 0;
    }
    if ((arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) &&
        !arguments.contains(QStringLiteral("--compile")) && !arguments.contains(QStringLiteral("--load"))) {
        Console::ecrire(stdout, QString::fromUtf8(Usage) + QString::fromUtf8(Options));
        return 0;
    }
    // A compile and a load from the command line need no display, no window and no sound.
    if (arguments.contains(QStringLiteral("--load"))) {
        QCoreApplication app(argc, argv);
        nommer();
        return chargerEnLigneDeCommande(arguments);
    }
    if (arguments.contains(QStringLiteral("--compile"))) {
        QCoreApplication app(argc, argv);
        // The code window's CR LF leave as they are.
        Console::sortieBinaire(stdout);
        return compilerEnLigneDeCommande(arguments, stdout, stderr);
    }
    // Options are read before the display is opened, so a mistyped one is reported as such
    // even where there is no display.
    const Demarrage::Options o = Demarrage::LireOptions(arguments);
    if (!o.erreurs.isEmpty()) {
        Console::rattacher();
        for (const QString& e : o.erreurs)
            Console::ecrire(stderr, e + u'\n');
        Console::ecrire(stderr, QString::fromUtf8(Usage));
        return 2;
    }
    QApplication app(argc, argv);
    nommer();
    Demarrage::Preparer();
    QString erreur;
    if (!Demarrage::Demarrer(o, &erreur)) {
        QMessageBox::warning(nullptr, QStringLiteral("Ormel"),
                             QStringLiteral("Le robot simulé n'a pas pu démarrer : %1").arg(erreur));
        return 1;
    }
    const int sortie = app.exec();
    Demarrage::Arreter();
    return sortie;
}
