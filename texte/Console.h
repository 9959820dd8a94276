// The command line's streams as each system gives them: what a person reads at a terminal or a
// console, and standard output for bytes that must leave as they are. (The arguments themselves
// are read by Arguments::argumentsDuProcessus.)
#pragma once

#include <QString>

#include <cstdio>

namespace Console {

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
