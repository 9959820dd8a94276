// The robot-language compiler: turns the editor text into the code window's hexadecimal text
// and keeps the label table behind GetAdr; also the automaton's label scan and HtoI.
#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>

// A problem found in the program text. The compiler never stops on one (except past a capacity)
// and shows nothing: the caller decides how to show the list.
struct Diagnostic {
    int ligne = 0;         // line of the editor text, from 1
    QString message;       // in French, without the line number
    bool capacite = false; // a capacity was exceeded: the code is not what the text asks for
};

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

    // Compiles the editor text with the start address text and returns the code window text.
    // Tables and Diagnostics are replaced.
    QString Compiler(const QString& Text3, const QString& Text7);

    // Address of the label of that name for the start address shown now, "XXXX" when none;
    // when a name is defined twice the last definition answers.
    QString GetAdr(const QString& label, const QString& Text7) const;

    bool capaciteDepassee() const;

    qint16 Adr = 0;
    std::array<QString, CapaciteTables> Labs;
    std::array<qint16, CapaciteTables> LabAdr{};
    qint16 NbLabs = 0;
    std::array<QString, CapaciteTables> Refs;
    // Positions in the code text are held in 32 bits: a 32 KB program has a text of about
    // 100,000 characters and its last jumps must still be patched in the right place.
    std::array<qint32, CapaciteTables> RefPos{};
    qint16 NbRefs = 0;
    QList<Diagnostic> Diagnostics;

protected:
    // Appends the encoded operand of the current line; pos is the column where it starts, nb is
    // 1 for a byte value and 2 for a split value (set to 1 when the value fits one byte).
    void GetNum(qint16& pos, qint16& nb);

private:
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
    void enregistrerReference(QStringView label, qint32 position, bool sansNom);
    void resoudre(const QString& Text7);
    void ajouterOctet(qint64 valeur);
    void finDeLigneSiBloc();
    void diagnostic(const QString& message, bool capacite = false);

    QString m_code;       // the code window text being built
    QStringView m_ligne;  // the current line, ending with its CR
    int m_numero = 0;     // its number, from 1
    bool m_arret = false; // the code capacity was reached: later lines are not compiled
    std::array<int, CapaciteTables> m_ligneEtiquette{};
    std::array<int, CapaciteTables> m_ligneReference{};
    std::array<bool, CapaciteTables> m_sansNom{};
    QHash<QString, int> m_premiere; // label name -> its first entry in Labs
    QSet<QString> m_ignorees;       // label names dropped past the 501st
};

// Value of the first two characters of a text read as capital hexadecimal digits, 0 when the
// text is shorter.
int HtoI(const QString& val);
