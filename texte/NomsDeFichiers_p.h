// The kept bytes, shared by each platform's half of the file names.
#pragma once

#include <QChar>

namespace NomsDeFichiers {

// A byte that is not UTF-8 is kept as the code point Base_Octets_Gardes + the byte.
inline constexpr char16_t Base_Octets_Gardes = 0xDC00;

inline bool estOctetGarde(QChar c) {
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

} // namespace NomsDeFichiers
