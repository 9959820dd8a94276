/*
 * Finds a run-time file by trying an ordered list of folders and returning the first path that is
 * a regular file. The forms without folders compute the list anew at each call, so a change to the
 * environment variable counts from the next lookup.
 */
#include "interface/Ressources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef ORMEL_DONNEES_RELATIVES
#define ORMEL_DONNEES_RELATIVES "../share/ormel"
#endif

namespace Ressources {

QStringList Dossiers(const QString& programme, const QString& variable) {
    QStringList dossiers;
    auto ajouter = [&dossiers](const QString& dossier) {
        if (dossier.isEmpty()) return;
        // Cleaning first lets two spellings of a folder compare equal: "/opt/bin/../share/ormel"
        // becomes "/opt/share/ormel". Links are not resolved.
        const QString propre = QDir::cleanPath(dossier);
        if (!dossiers.contains(propre)) dossiers.append(propre);
    };
    if (!programme.isEmpty()) {
        ajouter(programme);
        // Installed, the program's data stand where the build put them relative to bin/.
        ajouter(programme + u'/' + QStringLiteral(ORMEL_DONNEES_RELATIVES));
    }
    ajouter(variable);
    return dossiers;
}

QStringList Dossiers() {
    // Without an application object there is no program folder to start from.
    const QString programme =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return Dossiers(programme, qEnvironmentVariable(Variable));
}

QString Chemin(const QString& nom, const QStringList& dossiers) {
    QString relatif = nom;
    while (relatif.startsWith(u'/'))
        relatif.remove(0, 1);
    // A name that is empty or only slashes would otherwise designate the folder itself.
    if (relatif.isEmpty()) return {};
    for (const QString& dossier : dossiers) {
        const QString chemin = dossier + u'/' + relatif;
        // A directory of the same name does not count, and the search goes on.
        if (QFileInfo(chemin).isFile()) return chemin;
    }
    return {};
}

QString Chemin(const QString& nom) {
    return Chemin(nom, Dossiers());
}

} // namespace Ressources
