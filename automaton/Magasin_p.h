// What each platform's half of the store's file shares with the rest of it.
#pragma once

#include <QString>

namespace Magasin {

// The name for a message, kept bytes written as \xHH.
QString nomAffiche(const QString& chemin);
// The refusal of a save, in French; always false. ancienGarde: an old file stays as it was.
bool echec(QString* erreur, const QString& chemin, const QString& raison, bool ancienGarde);
// Why a read-only store is kept as it is; droits: its permissions, when the system has them.
QString raisonLectureSeule(const QString& droits);

} // namespace Magasin
