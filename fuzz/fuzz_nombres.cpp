// The number readers of the text helpers and the script's operand readers on any text, each
// line of the input on its own and the whole input at once; the first eight bytes also make a
// 64-bit value for the hexadecimal writers.
#include "Harnais.h"

#include "automaton/Script.h"
#include "texte/Texte.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cmath>
#include <cstring>

namespace {

// An empty text passes, so callers check the length as well.
bool hexMajuscules(const QString& t) {
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

bool blanc(QChar c) {
    return c == u' ' || c == u'\t';
}

// Runs on the raw 64-bit value and on each number valHex reads from the text. The writers keep
// only the low bits: 0x1234A must give "4A" and "234A".
void verifierEcritures(quint64 v) {
    const QString o = Texte::octetHex(v);
    EXIGER(o.size() == 2 && hexMajuscules(o), "octetHex n'écrit pas deux chiffres capitaux");
    EXIGER(Texte::valHexBrut(o) == (v & 0xFF), "octetHex ne se relit pas");
    const QString a = Texte::adresseHex(v);
    EXIGER(a.size() == 4 && hexMajuscules(a), "adresseHex n'écrit pas quatre chiffres capitaux");
    EXIGER(Texte::valHexBrut(a) == (v & 0xFFFF), "adresseHex ne se relit pas");
    // Sixteen digits read back whole, with or without blanks in front.
    const QString h = QString::number(v, 16);
    // QString::number writes lower-case digits without leading zeros, so the readers must accept
    // both cases.
    EXIGER(Texte::valHex(h) == v && Texte::valHex(QStringLiteral(" \t") + h) == v, "valHex ne relit pas");
    EXIGER(Texte::valHexBrut(QStringLiteral(" ") + h) == 0, "valHexBrut saute un blanc");
    // The signed division keeps negative values in play and holds the magnitude to 2^59 at most.
    const qint64 s = qint64(v) / 16; // within the range valEntier reads without saturating
    EXIGER(Texte::valEntier(QString::number(s)) == s, "valEntier ne relit pas un nombre");
    // Below 2^53 a double holds each integer exactly, so the comparisons can ask for strict
    // equality.
    if ((v >> 53) == 0) {
        EXIGER(Texte::valDecimal(QString::number(v)) == double(v), "valDecimal ne relit pas un entier");
        // &H reads as an H operand: four digits are signed 16-bit, up to eight signed 32-bit.
        const double attendu = h.size() <= 4        ? double(qint16(quint16(v)))
                               : v <= 0xFFFFFFFFull ? double(qint32(quint32(v)))
                                                    : double(v);
        // The digit count picks the width: FFFF (four digits) must read as -1, 10000 as 65536,
        // FFFFFFFF as -1 and 100000000 as 4294967296.
        EXIGER(Texte::valDecimal(QStringLiteral("&H") + h) == attendu, "valDecimal ne relit pas &H");
    }
    // The modulo brings any value near the accepted durations; those that still fall outside the
    // limits are skipped, as they would not read back unchanged.
    const int duree = int(v % 40000);
    if (duree >= Script::DureeMin && duree <= Script::DureeMax) {
        EXIGER(Script::DureePause(QStringLiteral("DELAYPC ") + QString::number(duree)) == duree,
               "DELAYPC ne relit pas sa durée");
        EXIGER(Script::DureeEtape(QString::number(duree)) == duree, "Step ms ne relit pas sa durée");
    }
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Infinities and NaN are left out,
// since the distance to x means nothing for them.
void verifierArrondi(double x) {
    if (!Texte::estFini(x)) return;
    const double r = Texte::arrondiPair(x);
    EXIGER(Texte::estFini(r) && r == std::floor(r), "arrondiPair ne donne pas un entier");
    EXIGER(std::fabs(r - x) <= 0.5, "arrondiPair trop loin");
    if (std::fabs(r - x) == 0.5) EXIGER(std::fmod(r, 2.0) == 0.0, "une demie ne va pas au pair");
}

void verifierTexte(const QString& t) {
    const double d = Texte::valDecimal(t);
    // An infinity is let through here, and verifierArrondi then returns at once.
    EXIGER(!std::isnan(d), "valDecimal donne NaN");
    verifierArrondi(d);

    (void)Texte::valEntier(t);

    const quint64 h = Texte::valHex(t);
    qsizetype i = 0;
    while (i < t.size() && blanc(t[i]))
        ++i;
    // The blanks are stripped by hand first, so the two readers must agree on what is left.
    EXIGER(h == Texte::valHexBrut(t.mid(i)), "valHex ne saute pas les blancs comme valHexBrut");
    const quint64 brut = Texte::valHexBrut(t);
    if (!t.isEmpty() && blanc(t[0])) EXIGER(brut == 0, "valHexBrut lit derrière un blanc");
    verifierEcritures(h);

    const QString vu = Texte::visible(t);
    EXIGER(vu.size() >= t.size(), "visible perd des caractères");
    for (QChar c : vu)
        EXIGER(c.unicode() >= 32, "visible laisse un caractère de contrôle");

    const GenreLigne g = Script::Classer(t);
    // -1 means no bit, and is accepted even on a test line, whose operand may be unreadable.
    const int bit = Script::BitDuTest(t, g);
    if (g == GenreLigne::BitTest || g == GenreLigne::BitTestInverse)
        EXIGER(bit >= -1 && bit <= 9, "bit de test hors de 0..9");
    else
        EXIGER(bit == -1, "bit lu sur une ligne qui n'est pas un test");
    if (g != GenreLigne::Appel && g != GenreLigne::Saut)
        EXIGER(Script::NomCible(t, g).isEmpty(), "cible hors saut");
    (void)Script::EstRequetePort(t);

    // These ranges must hold for any text, including lines that are not of the kind the reader
    // expects.
    const int pause = Script::DureePause(t);
    EXIGER(pause >= Script::DureeMin && pause <= Script::DureeMax, "DureePause hors de 1..32767");
    const int etape = Script::DureeEtape(t);
    EXIGER(etape >= Script::DureeMin && etape <= Script::DureeMax, "DureeEtape hors de 1..32767");
    const int port = Script::ValeurPort(t);
    EXIGER(port >= 0 && port <= 255, "ValeurPort hors de 0..255");

    // The filter works in place, hence the copy: t stays available to show that an accepted text
    // was left untouched.
    QString step = t;
    const bool change = Script::FiltreStepMs(step);
    EXIGER(change ? step == u"1" : step == t, "le filtre de Step ms change un bon texte");
    // Holds on both paths: a text that reads below 1, such as "0", must have been replaced by "1".
    EXIGER(Texte::valEntier(step) >= 1, "Step ms reste sous 1");

    for (QChar c : t) {
        const QChar f = Script::FiltreTouche(c);
        const int code = Texte::codeOctet(c);
        // The shift applies to every code above 90, not just letters: "a" (97) becomes "A" (65),
        // and "[" (91) becomes ";" (59).
        if (code > 90)
            EXIGER(Texte::codeOctet(f) == code - 32, "la touche n'est pas décalée de 32");
        else
            EXIGER(f == c, "une touche sous Z est changée");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const QString texte = Texte::depuisOctets(octets);

    quint64 v = 0;
    // Inputs shorter than eight bytes leave the other bytes of v at zero; an empty one skips the
    // copy, as its pointer may be null.
    if (taille > 0) std::memcpy(&v, donnees, taille < sizeof v ? taille : sizeof v);
    verifierEcritures(v);
    double x;
    static_assert(sizeof x == sizeof v);
    // The same bits taken as a double also reach fractions, huge values, infinities and NaN.
    std::memcpy(&x, &v, sizeof x);
    verifierArrondi(x);

    // This needs each of the 256 byte values to have a character of its own.
    EXIGER(Texte::versOctets(texte) == octets, "le code page ne fait pas l'aller-retour");

    verifierTexte(texte);
    for (const QString& ligne : texte.split(u'\n')) {
        verifierTexte(ligne);
        // Splitting at LF leaves the CR of a CR LF on the line, so the line is checked both with
        // and without it.
        if (ligne.endsWith(u'\r')) verifierTexte(ligne.chopped(1));
    }
    return 0;
}
