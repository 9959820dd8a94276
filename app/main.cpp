// Ormel: drives a small PIC robot over a serial line; compiles and loads its programs.
#include "app/Demarrage.h"
#include "compiler/ChargementLigneDeCommande.h"
#include "compiler/LigneDeCommande.h"
#include "texte/NomsDeFichiers.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

int main(int argc, char* argv[]) {
    // File and device names reach the system with the bytes given, UTF-8 or not.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << NomsDeFichiers::decoder(argv[i]);
    // A load from the command line runs through the windows, hidden: no display is needed.
    if (arguments.contains(QStringLiteral("--load"))) {
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Ormel"));
        QCoreApplication::setOrganizationName(QStringLiteral("Ormel"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        Demarrage::Preparer(Demarrage::Options{});
        return chargerEnLigneDeCommande(arguments);
    }
    // A compile from the command line needs no display and no window.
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
    Demarrage::Preparer(o);
    if (o.simulateur) {
        QString e;
        if (!Demarrage::DemarrerSimulateur(&e)) {
            QMessageBox::warning(nullptr, QStringLiteral("Ormel"),
                                 QStringLiteral("Le robot simulé n'a pas pu démarrer : %1").arg(e));
            return 1;
        }
    }
    Demarrage::Demarrer();
    return app.exec();
}
