#include "texte/Console.h"

#include "texte/NomsDeFichiers.h"

#include <unistd.h>

namespace Console {

QStringList arguments(int argc, char** argv) {
    QStringList l;
    for (int i = 0; i < argc; ++i)
        l << NomsDeFichiers::decoder(argv[i]);
    return l;
}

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
