/*
 * Encodes text with toLocal8Bit() for fwrite() and asks isatty() about terminals; the other two
 * functions do nothing.
 */
#include "texte/Console.h"

#include <unistd.h>

namespace Console {

void sortieBinaire(FILE*) {}

void ecrire(FILE* flux, const QString& texte) {
    const QByteArray octets = texte.toLocal8Bit();
    std::fwrite(octets.constData(), 1, size_t(octets.size()), flux);
}

bool estTerminal(FILE* flux) {
    return ::isatty(::fileno(flux)) == 1;
}

void rattacher() {}

} // namespace Console
