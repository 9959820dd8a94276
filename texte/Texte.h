// Text helpers shared by every part: the single-byte code page of the line and the files,
// and the readers that turn the text of a field or an answer into a number.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>

namespace Texte {

// The line ends of the robot's lines and of the program's texts.
inline const QString CR = QStringLiteral("\r");
inline const QString CRLF = QStringLiteral("\r\n");

// Windows-1252, one character per byte and back. The five bytes that code page leaves
// undefined (81, 8D, 8F, 90, 9D) map to the control characters of the same value, so every
// byte survives a round trip. A character outside the code page is written as '?'.
QString depuisOctets(const QByteArray& octets);
QByteArray versOctets(const QString& texte);
// Code of one character in the code page (0..255), -1 when it has none.
int codeOctet(QChar c);
QChar depuisCode(int code);

// The number a text begins with: blanks anywhere are ignored, an optional sign, digits, an
// optional fraction and exponent, or the prefixes &H and &O; reading stops at the first
// character that cannot continue the number; no number at all reads as 0. &H and &O runs are
// read as the robot language's H operands: up to four hexadecimal digits (six octal digits up
// to 177777) as a signed 16-bit number (&HFFFF is -1), longer as a signed 32-bit number, past
// 32 bits unsigned. Not finite (1E400) reads as +-infinity; callers that need a whole number
// check with estFini().
double valDecimal(const QString& texte);

// The number a text begins with, read more strictly: leading blanks skipped, an optional
// sign, decimal digits only (settings, headers, "Step ms"). Saturates instead of overflowing.
qint64 valEntier(const QString& texte);

// The leading hexadecimal digits of a text (either case, leading blanks skipped), 0 when
// none. A run of more than sixteen digits keeps its last sixteen (the low 64 bits).
quint64 valHex(const QString& texte);
// The same without skipping blanks: 0 unless the very first character is a hexadecimal digit
// (the sensor report's byte, the panel's fields, a port value).
quint64 valHexBrut(const QString& texte);

// Nearest whole number, a half going to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
double arrondiPair(double valeur);
bool estFini(double valeur);

// A byte as two capital hexadecimal digits: the last two characters of "0" + hex(valeur & FF).
QString octetHex(quint64 valeur);
// An address as four capital hexadecimal digits: the low 16 bits, padded with "0".
QString adresseHex(quint64 valeur);

// CR and LF written visibly, for journals and messages.
QString visible(const QString& texte);

// "1 octet", "0 octet", "2 octets": French takes the singular for 0 and 1.
QString nombre(qint64 n, const QString& singulier, const QString& pluriel);

// The first sentence of a message: up to its first line end, or up to the first ".", "!", "?"
// or "…" that a blank or the end follows, that mark included. Without either, the whole text.
// "1.5" and "(0100, …)." do not end a sentence where they stand.
QString premierePhrase(const QString& message);
// A sentence ended by a full stop, unless a ".", "!", "?" or "…" already ends it: a reason that
// comes from elsewhere may bring its own.
QString clore(const QString& phrase);
// A text quoted in a message, CR and LF shown, cut to its first longueur characters with "…":
// what the user typed may be long, the message stays readable.
QString extrait(const QString& texte, int longueur = 40);

// A line for a person at a terminal (a command line's progress, result or diagnostics): as
// Console::ecrire writes text (the local encoding, a Windows console's own characters), not in
// the robot's code page.
void ecrireLigne(FILE* flux, const QString& ligne);

} // namespace Texte
