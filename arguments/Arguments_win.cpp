// The command line as Windows gives it: the wide command line, so that every name reaches the
// program whatever the ANSI code page (argv holds that code page's bytes and loses the rest).
#include "arguments/Arguments.h"

#include <windows.h>

#include <shellapi.h>

namespace Arguments {

QStringList argumentsDuProcessus(int argc, char* argv[]) {
    QStringList arguments;
    int n = 0;
    if (LPWSTR* larges = ::CommandLineToArgvW(::GetCommandLineW(), &n)) {
        for (int i = 0; i < n; ++i)
            arguments << QString::fromWCharArray(larges[i]);
        ::LocalFree(larges);
        return arguments;
    }
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace Arguments
