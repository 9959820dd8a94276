// Ormel: drives a small PIC robot over a serial line; compiles and loads its programs.
#include "app/ChargementLigneDeCommande.h"
#include "app/Demarrage.h"
#include "arguments/Arguments.h"
#include "compiler/LigneDeCommande.h"
#include "texte/Console.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

void nommer() {
    QCoreApplication::setApplicationName(QStringLiteral("Ormel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ormel"));
    QCoreApplication::setApplicationVersion(Arguments::numeroDeVersion());
}

} // namespace

int main(int argc, char* argv[]) {
    // The command line is read before any application object: the help, the version and a
    // refused line need no display.
    const Arguments::Appel appel =
        Arguments::Appel::lire(Arguments::Executable::Ormel, Arguments::argumentsDuProcessus(argc, argv));
    // The window program started from a console for anything but its windows writes there (its
    // twin ormel.com is what a console runs, and gives the shell its exit status).
    if (appel.issue() != Arguments::Appel::Issue::Mode || appel.mode() != Arguments::Mode::Fenetres)
        Console::rattacher();
    if (appel.issue() != Arguments::Appel::Issue::Mode) return appel.conclure(stdout, stderr);
    // A compile and a load from the command line need no display, no window and no sound.
    if (appel.mode() == Arguments::Mode::Chargement) {
        QCoreApplication app(argc, argv);
        nommer();
        return chargerEnLigneDeCommande(appel);
    }
    if (appel.mode() == Arguments::Mode::Compilation) {
        QCoreApplication app(argc, argv);
        // The code window's CR LF leave as they are.
        Console::sortieBinaire(stdout);
        return compilerEnLigneDeCommande(appel, stdout, stderr);
    }
    const Demarrage::Options o = Demarrage::LireOptions(appel);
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
