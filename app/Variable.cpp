/*
 * Holds the serial port's settings as positions in fixed choice lists and carries them between
 * memory and a per-user QSettings store. Reading goes key by key through LireCle, which ignores
 * case, then through a range check against the matching list. Writing goes through one helper that
 * first clears the same key spelled in another case, so that a later read finds a single value.
 * The lists give the positions their meaning both on screen and in the store, so their order is
 * part of the stored format.
 */
#include "app/Variable.h"
#include "app/Variable_p.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Texte.h"

#include <QSettings>

namespace Variable {

// Starts with the structure's defaults. LireStore returns its result and EcrireStore takes an
// argument; neither touches this variable, so the caller has to assign it.
Parametres Parametres_Port;

const QStringList& Vitesses() {
    // The store keeps the position, not the speed: 5 is 4800 and 6 is 9600. An entry inserted
    // before the end would change the meaning of settings already saved.
    static const QStringList l = {QStringLiteral("110"),    QStringLiteral("300"),   QStringLiteral("600"),
                                  QStringLiteral("1200"),   QStringLiteral("2400"),  QStringLiteral("4800"),
                                  QStringLiteral("9600"),   QStringLiteral("14400"), QStringLiteral("19200"),
                                  QStringLiteral("28800"),  QStringLiteral("38400"), QStringLiteral("56000"),
                                  QStringLiteral("128000"), QStringLiteral("256000")};
    return l;
}
const QStringList& Parites() {
    static const QStringList l = {QStringLiteral("E"), QStringLiteral("M"), QStringLiteral("N"),
                                  QStringLiteral("O"), QStringLiteral("S")};
    return l;
}
const QStringList& BitsDonnee() {
    static const QStringList l = {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                  QStringLiteral("7"), QStringLiteral("8")};
    return l;
}
const QStringList& BitsArret() {
    static const QStringList l = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
    return l;
}
const QStringList& Flux() {
    static const QStringList l = {QStringLiteral("comNone"), QStringLiteral("comXOnXOff"),
                                  QStringLiteral("comRTS"), QStringLiteral("comRTSXOnXOff")};
    return l;
}

// A position outside the list gives an empty text instead of an access out of bounds.
static QString entree(const QStringList& l, int i) {
    return i >= 0 && i < l.size() ? l[i] : QString();
}

// The values of Defauts, 6, 2, 4 and 0, give "9600,N,8,1". Flow control is not part of the text.
QString TexteReglages(const Parametres& p) {
    return entree(Vitesses(), p.Vitesse) + QLatin1Char(',') + entree(Parites(), p.Parite) + QLatin1Char(',') +
           entree(BitsDonnee(), p.Bit_Donnee) + QLatin1Char(',') + entree(BitsArret(), p.Bit_Arret);
}

QString LireCle(const QString& cle, const QString& defaut) {
    // The store of Linux tells "Bit_donnee" from "Bit_Donnee"; the program does not.
    QSettings s(Titre, Titre);
    s.beginGroup(Section);
    for (const QString& k : s.childKeys())
        if (k.compare(cle, Qt::CaseInsensitive) == 0) return s.value(k).toString();
    return defaut;
}

namespace {

// The old spellings go before the new value is set: on a store that ignores case, removing them
// afterwards would delete the value just written. LireStore asks for "Bit_donnee" while
// EcrireStore writes "Bit_Donnee".
void ecrireCle(QSettings& s, const QString& cle, const QString& valeur) {
    for (const QString& k : s.childKeys())
        if (k.compare(cle, Qt::CaseInsensitive) == 0 && k != cle) s.remove(k);
    s.setValue(cle, valeur);
}

} // namespace

void EcrireCle(const QString& cle, const QString& valeur) {
    QSettings s(Titre, Titre);
    s.beginGroup(Section);
    ecrireCle(s, cle, valeur);
}

Parametres LireStore() {
    const Parametres vide;
    Parametres p;
    // A value the lists cannot show, or beyond 16 bits, falls back to the empty store's value.
    auto lire = [](const char* cle, qint16 defaut, int min, int max) -> qint16 {
        const QString t = LireCle(QString::fromLatin1(cle), QString::number(defaut));
        const double v = Texte::arrondiPair(Texte::valDecimal(t));
        // Tested before the conversion, since a double beyond 16 bits has no defined qint16 value.
        // The negated form also sends a NaN to the default.
        if (!(v >= -32768.0 && v <= 32767.0)) return defaut;
        const qint16 n = qint16(v);
        if (n < min || n > max) return defaut;
        return n;
    };
    // The last valid position is the list's size less one: with 14 speeds, a stored 13 is kept and
    // a stored 14 becomes 5.
    p.Vitesse = lire("Vitesse", vide.Vitesse, 0, int(Vitesses().size()) - 1);
    p.Parite = lire("Parite", vide.Parite, 0, int(Parites().size()) - 1);
    p.Bit_Donnee = lire("Bit_donnee", vide.Bit_Donnee, 0, int(BitsDonnee().size()) - 1);
    p.Bit_Arret = lire("Bit_Arret", vide.Bit_Arret, 0, int(BitsArret().size()) - 1);
    p.Flux = lire("Flux", vide.Flux, 0, int(Flux().size()) - 1);
    // A port number outside 1 to 3 is shown as "Com4" and becomes 4; only text that is no
    // number at all, or a number past 16 bits, keeps the empty store's COM1.
    p.Port = lire("Port", vide.Port, -32768, 32767);
    // The two delays have no list, so whatever fits in 16 bits is kept, negative values included.
    p.Time_Out_Debut = lire("Time_Out_Debut", vide.Time_Out_Debut, -32768, 32767);
    p.Time_Out_Fin = lire("Time_Out_Fin", vide.Time_Out_Fin, -32768, 32767);
    return p;
}

bool EcrireStore(const Parametres& p, QString* erreur) {
    QSettings s(Titre, Titre);
    s.beginGroup(Section);
    ecrireCle(s, QStringLiteral("Vitesse"), QString::number(p.Vitesse));
    ecrireCle(s, QStringLiteral("Parite"), QString::number(p.Parite));
    ecrireCle(s, QStringLiteral("Bit_Donnee"), QString::number(p.Bit_Donnee));
    ecrireCle(s, QStringLiteral("Bit_Arret"), QString::number(p.Bit_Arret));
    ecrireCle(s, QStringLiteral("Flux"), QString::number(p.Flux));
    ecrireCle(s, QStringLiteral("Port"), QString::number(p.Port));
    ecrireCle(s, QStringLiteral("Time_Out_Debut"), QString::number(p.Time_Out_Debut));
    ecrireCle(s, QStringLiteral("Time_Out_Fin"), QString::number(p.Time_Out_Fin));
    s.endGroup();
    // setValue only changes memory; sync writes the store now, so that the status read next tells
    // whether it succeeded.
    s.sync();
    if (s.status() == QSettings::NoError) return true;
    if (erreur) {
        const QString fichier = s.fileName();
        *erreur =
            s.status() == QSettings::FormatError
                ? QStringLiteral("Paramètres non enregistrés : le fichier « %1 » est illisible, il n'a pas "
                                 "été remplacé.")
                      .arg(NomsDeFichiers::affichable(fichier))
                : QStringLiteral("Paramètres non enregistrés : %1.").arg(nonEcrit(fichier));
        *erreur += QStringLiteral("\n\nLes réglages choisis servent jusqu'à la fin de cette session ; le "
                                  "prochain démarrage reprendra les valeurs enregistrées auparavant.");
    }
    return false;
}

// Only the speed differs from a fresh Parametres, whose position 5 means 4800 baud.
Parametres Defauts() {
    Parametres p;
    p.Vitesse = 6;
    return p;
}

} // namespace Variable
