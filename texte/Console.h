// The command line as each system gives it: its arguments, the streams a person reads at a
// terminal or a console, and standard output for bytes that must leave as they are.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace Console {

// The program's arguments, its name first. On Unix the bytes of argv, kept as NomsDeFichiers
// keeps a name that is not UTF-8, so every file is reached; on Windows the wide command line,
// the one QCoreApplication::arguments() reads too (argv is in the ANSI code page there, where an
// accented name may not exist).
QStringList arguments(int argc, char** argv);

// The stream takes bytes as they are: on Windows a stream in text mode writes each LF as CR LF,
// so CR LF would leave as CR CR LF. Nothing to do on Unix.
void sortieBinaire(FILE* flux);

// Text for a person: on a Windows console in its own characters, whatever its code page;
// elsewhere in the system's encoding (UTF-8 when a Windows stream is redirected to a file).
void ecrire(FILE* flux, const QString& texte);

// Whether the stream is a terminal where "\r" and ESC [K redraw a progress line (on Windows a
// console, whose handling of those sequences is switched on here).
bool estTerminal(FILE* flux);

// A window program started from a console writes its command-line modes there: on Windows it is
// attached to the console of the program that started it, standard output and error going there
// unless the shell redirected them. Nothing to do on Unix, where every program has its terminal.
void rattacher();

} // namespace Console
