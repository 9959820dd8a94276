// The listing of the robot's program: its bytes decoded two at a time through the language's one
// instruction table, a jump's two halves read together, with the label names of the program
// compiled in this session. QtCore only: the arena window shows it.
#pragma once

#include "compiler/ProgrammeCompile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace Listing {

struct Etiquette {
    QString nom;
    int adresse = 0;
};

struct Ligne {
    int adresse = -1; // the instruction's address; -1 for a label's own line
    QString texte;
    int source = 0;        // the line of the program compiled that gave the instruction, 0 for none
    bool premiere = false; // the first instruction of that line's statement
};

// Bytes from debut on, one line per two-byte instruction ("0108  0B 01  IF CD GOTO FIN (0112)"),
// a label line ("      FIN:") before the instruction it stands for. A jump's other instructions
// (the 0E that carries its high byte, the 0D or 0C that carries its low byte) read "(suite)". A
// last odd byte has a line of its own.
QList<Ligne> decoder(const QByteArray& octets, int debut, const QList<Etiquette>& etiquettes = {});
// The same lines, each instruction given the line of the program that describes it (source, which
// the robot holds at its start address).
void relierSource(QList<Ligne>& lignes, const ProgrammeCompile& source);

// The row of each instruction's address in lines.
QHash<int, int> rangs(const QList<Ligne>& lignes);

} // namespace Listing
