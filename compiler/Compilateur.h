// The robot-language compiler: turns the editor text into a compiled program (its bytes, the line
// of each, its labels and diagnostics); also the automaton's label scan and HtoI.
#pragma once

#include "compiler/ProgrammeCompile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>

// Labels of the editor text as the automaton sees them: lines are cut at CR, and a label
// stands for the CR that ends the line before it.
struct EtiquettesAutomate {
    static constexpr int Capacite = 501;

    std::array<QString, Capacite> AutoLabs;
    std::array<qint32, Capacite> AutoLabPos{}; // CR before the label line, -1 on the first line
    qint16 NbAutoLabs = 0;
    qint32 LastCR = 0;
    // Labels found past the 501st are not kept; this says how many were dropped.
    int NbAutoLabsIgnorees = 0;

    void GetLabs(const QString& Text3);
};

class Compilateur {
public:
    static constexpr int CapaciteTables = 501; // labels, and jumps
    static constexpr int CapaciteCode = 32767; // bytes of byte code

    // Compiles the editor text with the start address text. The tables below are replaced.
    ProgrammeCompile Compiler(const QString& Text3, const QString& Text7);

    // The work tables of the last compile. The labels themselves are the program's.
    qint16 Adr = 0;
    std::array<QString, CapaciteTables> Refs;
    // For each jump, the index of its low address byte in the code (the operand of 0D or 0C);
    // its high byte, the operand of the 0E in front, stands two bytes earlier.
    std::array<qint32, CapaciteTables> RefOctet{};
    qint16 NbRefs = 0;

protected:
    // Appends the encoded operand of the current line; pos is the column where it starts, nb is
    // 1 for a byte value and 2 for a split value (set to 1 when the value fits one byte).
    void GetNum(qint16& pos, qint16& nb);

private:
    using Genre = ProgrammeCompile::Genre;
    struct Valeur {
        double nombre = 0;
        bool horsLimites = false; // beyond 32 bits or not finite: it has no encoding
    };

    void traiterLigne();
    void ligneSi();
    void ligneSaut(bool appel);
    Valeur lireOperande(qint16 pos) const;
    qint64 instructionsFractionnees(const Valeur& v) const;
    void ajouterEtiquette(QStringView nom);
    void enregistrerReference(QStringView label, qint32 octetBas, bool sansNom);
    void resoudre(const QString& Text7);
    void ajouterOctet(qint64 valeur);
    void ajouterIndetermine();
    void finDeLigneSiBloc();
    void diagnostic(const QString& message, Genre genre);

    ProgrammeCompile m_programme; // the program being built
    QStringView m_ligne;          // the current line, ending with its CR
    int m_numero = 0;             // its number, from 1
    bool m_arret = false;         // the code capacity was reached: later lines are not compiled
    std::array<int, CapaciteTables> m_ligneReference{};
    std::array<bool, CapaciteTables> m_sansNom{};
    QHash<QString, int> m_premiere; // label name -> its first entry in the label table
    QSet<QString> m_ignorees;       // label names dropped past the 501st
};

// Value of the first two characters of a text read as capital hexadecimal digits, 0 when the
// text is shorter.
int HtoI(const QString& val);
