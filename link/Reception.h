// What the receive tick does with one read from the port: the zones' texts, without widgets.
#pragma once

#include <QString>

namespace Reception {

constexpr int Limite_Zone = 5000;  // receive zone Text5
constexpr int Limite_Cachee = 500; // hidden reply zone Text9

// What one read does to the zones, from their sizes before it: the receive path's one rule,
// whoever holds the zones' texts.
struct Effet {
    bool zonePleine = false;   // the receive zone holds more than Limite_Zone: it is emptied first
    bool cacheePleine = false; // the same for the hidden reply zone and Limite_Cachee
    // The read holds "RESET": the receive zone's text (empty when it was full) goes to the
    // backup zone, and both zones are emptied.
    bool reset = false;
    // The zone is emptied before the read is appended: it then holds the read alone.
    bool zoneRepart() const { return zonePleine || reset; }
    bool cacheeRepart() const { return cacheePleine || reset; }
};
Effet Decider(qsizetype tailleZone, qsizetype tailleCachee, const QString& entree);

// Appends one read to the receive zone and the hidden reply zone. A read that holds "RESET"
// moves the receive zone's previous text to the backup zone. Returns true when it did.
bool Ajouter(QString& zone, QString& cachee, QString& sauvegarde, const QString& entree);

// The ASCII-code zone of a receive zone: " 79  75  13  10 " for "OK" CR LF.
QString CodesAscii(QStringView zone);
// Width of one character's entry in the ASCII-code zone, its two blanks included.
int LargeurCode(QChar c);
// Width of the entries of a text's characters: where they start in the codes of a zone is what
// the characters before them take.
qsizetype LargeurCodes(QStringView texte);

} // namespace Reception
