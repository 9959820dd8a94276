#include "automaton/Script.h"

#include "texte/Texte.h"

#include <cmath>

namespace Script {

namespace {

bool commencePar(const QString& ligne, const char* debut) {
    return ligne.startsWith(QLatin1String(debut));
}

bool estChiffre(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool estChiffreHex(QChar c) {
    return estChiffre(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// A wait in whole milliseconds. The number is read leniently (blanks skipped, fraction allowed),
// a fraction rounds half to even, and anything below 1 (no number, 0, negative) or above 32767
// (1E400 included) is brought into the range, so a wait is never 0, never negative and always
// fits the 16 bits of the wait.
int dureeBornee(const QString& texte) {
    const double v = Texte::valDecimal(texte);
    if (std::isnan(v)) return DureeMin;
    const double arrondi = Texte::arrondiPair(v);
    if (arrondi < DureeMin) return DureeMin;
    if (arrondi > DureeMax) return DureeMax;
    return static_cast<int>(arrondi);
}

} // namespace

GenreLigne Classer(const QString& ligne) {
    if (commencePar(ligne, "'")) return GenreLigne::Commentaire;
    if (commencePar(ligne, "IFBIT ")) return GenreLigne::BitTest;
    if (commencePar(ligne, "IFNBIT ")) return GenreLigne::BitTestInverse;
    if (commencePar(ligne, "GOSUB ")) return GenreLigne::Appel;
    if (commencePar(ligne, "RETURN")) return GenreLigne::Retour;
    if (commencePar(ligne, "GOTO ")) return GenreLigne::Saut;
    if (ligne == QLatin1String("END")) return GenreLigne::Fin;
    if (commencePar(ligne, "DELAYPC")) return GenreLigne::Pause;
    if (ligne == QLatin1String("CLS")) return GenreLigne::Effacer;
    if (ligne.contains(QLatin1Char(':'))) return GenreLigne::Etiquette;
    return GenreLigne::Commande;
}

bool EstRequetePort(const QString& ligne) {
    return commencePar(ligne, "PRA") || commencePar(ligne, "PRB") || commencePar(ligne, "PRC");
}

int BitDuTest(const QString& ligne, GenreLigne genre) {
    qsizetype index;
    if (genre == GenreLigne::BitTest)
        index = 6;
    else if (genre == GenreLigne::BitTestInverse)
        index = 7;
    else
        return -1;
    if (ligne.size() <= index || !estChiffre(ligne[index])) return -1;
    return ligne[index].unicode() - '0';
}

QString NomCible(const QString& ligne, GenreLigne genre) {
    if (genre == GenreLigne::Appel) return ligne.mid(6);
    if (genre == GenreLigne::Saut) return ligne.mid(5);
    return {};
}

int DureePause(const QString& ligne) {
    return dureeBornee(ligne.mid(8));
}

int DureeEtape(const QString& texteStepMs) {
    return dureeBornee(texteStepMs);
}

int ValeurPort(const QString& Text9) {
    if (Text9.size() < 10 || !estChiffreHex(Text9[9])) return 0;
    // The tenth character is a hexadecimal digit, so no blank is skipped; the eleventh counts
    // only when it is one too.
    return static_cast<int>(Texte::valHex(Text9.mid(9, 2)));
}

bool FiltreStepMs(QString& texte) {
    if (Texte::valEntier(texte) >= DureeMin) return false;
    texte = QStringLiteral("1");
    return true;
}

QChar FiltreTouche(QChar c) {
    const int code = Texte::codeOctet(c);
    if (code > 90) return Texte::depuisCode(code - 32);
    return c;
}

} // namespace Script
