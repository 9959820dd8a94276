#include "link/Journal.h"

#include "texte/Texte.h"

#include <QDateTime>

bool Journal::ouvrir(const QString& chemin, QString* erreur) {
    Fichier.setFileName(chemin);
    if (!Fichier.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (erreur)
            *erreur = QStringLiteral("Impossible d'ouvrir le journal « %1 » : %2")
                          .arg(chemin, Fichier.errorString());
        return false;
    }
    note(QStringLiteral("début de session"));
    return true;
}

void Journal::ecrire(const QString& sens, const QString& texte) {
    if (!Fichier.isOpen()) return;
    const QString ligne = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) +
                          QLatin1Char(' ') + sens + QLatin1Char(' ') + Texte::visible(texte) +
                          QLatin1Char('\n');
    Fichier.write(ligne.toUtf8());
    // Flushed at once: the journal is read after a crash or a hang, when it matters most.
    Fichier.flush();
}
