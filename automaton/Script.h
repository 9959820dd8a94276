// The automaton's script language without the run: what kind of statement a line is, the
// operands of each statement, the reply to a port query, and the two input filters of the frame.
#pragma once

#include <QChar>
#include <QString>

// The statement of one script line, by the first of these rules that fits, in this order.
enum class GenreLigne {
    Commentaire,    // begins with "'"
    BitTest,        // begins with "IFBIT "
    BitTestInverse, // begins with "IFNBIT "
    Appel,          // begins with "GOSUB "
    Retour,         // begins with "RETURN"
    Saut,           // begins with "GOTO "
    Fin,            // is exactly "END"
    Pause,          // begins with "DELAYPC"
    Effacer,        // is exactly "CLS"
    Etiquette,      // contains ":" anywhere
    Commande,       // anything else, the empty line included: sent to the robot
};

namespace Script {

// Shortest and longest wait of a step or a pause, in milliseconds (16-bit, at least 1).
inline constexpr int DureeMin = 1;
inline constexpr int DureeMax = 32767;

// The line is given without its line end. Comparisons are exact and case-sensitive.
GenreLigne Classer(const QString& ligne);

// A command line whose first three characters are "PRA", "PRB" or "PRC": the robot answers with
// the port's value.
bool EstRequetePort(const QString& ligne);

// The bit a test looks at: the character right after "IFBIT " (7th) or "IFNBIT " (8th), 0..9.
// -1 when that character is missing or not a digit, or the line is no bit test.
int BitDuTest(const QString& ligne, GenreLigne genre);

// The label a GOSUB (from the 7th character) or a GOTO (from the 6th) names, blanks included;
// empty for any other statement.
QString NomCible(const QString& ligne, GenreLigne genre);

// The pause of a DELAYPC line: its characters from the ninth on, read as a number of
// milliseconds, rounded half to even and kept within DureeMin..DureeMax; no number reads as 1.
int DureePause(const QString& ligne);

// The step wait: the text of "Step ms" read the same way as a pause.
int DureeEtape(const QString& texteStepMs);

// The port value in the reply zone: its 10th and 11th characters as a hexadecimal number of at
// most these two digits, stopping at the first that is not one. Fewer than ten characters, or a
// 10th that is not a hexadecimal digit, give 0.
int ValeurPort(const QString& Text9);

// The change filter of "Step ms": a text whose leading whole number is below 1 (no number reads
// as 0) becomes "1". Returns whether the text was changed.
bool FiltreStepMs(QString& texte);

// The editor's key filter: a typed character whose code in the code page is above 90 ("Z") becomes
// the character 32 codes lower ("a" -> "A", "[" -> ";", "é" -> "É"). Enter, Backspace, codes up
// to 90 and characters the code page cannot hold pass unchanged.
QChar FiltreTouche(QChar c);

} // namespace Script
