// The command line as the system gives it on Linux: bytes, decoded so that a file name that is
// not UTF-8 comes back byte for byte.
#include "arguments/Arguments.h"

#include "texte/NomsDeFichiers.h"

namespace Arguments {

QStringList argumentsDuProcessus(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << NomsDeFichiers::decoder(QByteArray(argv[i]));
    return arguments;
}

} // namespace Arguments
