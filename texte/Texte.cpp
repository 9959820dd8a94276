/*
 * Converts between bytes, text and numbers, and shapes text for messages. Bytes pass through
 * depuisCode() and codeOctet(), which share table80 and must stay inverse to each other. The
 * number readers take the longest usable start of a text and report no error: without digits they
 * give 0, so a caller can't tell "0" from an unreadable field. The message helpers return new
 * strings and leave their arguments alone. No state is kept between calls.
 */
#include "texte/Texte.h"

#include "texte/Console.h"

#include <cmath>
#include <limits>

namespace Texte {

namespace {
// 0x80..0x9F of Windows-1252; the undefined codes keep their own value.
constexpr char16_t table80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Space and tab only: line ends and no-break spaces stop the readers that use this.
bool estBlanc(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Accepts hexadecimal digits whatever the base, so the caller must turn away a value not below its
// own base, such as 8 in octal.
int valeurChiffre(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// The digits after &H or &O, read as the robot language reads its H operands, so that "&HFFFF"
// and "HFFFF" give the same code: a short run (four hexadecimal digits, or six octal digits up
// to 177777) is a signed 16-bit number, a longer one a signed 32-bit number. A value past 32
// bits is left whole, for the compiler to refuse as it refuses a long H operand.
double valPrefixe(QStringView chiffres, int base) {
    // A double keeps growing on a long run where an integer would wrap, which lets the 32-bit test
    // below see the excess.
    double v = 0;
    qsizetype n = 0;
    for (; n < chiffres.size(); ++n) {
        const int d = valeurChiffre(chiffres[n]);
        if (d < 0 || d >= base) break;
        v = v * base + d;
    }
    // The count of digits matters, leading zeros included: &H8000 is short and gives -32768,
    // &H08000 is long and gives 32768. In octal, 177777 is 65535 and still short, while 200000 is
    // 65536 and goes on as long.
    const bool court = base == 16 ? n <= 4 : n <= 6 && v <= 0xFFFF;
    // Through the unsigned type first: 65535 doesn't fit a qint16, and converting a double out of
    // range is undefined.
    if (court) return qint16(quint16(v));
    if (v <= 4294967295.0) return qint32(quint32(v));
    return v;
}
} // namespace

QChar depuisCode(int code) {
    // Keeps the table index within 0..31 for any int.
    code &= 0xFF;
    if (code >= 0x80 && code < 0xA0) return QChar(table80[code - 0x80]);
    return QChar(char16_t(code));
}

int codeOctet(QChar c) {
    const char16_t u = c.unicode();
    // U+0080 to U+009F are left to the table: U+0081 is found there, U+0080 is not and gives -1,
    // and U+20AC gives 0x80.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (table80[i] == u) return 0x80 + i;
    return -1;
}

QString depuisOctets(const QByteArray& octets) {
    QString s(octets.size(), Qt::Uninitialized);
    QChar* d = s.data();
    for (qsizetype i = 0; i < octets.size(); ++i)
        d[i] = depuisCode(static_cast<unsigned char>(octets[i]));
    return s;
}

QByteArray versOctets(const QString& texte) {
    QByteArray b(texte.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const int c = codeOctet(texte[i]);
        b[i] = c < 0 ? '?' : static_cast<char>(c);
    }
    return b;
}

double valDecimal(const QString& texte) {
    // Blanks are ignored wherever they stand, as the robot language's operands allow "1 2".
    QString s;
    s.reserve(texte.size());
    for (QChar c : texte)
        if (!estBlanc(c)) s.append(c);
    qsizetype i = 0;
    const qsizetype n = s.size();
    // The prefix must come first: "-&H10" falls through to the decimal reading, finds no digit and
    // gives 0.
    if (n >= 2 && s[0] == QLatin1Char('&')) {
        const QChar p = s[1].toUpper();
        const int base = p == QLatin1Char('H') ? 16 : p == QLatin1Char('O') ? 8 : 0;
        if (base) return valPrefixe(QStringView(s).mid(2), base);
    }
    // Only checked characters are copied here, so strtod() never meets forms it would accept by
    // itself, such as "inf" or "0x10" (read as 0).
    QByteArray nombre;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        nombre.append(char(s[i++].unicode()));
    bool chiffres = false;
    while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
        nombre.append(char(s[i++].unicode()));
        chiffres = true;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        nombre.append('.');
        ++i;
        while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
            nombre.append(char(s[i++].unicode()));
            chiffres = true;
        }
    }
    // A lone sign or point is not a number, while ".5" and "5." are.
    if (!chiffres) return 0;
    if (i < n && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e') || s[i] == QLatin1Char('D') ||
                  s[i] == QLatin1Char('d'))) {
        // Read ahead with j and kept apart until a digit confirms the exponent: "2E+" stays 2. D
        // is rewritten as e, so "1D3" gives 1000.
        qsizetype j = i + 1;
        QByteArray exp("e");
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exp.append(char(s[j++].unicode()));
        bool expChiffres = false;
        while (j < n && s[j] >= QLatin1Char('0') && s[j] <= QLatin1Char('9')) {
            exp.append(char(s[j++].unicode()));
            expChiffres = true;
        }
        if (expChiffres) nombre.append(exp);
    }
    return std::strtod(nombre.constData(), nullptr);
}

qint64 valEntier(const QString& texte) {
    qsizetype i = 0;
    const qsizetype n = texte.size();
    while (i < n && estBlanc(texte[i]))
        ++i;
    bool negatif = false;
    if (i < n && (texte[i] == QLatin1Char('+') || texte[i] == QLatin1Char('-')))
        negatif = texte[i++] == QLatin1Char('-');
    qint64 v = 0;
    // Below this ceiling, v * 10 + 9 still fits in a qint64. From there on, digits are passed over
    // without being added.
    constexpr qint64 plafond = std::numeric_limits<qint64>::max() / 10 - 10;
    while (i < n && texte[i] >= QLatin1Char('0') && texte[i] <= QLatin1Char('9')) {
        if (v < plafond) v = v * 10 + (texte[i].unicode() - '0');
        ++i;
    }
    return negatif ? -v : v;
}

quint64 valHex(const QString& texte) {
    qsizetype i = 0;
    while (i < texte.size() && estBlanc(texte[i]))
        ++i;
    return valHexBrut(texte.mid(i));
}

// Stops at the first character that is not a hexadecimal digit: "1Fh" gives 31.
quint64 valHexBrut(const QString& texte) {
    qsizetype i = 0;
    const qsizetype n = texte.size();
    quint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = texte[i].unicode();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            break;
        v = (v << 4) | quint64(d); // long runs keep their last digits: "F0100" is address 0100
    }
    return v;
}

double arrondiPair(double valeur) {
    // nearbyint() follows the current rounding mode, so halves go to even only while the default
    // mode is in force.
    return std::nearbyint(valeur);
} // FE_TONEAREST is ties-to-even

bool estFini(double valeur) {
    // False for NaN as well as for both infinities.
    return std::isfinite(valeur);
}

QString octetHex(quint64 valeur) {
    // The mask comes before the padding: 0x1A5 gives "A5", 5 gives "05".
    return QString::number(valeur & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

QString adresseHex(quint64 valeur) {
    return QString::number(valeur & 0xFFFF, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString visible(const QString& texte) {
    QString s;
    s.reserve(texte.size() + 16);
    for (QChar c : texte) {
        // CR and LF are tested before the general case, which writes other control characters by
        // code: a tab becomes "<09>", an escape "<1b>".
        if (c == QLatin1Char('\r'))
            s += QStringLiteral("<CR>");
        else if (c == QLatin1Char('\n'))
            s += QStringLiteral("<LF>");
        else if (c.unicode() < 32)
            s += QStringLiteral("<%1>").arg(int(c.unicode()), 2, 16, QLatin1Char('0'));
        else
            s += c;
    }
    return s;
}

QString nombre(qint64 n, const QString& singulier, const QString& pluriel) {
    // -1 takes the singular too.
    return QString::number(n) + QLatin1Char(' ') + (n >= -1 && n <= 1 ? singulier : pluriel);
}

QString premierePhrase(const QString& message) {
    const qsizetype fin = message.indexOf(QLatin1Char('\n'));
    const QString ligne = fin < 0 ? message : message.left(fin);
    for (qsizetype i = 0; i < ligne.size(); ++i) {
        const QChar c = ligne[i];
        if (c != QLatin1Char('.') && c != QLatin1Char('!') && c != QLatin1Char('?') && c != QChar(0x2026))
            continue;
        // The mark must end the line or precede a blank, so "1.5 s. Fin" is cut after "s.".
        if (i + 1 == ligne.size() || ligne[i + 1].isSpace()) return ligne.left(i + 1).trimmed();
    }
    return ligne.trimmed();
}

QString clore(const QString& phrase) {
    const QString t = phrase.trimmed();
    // An empty phrase stays empty instead of becoming a lone full stop.
    if (t.isEmpty()) return t;
    const QChar c = t.back();
    if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') || c == QChar(0x2026))
        return t;
    return t + QLatin1Char('.');
}

QString extrait(const QString& texte, int longueur) {
    // Made visible before the cut, so longueur counts "<CR>" as four characters and the cut may
    // fall inside it. The "…" comes on top of longueur.
    const QString v = visible(texte);
    if (v.size() <= longueur) return v;
    return v.left(longueur).trimmed() + QChar(0x2026);
}

void ecrireLigne(FILE* flux, const QString& ligne) {
    // The line end is added here: a ligne that already has one leaves an empty line after it.
    Console::ecrire(flux, ligne + u'\n');
}

} // namespace Texte
