// A compiled program: what one compile made of the editor text, and the code window's text that
// shows it. The compiler alone makes it; the main window shows its text and keeps its labels for
// GetAdr, `ormel --compile` writes it, `ormel --load` loads it, the arena names its labels.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

struct ProgrammeCompile {
    // What a diagnostic is about, so that a view can mark the line it names.
    enum class Genre {
        OctetIndetermine,  // a byte written "XX": a line not recognised, a sensor not known, an IF
                           // without its jump
        EtiquetteInconnue, // a jump to no label: its address stays 00 00
        EtiquetteEnDouble, // a label defined again: the compiled jumps go to the first
        OperandeTronque,   // a number cut to its low eight bits
        CapaciteDepassee,  // a capacity was passed: the code is not what the text asks for
        LigneIgnoree,      // the last line has no line end: it is not part of the program
    };

    // A problem found in the program text. The compiler never stops on one (except past a
    // capacity) and shows nothing: the caller decides how to show the list.
    struct Diagnostic {
        int ligne = 0;   // line of the editor text, from 1
        QString message; // in French, without the line number
        Genre genre = Genre::OctetIndetermine;
        bool capacite() const { return genre == Genre::CapaciteDepassee; }
    };

    // An entry of the label table behind GetAdr, in order of definition.
    struct Etiquette {
        QString nom;
        int decalage = 0; // bytes generated before it: its address is the start address plus this
        int ligne = 0;    // where it is defined
    };

    // The start address the labels and jumps were counted from (the start address field read
    // as hexadecimal, cut to 16 bits).
    int depart = 0x0100;
    // The byte code as the robot stores it: a byte the text shows as "XX" is stored as 00.
    QByteArray octets;
    // For each byte, the line of the editor text that gave it, from 1.
    QList<int> lignes;
    // For each byte, whether the text shows it as "XX" (it could not be determined).
    QList<bool> indetermines;
    // Where the text has its line ends: a CR LF stands in front of the byte of each index listed
    // (the number of bytes for one after the last), in order; two line ends in a row are listed
    // twice.
    QList<int> finsDeLigne;
    QList<Etiquette> etiquettes;
    QList<Diagnostic> diagnostics; // in the order of their lines

    bool capaciteDepassee() const;

    // The editor text this program was compiled from, its lines ended by CR LF.
    QString source;
    // Where each line of that text the compiler read starts, line n at index n - 1 (a compile
    // stopped by a capacity reads no further).
    QList<qsizetype> debutsDeLigne;
    // Line n of that text (from 1), without its line end; empty past the last line.
    QString texteLigne(int ligne) const;

    // The robot's addresses have 15 bits: byte i of the program stands at (depart + i) & 7FFF.
    static constexpr int Masque_Adresse = 0x7FFF;
    int adresseOctet(qsizetype i) const { return int((depart + i) & Masque_Adresse); }
    // The index of the byte at a robot address, -1 when the program has no byte there.
    qsizetype indexDe(int adresse) const;
    // The line that gave the byte at that address, 0 when the program has no byte there.
    int ligneDe(int adresse) const;
    // Whether the byte at that address is the first of its line's: a statement starts there.
    bool debutInstruction(int adresse) const;
    // The address of the first byte a line gave, -1 when it gave none (a label, a ":" line).
    int adresseDeLigne(int ligne) const;
    // The line itself when it gave bytes, else the next line that did: where the robot goes on
    // after it. 0 when no line from there on gave any.
    int ligneAvecCode(int ligne) const;
    // The bytes of a line: [premier, fin) as indexes of octets, empty when it gave none.
    std::pair<qsizetype, qsizetype> octetsDeLigne(int ligne) const;
    // Whether these bytes, read from the robot from the address debut on, hold this program at
    // its start address: the robot runs what this program describes.
    bool estDans(const QByteArray& eeprom, int debut) const;

    // The lines a diagnostic names, each once, in order: the lines to look at again.
    QList<int> lignesARevoir() const;
    // A diagnostic as `ormel --compile` writes it: "ligne 3 : étiquette inconnue : ...".
    static QString texteDiagnostic(const Diagnostic& d);

    // The code window's text: each byte as two capital hexadecimal digits or "XX" and a blank,
    // with the line ends where the compiler put them.
    QString texte() const;
    // One byte as the text shows it, without its blank: "0E", "XX".
    QString texteOctet(qsizetype i) const;
    // Every byte so, in order: the data box texts a load of this program writes.
    QStringList textesOctets() const;
    // Whether a code window that holds this text still shows this program (the user may have
    // edited it since).
    bool estMontrePar(const QString& texteFenetre) const { return texteFenetre == texte(); }

    // The address of the label of that name, counted from the start address shown now (Text7),
    // "XXXX" when no label has that name; when a name is defined twice the last definition
    // answers.
    QString GetAdr(const QString& label, const QString& Text7) const;
    // A label's address counted from a start address.
    static int adresse(const Etiquette& e, quint64 depart) {
        return int((depart + quint64(e.decalage)) & 0xFFFF);
    }
};

// What the code window holds before the first compile: not code.
inline const QString Texte_Initial_Code = QStringLiteral("CODE WIN\r\n");

// The code window's text read back, as the user may have left it.
struct TexteCode {
    // The data box texts "Load" writes, in order. The load walks the text as it always has: two
    // characters at a time, line ends skipped, the blank after a pair skipped; text not laid out
    // by the compiler (no blank after a pair, two blanks) is taken as it comes, one step on.
    QStringList groupes;
    // The text as byte code: every word between blanks and line ends is two hexadecimal digits
    // (either case) or "XX" (stored as 00). estCode is false when a word is anything else, or
    // there is none: the text is then no byte code (a program to compile, "CODE WIN").
    QByteArray octets;
    bool estCode = false;
};

// The one reader of code-window text, for the load and the simulated robot. For the compiler's
// own text both readings agree: each byte once, in order.
TexteCode lireTexteCode(const QString& texte);
