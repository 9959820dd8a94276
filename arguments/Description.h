// The command lines of ormel and ormel-sim, described once: their modes and their options, each
// with its value's name, what it does in French and the modes it belongs to. The parser, the
// usage texts and the checks of the manual pages and the README are all made from these tables.
#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace Arguments {

enum class Executable { Ormel, OrmelSim };

// What one run of a program does. Each program has a mode without an option of its own (the
// windows, the robot on a pseudo-terminal) and modes chosen by one option.
enum class Mode : unsigned {
    Fenetres = 1u << 0,       // ormel: the windows
    Compilation = 1u << 1,    // ormel --compile
    Chargement = 1u << 2,     // ormel --load
    PseudoTerminal = 1u << 3, // ormel-sim: the robot on a pseudo-terminal
    Arene = 1u << 4,          // ormel-sim --arene: the same, with its arena in a window
    Execution = 1u << 5,      // ormel-sim --executer
};

constexpr unsigned bit(Mode m) {
    return unsigned(m);
}
inline constexpr unsigned Modes_Ormel = bit(Mode::Fenetres) | bit(Mode::Compilation) | bit(Mode::Chargement);
inline constexpr unsigned Modes_OrmelSim =
    bit(Mode::PseudoTerminal) | bit(Mode::Arene) | bit(Mode::Execution);
inline constexpr unsigned Tous_Les_Modes = Modes_Ormel | Modes_OrmelSim;

// The check of a value shared by every mode that takes the option.
enum class Verification {
    Aucune,
    Adresse, // 1 to 4 hexadecimal digits, kept as 4 capital digits
    Com,     // N=DEVICE, N from 1 to 4
};

struct ModeDecrit {
    Mode mode = Mode::Fenetres;
    Executable executable = Executable::Ormel;
    QStringView option = {};     // the option that chooses it, without its dashes; empty for the default
    QStringView titre = {};      // heading of its part of the help
    QStringView texte = {};      // what it does
    QStringView complement = {}; // lines shown as they stand after its options
    QStringView sorties = {};    // its exit statuses
    bool resume = false;         // its synopsis says "[options]" for its optional options
};

struct OptionDecrite {
    QStringView nom = {};         // long name, without its dashes
    QStringView court = {};       // one-letter name, or empty
    QStringView valeur = {};      // name of its value in the usage ("HHHH"); empty: it takes none
    unsigned modes = 0;           // the modes it belongs to (bits of Mode)
    QStringView explication = {}; // what it does
    Verification verification = Verification::Aucune;
    QStringView defaut = {};  // its value when it is not given
    QStringView avec = {};    // the option it needs, in its modes
    bool obligatoire = false; // its modes need it
    bool repetable = false;   // it may be given more than once
};

const QList<ModeDecrit>& modes();
const QList<OptionDecrite>& options();

// The program's name on the command line: "ormel", "ormel-sim".
QString nom(Executable e);
// The bits of a program's modes.
unsigned masque(Executable e);
const ModeDecrit& mode(Mode m);
// The modes of a program, in the order of the table, and its options (those of one of its
// modes), in the order of theirs.
QList<const ModeDecrit*> modesDe(Executable e);
QList<const OptionDecrite*> optionsDe(Executable e);
// Whether an option belongs to every mode of its program (--help, --version).
bool commune(const OptionDecrite& o, Executable e);
// The option of that long name among a program's options; null when it has none.
const OptionDecrite* option(Executable e, QStringView nom);

// "--start HHHH", "-h, --help", "--com N=PERIPHERIQUE": an option as the usage spells it.
QString ecriture(const OptionDecrite& o);
// The usage lines of a program: one per mode, then "ormel --help | --version".
QStringList synopsis(Executable e);
// Those lines as the help begins, wrapped for an 80-column terminal: "Usage : ormel ...".
QString usage(Executable e);
// The whole help: the usage, then every mode with what each of its options does.
QString aide(Executable e);
// "ormel 1.0", and the number alone.
QString version(Executable e);
QString numeroDeVersion();

} // namespace Arguments
