// Ormel: drives a small PIC robot over a serial line; compiles and loads its programs.
#include "app/ChargementLigneDeCommande.h"
#include "app/Demarrage.h"
#include "compiler/LigneDeCommande.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // A compile and a load from the command line need no display, no window and no sound.
    if (arguments.contains(QStringLiteral("--load"))) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Ormel"));
        QCoreApplication::setOrganizationName(QStringLiteral("Ormel"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        return chargerEnLigneDeCommande(arguments);
    }
    if (arguments.contains(QStringLiteral("--compile"))) {
        QCoreApplication app(argc, argv);
        return compilerEnLigneDeCommande(arguments, stdout, stderr);
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Ormel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ormel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    const Demarrage::Options o = Demarrage::LireOptions(arguments);
    if (!o.erreurs.isEmpty()) {
        for (const QString& e : o.erreurs)
            std::fprintf(stderr, "%s\n", qPrintable(e));
        std::fprintf(stderr,
                     "Usage : ormel [--simulateur] [--com N=PERIPHERIQUE] [--magasin FICHIER] "
                     "[--journal FICHIER]\n        ormel --compile FICHIER [--start HHHH] [--labels]\n"
                     "        ormel --load FICHIER --port PERIPHERIQUE [--start HHHH] [--verify]\n");
        return 2;
    }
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
