// What the receive tick does with one read from the port: the zones' texts, without widgets.
#pragma once

#include <QString>

namespace Reception {

constexpr int Limite_Zone = 5000;  // receive zone Text5
constexpr int Limite_Cachee = 500; // hidden reply zone Text9

// Appends one read to the receive zone and the hidden reply zone. A read that holds "RESET"
// moves the receive zone's previous text to the backup zone. Returns true when it did.
bool Ajouter(QString& zone, QString& cachee, QString& sauvegarde, const QString& entree);

// The ASCII-code zone of a receive zone: " 79  75  13  10 " for "OK" CR LF.
QString CodesAscii(const QString& zone);
// Width of one character's entry in the ASCII-code zone, its two blanks included.
int LargeurCode(QChar c);

} // namespace Reception
