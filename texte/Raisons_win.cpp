// The Windows half: the system's errors come as GetLastError() codes, with texts from
// FormatMessage(), which QSerialPort and QFile copy into their messages.
#include "texte/Raisons.h"
#include "texte/Raisons_p.h"

#include <cerrno>

#include <windows.h>

namespace Raisons {

namespace {

// The codes a user meets with files and serial ports, each with the error number that means the
// same for them (and has its French text).
struct Correspondance {
    DWORD code;
    int numero;
};

const Correspondance Codes[] = {
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_PRIVILEGE_NOT_HELD, EPERM},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    // A file or a port another program holds without sharing it.
    {ERROR_SHARING_VIOLATION, ETXTBSY},
    {ERROR_LOCK_VIOLATION, ETXTBSY},
    {ERROR_BUSY, EBUSY},
    {ERROR_PIPE_BUSY, EBUSY},
    // A USB adapter pulled out while open, a device that no longer answers.
    {ERROR_DEVICE_NOT_CONNECTED, ENODEV},
    {ERROR_DEV_NOT_EXIST, ENODEV},
    {ERROR_BAD_UNIT, ENODEV},
    {ERROR_GEN_FAILURE, EIO},
    {ERROR_NOT_READY, EIO},
    {ERROR_IO_DEVICE, EIO},
    {ERROR_CRC, EIO},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_OPERATION_ABORTED, EINTR},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_SEM_TIMEOUT, ETIMEDOUT},
    {WAIT_TIMEOUT, ETIMEDOUT},
};

QString texteWindows(DWORD code, DWORD langue) {
    wchar_t* texte = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, code, langue, reinterpret_cast<wchar_t*>(&texte), 0, nullptr);
    QString s;
    if (n > 0 && texte) s = QString::fromWCharArray(texte, int(n)).trimmed();
    if (texte) ::LocalFree(texte);
    // Windows ends its texts with a full stop; Qt's messages and ours have none there.
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

} // namespace

QString windows(unsigned long code) {
    for (const Correspondance& c : Codes)
        if (c.code == code) return systeme(c.numero);
    const QString texte = texteWindows(DWORD(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT));
    return QStringLiteral("%1 (erreur Windows %2)")
        .arg(texte.isEmpty() ? QStringLiteral("erreur inconnue") : texte)
        .arg(code);
}

QStringList textesDuSysteme(int numero) {
    QStringList l{texteSysteme(numero)};
    for (const Correspondance& c : Codes)
        if (c.numero == numero)
            for (DWORD langue : {DWORD(MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)),
                                 DWORD(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))}) {
                const QString t = texteWindows(c.code, langue);
                if (!t.isEmpty()) l << t << t + u'.';
            }
    return l;
}

} // namespace Raisons
