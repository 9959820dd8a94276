#include "link/JournalSysteme.h"

#include "texte/Raisons.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace JournalSysteme {

int ouvrir(const QString& chemin, bool* tube, QString* raison) {
    *tube = false;
    const int fd =
        ::_wopen(reinterpret_cast<const wchar_t*>(chemin.utf16()),
                 _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) *raison = Raisons::systeme(errno);
    return fd;
}

qsizetype ecrire(int fd, bool, const char* p, qsizetype n) {
    for (;;) {
        const int r = ::_write(fd, p, unsigned(std::min<qsizetype>(n, INT_MAX)));
        if (r >= 0) return qsizetype(r);
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        return -1;
    }
}

void fermer(int fd) {
    ::_close(fd);
}

QString raisonEcriture(int numero) {
    return Raisons::systeme(numero);
}

// Windows ends a program without a signal a handler could write from: the journal's tail goes
// when the journal does, or at exit.
void installerFin(void (*)()) {}
void retirerFin() {}

} // namespace JournalSysteme
