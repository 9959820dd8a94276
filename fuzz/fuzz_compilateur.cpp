// The compiler on any text: the first two bytes give the start address, the rest is the editor
// text. The code text must read back as the program's bytes, as many as the address counter says,
// each with its line; every jump must carry the address of its label, and the label tables never
// pass their capacity.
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
    explicit Index(const ProgrammeCompile& p) {
        for (int i = 0; i < p.etiquettes.size(); ++i) {
            if (!premiere.contains(p.etiquettes[i].nom)) premiere.insert(p.etiquettes[i].nom, i);
            derniere.insert(p.etiquettes[i].nom, i);
        }
    }
};

// The program read back from its own text: the same bytes, line ends where it says, and a line
// for each byte that only ever goes forward.
void verifierTexte(const ProgrammeCompile& p, const QString& code, int lignesDuTexte) {
    const TexteCode lu = lireTexteCode(code);
    EXIGER(lu.groupes == p.textesOctets(), "le chargement ne lit pas les octets du programme");
    EXIGER(lu.estCode == !p.octets.isEmpty() && lu.octets == p.octets, "le texte ne se relit pas en octets");
    EXIGER(p.lignes.size() == p.octets.size() && p.indetermines.size() == p.octets.size(),
           "tables des octets de tailles différentes");
    for (qsizetype i = 0; i < p.lignes.size(); ++i)
        EXIGER(p.lignes[i] >= 1 && p.lignes[i] <= lignesDuTexte && (i == 0 || p.lignes[i - 1] <= p.lignes[i]),
               "ligne d'octet hors du texte ou en arrière");
    for (qsizetype i = 0; i < p.finsDeLigne.size(); ++i)
        EXIGER(p.finsDeLigne[i] >= 0 && p.finsDeLigne[i] <= p.octets.size() &&
                   (i == 0 || p.finsDeLigne[i - 1] <= p.finsDeLigne[i]),
               "fin de ligne hors du code ou en arrière");
    EXIGER(p.estMontrePar(code), "le programme ne se reconnaît pas dans son texte");
}

void verifierSauts(const Compilateur& c, const ProgrammeCompile& p, const Index& index, quint64 depart) {
    for (int k = 0; k < c.NbRefs; ++k) {
        const qsizetype bas = c.RefOctet[k];
        EXIGER(bas >= 3 && bas < p.octets.size(), "position de saut hors du code");
        const auto opcode = quint8(p.octets[bas - 1]);
        EXIGER(opcode == 0x0D || opcode == 0x0C, "le saut ne suit pas 0D ou 0C");
        EXIGER(quint8(p.octets[bas - 3]) == 0x0E, "pas de 0E devant le saut");
        EXIGER(!p.indetermines[bas] && !p.indetermines[bas - 2], "adresse de saut indéterminée");
        const int i = index.premiere.value(c.Refs[k], -1);
        const int attendu = i < 0 ? 0 : ProgrammeCompile::adresse(p.etiquettes[i], depart);
        EXIGER(quint8(p.octets[bas - 2]) == attendu >> 8, "octet haut du saut faux");
        EXIGER(quint8(p.octets[bas]) == (attendu & 0xFF), "octet bas du saut faux");
        EXIGER(p.lignes[bas] == p.lignes[bas - 3], "les deux moitiés du saut sur deux lignes");
    }
}

void verifierEtiquettes(const Compilateur& c, const ProgrammeCompile& p, const Index& index,
                        const QString& depart, quint64 valeurDepart) {
    int precedente = 0;
    const qsizetype n = p.etiquettes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const ProgrammeCompile::Etiquette& e = p.etiquettes[i];
        EXIGER(!e.nom.contains(u':'), "nom d'étiquette avec ':'");
        EXIGER(e.decalage >= precedente && e.decalage <= c.Adr, "adresse d'étiquette hors du code");
        EXIGER(e.decalage % 2 == 0, "étiquette au milieu d'une instruction");
        EXIGER(e.ligne >= 1 && (e.decalage == p.octets.size() || p.lignes[e.decalage] >= e.ligne),
               "étiquette définie après son code");
        precedente = e.decalage;
        // GetAdr reads the whole table: asked for every label of a full table, it would take
        // most of the run, so it is asked for the first and last labels and one in sixteen.
        if (i >= 16 && i < n - 16 && i % 16 != 0) continue;
        const int derniere = index.derniere.value(e.nom);
        EXIGER(p.GetAdr(e.nom, depart) == Texte::adresseHex(quint64(ProgrammeCompile::adresse(
                                              p.etiquettes[derniere], valeurDepart))),
               "GetAdr ne donne pas la dernière définition");
        EXIGER(p.GetAdr(e.nom + u':', depart) == u"XXXX", "GetAdr trouve un nom impossible");
    }
    EXIGER(p.GetAdr(QStringLiteral(":"), depart) == u"XXXX", "GetAdr trouve ':'");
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
    const ProgrammeCompile p = c.Compiler(texte, depart);
    const QString code = p.texte();

    EXIGER(c.Adr >= 0 && c.Adr <= Compilateur::CapaciteCode, "compteur d'adresse hors limites");
    EXIGER(compterOctets(code) == c.Adr && p.octets.size() == c.Adr, "le code n'a pas Adr octets");
    EXIGER(p.etiquettes.size() <= Compilateur::CapaciteTables, "trop d'étiquettes");
    EXIGER(c.NbRefs >= 0 && c.NbRefs <= Compilateur::CapaciteTables, "trop de sauts");
    EXIGER(p.depart == int(valeurDepart), "adresse de départ perdue");
    verifierTexte(p, code, int(texte.count(u'\n')));
    const Index index(p);
    verifierSauts(c, p, index, valeurDepart);
    verifierEtiquettes(c, p, index, depart, valeurDepart);
    // Every line without ':' produces two bytes at least (a statement, or the placeholder pair);
    // fewer means lines were skipped, which only a capacity reached may do.
    if (!p.capaciteDepassee()) {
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
    for (const ProgrammeCompile::Diagnostic& d : p.diagnostics)
        if (d.capacite()) ligneCapacite = qMax(ligneCapacite, d.ligne);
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
    const QList<ProgrammeCompile::Diagnostic>& diagnostics = p.diagnostics;
    for (qsizetype d = 1; d < diagnostics.size(); ++d)
        EXIGER(diagnostics[d - 1].ligne <= diagnostics[d].ligne, "diagnostics dans le désordre");
    for (const ProgrammeCompile::Diagnostic& d : diagnostics)
        EXIGER(d.ligne >= 1 && !d.message.isEmpty(), "diagnostic sans ligne ou sans texte");

    // A compile replaces everything: the same text on a used compiler gives the same result.
    Compilateur autre;
    autre.Compiler(QStringLiteral("A:\r\nGOTO A\r\nV1 600\r\nA:\r\n"), QStringLiteral("FFF0"));
    const ProgrammeCompile q = autre.Compiler(texte, depart);
    EXIGER(q.texte() == code && q.lignes == p.lignes, "une compilation dépend de la précédente");
    EXIGER(autre.Adr == c.Adr && q.etiquettes.size() == p.etiquettes.size() && autre.NbRefs == c.NbRefs &&
               q.diagnostics.size() == diagnostics.size(),
           "tables différentes d'une compilation à l'autre");

    verifierGetLabs(texte);

    EXIGER(HtoI(Texte::octetHex(donnees[0])) == donnees[0], "HtoI ne relit pas un octet");
    (void)HtoI(texte);
    (void)HtoI(texte.right(2));
    return 0;
}
