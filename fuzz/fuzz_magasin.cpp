// The store file reader on any bytes, and the round trip through "Sauve": what a file gives,
// written again and read back, gives the same seven slots; and seven texts written then read
// come back as they were, with their last line end completed and lone LFs read as line ends.
#include "Harnais.h"

#include "automaton/Magasin.h"
#include "texte/Texte.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace {

void verifierLu(const ContenuMagasin& c) {
    for (int n = 0; n < 7; ++n) {
        const QString& t = c.Prog_Text[n];
        // Every line read is stored with its CR LF: a slot is empty or ends with one.
        EXIGER(t.isEmpty() || t.endsWith(u"\r\n"), "créneau lu sans fin de ligne");
        EXIGER(c.recu[n] == !t.isEmpty(), "voyant et contenu en désaccord");
        // A line holding "#PROG" is a header, never content.
        EXIGER(!t.contains(u"#PROG"), "un en-tête est resté dans un créneau");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));

    const ContenuMagasin lu = Magasin::Analyser(octets);
    verifierLu(lu);
    // A slot read from a file already ends with CR LF and holds no header, so writing it adds
    // nothing and reading it back is exact.
    const QByteArray ecrit = Magasin::Composer(lu.Prog_Text);
    const ContenuMagasin relu = Magasin::Analyser(ecrit);
    for (int n = 0; n < 7; ++n) {
        EXIGER(relu.Prog_Text[n] == lu.Prog_Text[n], "l'aller-retour change un créneau");
        EXIGER(relu.recu[n] == lu.recu[n], "l'aller-retour change un voyant");
    }
    EXIGER(Magasin::Composer(relu.Prog_Text) == ecrit, "le fichier réécrit diffère");
    EXIGER(ecrit.startsWith("#PROG 1 \r\n"), "le fichier ne commence pas par l'en-tête 1");

    // Seven texts as the editor may store them: pieces of the input cut at "#PROG", so none
    // holds a header (a text that held one would, by the reading rules, be read as a header).
    const QStringList morceaux = Texte::depuisOctets(octets).split(QStringLiteral("#PROG"));
    std::array<QString, 7> programmes;
    for (int n = 0; n < 7 && n < morceaux.size(); ++n)
        programmes[n] = morceaux[n];
    const ContenuMagasin retour = Magasin::Analyser(Magasin::Composer(programmes));
    for (int n = 0; n < 7; ++n) {
        const QString& t = programmes[n];
        // A lone LF ends a line as CR LF does, and comes back as CR LF; a lone CR stays.
        QString attendu;
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t.at(i) == u'\n' && (i == 0 || t.at(i - 1) != u'\r')) attendu += u'\r';
            attendu += t.at(i);
        }
        if (!attendu.isEmpty() && !attendu.endsWith(u"\r\n")) attendu += QStringLiteral("\r\n");
        EXIGER(retour.Prog_Text[n] == attendu, "un texte sauvé ne revient pas tel quel");
        EXIGER(retour.recu[n] == !t.isEmpty(), "voyant faux après une sauvegarde");
    }
    return 0;
}
