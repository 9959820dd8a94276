/*
 * Makes a name printable in one pass over its UTF-16 units.
 */
#include "texte/NomsDeFichiers.h"
#include "texte/NomsDeFichiers_p.h"

#include <QDir>

namespace NomsDeFichiers {

QString affichable(const QString& nom) {
    QString texte;
    texte.reserve(nom.size());
    for (qsizetype i = 0; i < nom.size(); ++i) {
        const QChar c = nom.at(i);
        // A valid pair is copied whole: its low half may lie between U+DC80 and U+DCFF and would
        // otherwise pass for a kept byte.
        if (c.isHighSurrogate() && i + 1 < nom.size() && nom.at(i + 1).isLowSurrogate()) {
            texte += c;
            texte += nom.at(++i);
        } else if (estOctetGarde(c))
            texte += QStringLiteral("\\x") +
                     QString::number(c.unicode() - Base_Octets_Gardes, 16).toUpper().rightJustified(2, u'0');
        else
            texte += c;
    }
    return QDir::toNativeSeparators(texte);
}

} // namespace NomsDeFichiers
