// What the journal asks of each system: to open its file without ever waiting, to write to it
// with nothing a signal handler may not call, and to have its tail written when a signal ends the
// program. The Unix half stands on open(), write() and sigaction(); the Windows half on the C
// runtime's descriptors (Windows ends a program without signals a handler could catch).
#pragma once

#include <QString>

namespace JournalSysteme {

// The descriptor of the file (or named pipe) opened to append to, -1 with the reason in French
// when it cannot be. *tube: it is a named pipe, which another program reads.
int ouvrir(const QString& chemin, bool* tube, QString* raison);
// One write of at most n bytes: how many went, 0 when a pipe's reader has not made room yet, -1
// (errno set) on a failure. Callable from a signal handler.
qsizetype ecrire(int fd, bool tube, const char* p, qsizetype n);
void fermer(int fd);
// The reason for a failed write's errno, in French.
QString raisonEcriture(int numero);

// From now on, a signal that ends the program (or a fault) first calls ecrireReste, which may only
// write; then the signal goes where it would have gone without it. retirerFin undoes that.
void installerFin(void (*ecrireReste)());
void retirerFin();

} // namespace JournalSysteme
