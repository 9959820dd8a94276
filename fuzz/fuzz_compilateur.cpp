// The compiler on any text: the first two bytes give the start address, the rest is the editor
// text. The code text must read back as bytes, as many as the address counter says, every jump
// must carry the address of its label, and the label tables never pass their capacity.
#include "Harnais.h"

#include "compiler/Compilateur.h"
#include "texte/Texte.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace {

bool chiffreHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// Bytes of the code text: every group is two capital hex digits or "XX" and a blank, and line
// ends are CR LF.
int compterOctets(const QString& code) {
    int octets = 0;
    qsizetype i = 0;
    while (i < code.size()) {
        if (code[i] == u'\r') {
            EXIGER(i + 1 < code.size() && code[i + 1] == u'\n', "CR sans LF dans le code");
            i += 2;
            continue;
        }
        EXIGER(i + 2 < code.size(), "groupe coupé à la fin du code");
        const QChar a = code[i], b = code[i + 1];
        EXIGER((chiffreHex(a) && chiffreHex(b)) || (a == u'X' && b == u'X'), "groupe illisible");
        EXIGER(code[i + 2] == u' ', "groupe sans son blanc");
        ++octets;
        i += 3;
    }
    return octets;
}

// Index of the first label of each name, the one compiled jumps go to, and of the last, the one
// GetAdr answers with.
struct Index {
    QHash<QString, int> premiere, derniere;
    explicit Index(const Compilateur& c) {
        for (int i = 0; i < c.NbLabs; ++i) {
            if (!premiere.contains(c.Labs[i])) premiere.insert(c.Labs[i], i);
            derniere.insert(c.Labs[i], i);
        }
    }
};

void verifierSauts(const Compilateur& c, const Index& index, const QString& code, quint64 depart) {
    for (int k = 0; k < c.NbRefs; ++k) {
        // From 1: the blank after the low-byte opcode, so from 0 the low byte itself.
        const qsizetype p = c.RefPos[k];
        EXIGER(p >= 9 && p + 2 < code.size(), "position de saut hors du code");
        const QString bas = code.mid(p - 3, 3);
        EXIGER(bas == u"0D " || bas == u"0C ", "le saut ne pointe pas derrière 0D ou 0C");
        // The high-byte instruction stands just before, a line end possibly between them.
        qsizetype debutBas = p - 3;
        if (debutBas >= 2 && code[debutBas - 1] == u'\n' && code[debutBas - 2] == u'\r') debutBas -= 2;
        const qsizetype haut = debutBas - 3;
        EXIGER(haut >= 3 && code.mid(haut - 3, 3) == u"0E ", "pas de 0E devant le saut");
        const int i = index.premiere.value(c.Refs[k], -1);
        const QString attendu =
            i < 0 ? QStringLiteral("0000") : Texte::adresseHex(quint64(qint64(c.LabAdr[i]) + qint64(depart)));
        EXIGER(code.mid(haut, 2) == attendu.left(2), "octet haut du saut faux");
        EXIGER(code.mid(p, 2) == attendu.mid(2), "octet bas du saut faux");
    }
}

void verifierEtiquettes(const Compilateur& c, const Index& index, const QString& depart,
                        quint64 valeurDepart) {
    qint16 precedente = 0;
    for (int i = 0; i < c.NbLabs; ++i) {
        EXIGER(!c.Labs[i].contains(u':'), "nom d'étiquette avec ':'");
        EXIGER(c.LabAdr[i] >= precedente && c.LabAdr[i] <= c.Adr, "adresse d'étiquette hors du code");
        EXIGER(c.LabAdr[i] % 2 == 0, "étiquette au milieu d'une instruction");
        precedente = c.LabAdr[i];
        // GetAdr reads the whole table: asked for every label of a full table, it would take
        // most of the run, so it is asked for the first and last labels and one in sixteen.
        if (i >= 16 && i < c.NbLabs - 16 && i % 16 != 0) continue;
        const int derniere = index.derniere.value(c.Labs[i]);
        EXIGER(c.GetAdr(c.Labs[i], depart) ==
                   Texte::adresseHex(quint64(qint64(c.LabAdr[derniere]) + qint64(valeurDepart))),
               "GetAdr ne donne pas la dernière définition");
        EXIGER(c.GetAdr(c.Labs[i] + u':', depart) == u"XXXX", "GetAdr trouve un nom impossible");
    }
    EXIGER(c.GetAdr(QStringLiteral(":"), depart) == u"XXXX", "GetAdr trouve ':'");
}

void verifierGetLabs(const QString& texte) {
    EtiquettesAutomate e;
    e.GetLabs(texte);
    EXIGER(e.NbAutoLabs >= 0 && e.NbAutoLabs <= EtiquettesAutomate::Capacite, "trop d'étiquettes d'automate");
    EXIGER(e.NbAutoLabsIgnorees == 0 || e.NbAutoLabs == EtiquettesAutomate::Capacite,
           "étiquettes ignorées avant la capacité");
    qint32 precedente = -1;
    for (int k = 0; k < e.NbAutoLabs; ++k) {
        const QString& nom = e.AutoLabs[k];
        EXIGER(!nom.isEmpty() && !nom.contains(u':') && !nom.contains(u'\r'),
               "étiquette d'automate mal coupée");
        const qint32 pos = e.AutoLabPos[k];
        if (pos == -1) {
            EXIGER(k == 0, "-1 ailleurs que sur la première étiquette");
        } else {
            EXIGER(pos > precedente && pos >= 1 && pos <= texte.size() && texte[pos - 1] == u'\r',
                   "AutoLabPos ne désigne pas un CR");
            precedente = pos;
        }
    }
    EXIGER(e.LastCR >= 0 && e.LastCR <= texte.size(), "LastCR hors du texte");
    if (e.LastCR > 0) EXIGER(texte[e.LastCR - 1] == u'\r', "LastCR ne désigne pas un CR");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    if (taille < 2) return 0;
    const quint64 valeurDepart = (quint64(donnees[0]) << 8) | donnees[1];
    const QString depart = Texte::adresseHex(valeurDepart);
    const QString texte =
        Texte::depuisOctets(QByteArray(reinterpret_cast<const char*>(donnees) + 2, qsizetype(taille - 2)));

    Compilateur c;
    const QString code = c.Compiler(texte, depart);

    EXIGER(c.Adr >= 0 && c.Adr <= Compilateur::CapaciteCode, "compteur d'adresse hors limites");
    EXIGER(compterOctets(code) == c.Adr, "le code n'a pas Adr octets");
    EXIGER(c.NbLabs >= 0 && c.NbLabs <= Compilateur::CapaciteTables, "trop d'étiquettes");
    EXIGER(c.NbRefs >= 0 && c.NbRefs <= Compilateur::CapaciteTables, "trop de sauts");
    const Index index(c);
    verifierSauts(c, index, code, valeurDepart);
    verifierEtiquettes(c, index, depart, valeurDepart);
    // Every line without ':' produces two bytes at least (a statement, or the placeholder pair);
    // fewer means lines were skipped, which only a capacity reached may do.
    if (!c.capaciteDepassee()) {
        qsizetype sansDeuxPoints = 0, debut = 0;
        for (qsizetype lf = texte.indexOf(u'\n'); lf >= 0; lf = texte.indexOf(u'\n', debut)) {
            if (!QStringView(texte).mid(debut, lf - debut).contains(u':')) ++sansDeuxPoints;
            debut = lf + 1;
        }
        EXIGER(c.Adr >= 2 * sansDeuxPoints, "des lignes n'ont rien produit");
    }
    // A compile stopped by the code capacity stops in front of a line that would not have fit:
    // the lines before it and that line alone, compiled on their own, must pass the capacity.
    int ligneCapacite = 0;
    for (const Diagnostic& d : c.Diagnostics)
        if (d.capacite) ligneCapacite = qMax(ligneCapacite, d.ligne);
    if (ligneCapacite > 0) {
        qsizetype debut = 0, fin = -1;
        for (int n = 1; n <= ligneCapacite; ++n) {
            debut = fin + 1;
            fin = texte.indexOf(u'\n', debut);
            if (fin < 0) break;
        }
        if (fin >= 0) {
            Compilateur avant, seule;
            avant.Compiler(texte.left(debut), depart);
            seule.Compiler(texte.mid(debut, fin + 1 - debut), depart);
            if (c.Adr == avant.Adr && seule.Adr > 0)
                EXIGER(avant.Adr + seule.Adr > Compilateur::CapaciteCode,
                       "la compilation s'arrête devant une ligne qui tenait");
        }
    }
    for (qsizetype d = 1; d < c.Diagnostics.size(); ++d)
        EXIGER(c.Diagnostics[d - 1].ligne <= c.Diagnostics[d].ligne, "diagnostics dans le désordre");
    for (const Diagnostic& d : c.Diagnostics)
        EXIGER(d.ligne >= 1 && !d.message.isEmpty(), "diagnostic sans ligne ou sans texte");

    // A compile replaces everything: the same text on a used compiler gives the same result.
    Compilateur autre;
    autre.Compiler(QStringLiteral("A:\r\nGOTO A\r\nV1 600\r\nA:\r\n"), QStringLiteral("FFF0"));
    EXIGER(autre.Compiler(texte, depart) == code, "une compilation dépend de la précédente");
    EXIGER(autre.Adr == c.Adr && autre.NbLabs == c.NbLabs && autre.NbRefs == c.NbRefs &&
               autre.Diagnostics.size() == c.Diagnostics.size(),
           "tables différentes d'une compilation à l'autre");

    verifierGetLabs(texte);

    EXIGER(HtoI(Texte::octetHex(donnees[0])) == donnees[0], "HtoI ne relit pas un octet");
    (void)HtoI(texte);
    (void)HtoI(texte.right(2));
    return 0;
}
