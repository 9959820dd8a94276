// File names as the system has them: bytes. Qt 6 on Linux turns a name into text as UTF-8 and
// back, and a byte that is not UTF-8 (a name written in Latin-1, "\xE9t\xE9.rob") becomes U+FFFD
// on the way in and EF BF BD on the way out: the file can then never be reached through Qt. Such
// bytes are kept here in the text as the code points U+DC80 to U+DCFF, one per byte, which no
// valid UTF-8 name can produce, and given back byte for byte.
#pragma once

#include <QByteArray>
#include <QString>

namespace NomsDeFichiers {

// A name from the command line or the system. Valid UTF-8 gives the same text as
// QFile::decodeName; each byte of an invalid sequence gives U+DC00 + the byte.
QString decoder(const QByteArray& octets);
// The bytes of a name, exactly those decoder() was given. A name without such kept bytes gives
// the same bytes as QFile::encodeName.
QByteArray encoder(const QString& nom);

// Whether Qt's own file functions reach the file of that name (no kept byte in it).
bool atteignableParQt(const QString& nom);

// A name that Qt's functions (QFile, QSerialPort...) can open for this existing file or device:
// the name itself when Qt reaches it; otherwise, on Linux, /proc/self/fd/N for a descriptor held
// on the exact bytes while the name leads to the same object (a device that comes back gets a
// new one). The name itself when nothing stands there now. Not for a file still to be created.
QString pourQt(const QString& nom);

// The name for a message: each kept byte written as \xHH, the separators of the platform.
QString affichable(const QString& nom);

} // namespace NomsDeFichiers
