#include "compiler/Compilateur.h"

#include "compiler/Instructions.h"
#include "texte/Texte.h"

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;
using Instructions::Operande;

namespace {

// Columns count from 1, as in the instruction table's operand columns. Outside the line the answer
// is a null character, so callers can compare it with a blank without checking the length first.
QChar colonne(QStringView ligne, qsizetype col) {
    return col >= 1 && col <= ligne.size() ? ligne[col - 1] : QChar();
}

// Drops the blanks in front of a label (keeping one character at least) and the CR at its end.
QStringView nettoyerLabel(QStringView texte) {
    while (texte.startsWith(u' ') && texte.size() > 1)
        texte = texte.mid(1);
    // A CR in first place is kept, so a jump with nothing after its keyword yields a one-character
    // name, not an empty one.
    const qsizetype cr = texte.indexOf(u'\r');
    if (cr >= 1) texte = texte.left(cr);
    return texte;
}

// A text the program holds, quoted in a message: cut to what a reader takes in, so that an
// operand of 900 KB does not make a diagnostic of 900 KB.
constexpr int Longueur_Citee = 60;

QString cite(QStringView texte) {
    return u"« "_s + Texte::extrait(texte.toString(), Longueur_Citee) + u" »"_s;
}

bool estChiffreHex(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// The operand of a number statement: from column pos on (one blank in front skipped, pos moved
// past it) to the end of the line, without the line's last character, its CR.
QStringView texteOperande(QStringView ligne, qint16& pos) {
    if (colonne(ligne, pos) == u' ') ++pos;
    // The length test guarantees at least one character for chopped(1), which must not be asked to
    // remove more than there is. The line has to end with its CR, or the operand loses its last
    // character.
    return pos <= ligne.size() ? ligne.mid(pos - 1).chopped(1) : QStringView();
}

// True for an empty text too, which lets blank lines and a blank tail pass without a message.
bool seulementDesBlancs(QStringView ligne) {
    for (QChar c : ligne)
        if (c != u' ' && c != u'\t' && c != u'\r') return false;
    return true;
}

// A run of a split value can never be longer than the whole code capacity.
constexpr qint64 instructionsMax = Compilateur::CapaciteCode / 2 + 1;

} // namespace

void Compilateur::diagnostic(const QString& message, Genre genre) {
    m_programme.diagnostics.append(ProgrammeCompile::Diagnostic{m_numero, message, genre});
}

void Compilateur::ajouterOctet(qint64 valeur) {
    m_programme.octets.append(char(quint8(valeur & 0xFF)));
    m_programme.lignes.append(m_numero);
    m_programme.indetermines.append(false);
}

// A byte that cannot be determined: the text shows "XX", the robot is sent 00.
void Compilateur::ajouterIndetermine() {
    ajouterOctet(0);
    m_programme.indetermines.last() = true;
}

void Compilateur::finDeLigneSiBloc() {
    if (Adr % 16 == 0) m_programme.finsDeLigne.append(int(m_programme.octets.size()));
}

ProgrammeCompile Compilateur::Compiler(const QString& Text3, const QString& Text7) {
    NbRefs = 0;
    Adr = 0;
    Refs.fill(QString());
    RefOctet.fill(0);
    m_premiere.clear();
    m_ignorees.clear();
    m_arret = false;
    m_programme = ProgrammeCompile();
    m_programme.depart = int(Texte::valHex(Text7) & 0xFFFF);
    m_programme.source = Text3;
    const qsizetype prevus = Text3.size() / 2 + 16;
    m_programme.octets.reserve(prevus);
    m_programme.lignes.reserve(prevus);
    m_programme.indetermines.reserve(prevus);

    // A line is taken at its LF; what follows the last LF is not part of the program.
    const QStringView texte(Text3);
    const qsizetype longueur = texte.size();
    qsizetype debut = 0;
    m_numero = 0;
    while (!m_arret && debut <= longueur) {
        const qsizetype lf = texte.indexOf(u'\n', debut);
        if (lf < 0) break;
        ++m_numero;
        m_programme.debutsDeLigne.append(debut);
        m_ligne = texte.mid(debut, lf - debut);
        traiterLigne();
        debut = lf + 1;
    }
    if (!m_arret && debut < longueur && !seulementDesBlancs(texte.mid(debut))) {
        ++m_numero;
        diagnostic(u"dernière ligne sans fin de ligne, ignorée : "_s + cite(texte.mid(debut)),
                   Genre::LigneIgnoree);
    }

    resoudre(Text7);
    QList<ProgrammeCompile::Diagnostic>& d = m_programme.diagnostics;
    std::stable_sort(d.begin(), d.end(),
                     [](const ProgrammeCompile::Diagnostic& a, const ProgrammeCompile::Diagnostic& b) {
                         return a.ligne < b.ligne;
                     });
    m_ligne = QStringView();
    return std::exchange(m_programme, ProgrammeCompile());
}

void Compilateur::traiterLigne() {
    const QStringView ligne = m_ligne;
    const qsizetype avant = m_programme.octets.size();
    const Instructions::Instruction* ins = Instructions::parMotCle(ligne);
    const bool deuxPoints = ligne.contains(u':');

    // Bytes this line will add: known before anything is written, so a program that would pass
    // the capacity stops cleanly in front of the line instead of half-way through it.
    qint64 taille = 0;
    Valeur valeur;
    if (!ins)
        taille = deuxPoints ? 0 : 2;
    else if (ins->operande == Operande::Si)
        taille = 6;
    else if (ins->operande == Operande::Saut || ins->operande == Operande::Appel)
        taille = 4;
    else if (ins->operande == Operande::Fractionne) {
        valeur = lireOperande(ins->colonneOperande);
        taille = 2 * instructionsFractionnees(valeur);
    } else
        taille = 2;
    if (Adr + taille > CapaciteCode) {
        diagnostic(QStringLiteral("capacité dépassée : le code passerait %1 octets ; la compilation "
                                  "s'arrête avant cette ligne (%2 octets écrits)")
                       .arg(CapaciteCode)
                       .arg(Adr),
                   Genre::CapaciteDepassee);
        m_arret = true;
        return;
    }

    if (ins) {
        switch (ins->operande) {
        case Operande::Octet: {
            ajouterOctet(ins->opcode);
            qint16 pos = ins->colonneOperande;
            qint16 nb = 1;
            GetNum(pos, nb);
            Adr = qint16(Adr + 2);
            break;
        }
        case Operande::Fractionne: {
            ajouterOctet(ins->opcode);
            qint16 pos = ins->colonneOperande;
            qint16 nb = 2;
            GetNum(pos, nb);
            Adr = qint16(Adr + (m_programme.octets.size() - avant));
            break;
        }
        case Operande::Fixe:
            ajouterOctet(ins->opcode);
            ajouterOctet(ins->octetFixe);
            Adr = qint16(Adr + 2);
            break;
        case Operande::Si:
            ligneSi();
            break;
        case Operande::Saut:
        case Operande::Appel:
            ligneSaut(ins->operande == Operande::Appel);
            break;
        }
    }

    const bool sansCoupure = ligne.startsWith(u"CLS") || ligne.startsWith(u'\'');
    if (m_programme.octets.size() == avant && !deuxPoints) {
        ajouterIndetermine();
        ajouterIndetermine();
        Adr = qint16(Adr + 2);
        if (!sansCoupure && !seulementDesBlancs(ligne)) {
            QString conseil;
            const QString majuscules = ligne.toString().toUpper();
            if (majuscules != ligne && Instructions::parMotCle(majuscules))
                conseil = u" (les mots-clés s'écrivent en majuscules)"_s;
            else if (ligne.startsWith(u' '))
                conseil = u" (une instruction commence à la première colonne)"_s;
            diagnostic(u"ligne non reconnue : "_s + cite(ligne.chopped(ligne.endsWith(u'\r') ? 1 : 0)) +
                           u", écrite XX XX"_s + conseil,
                       Genre::OctetIndetermine);
        }
    }

    const qsizetype p = ligne.indexOf(u':') + 1;
    if (p > 1)
        ajouterEtiquette(ligne.left(p - 1));
    else if (!sansCoupure)
        finDeLigneSiBloc();
}

void Compilateur::ligneSi() {
    const QStringView ligne = m_ligne;
    ajouterOctet(Instructions::parMotCle(u"IF ")->opcode);
    const QStringView capteur = ligne.mid(3, colonne(ligne, 6) == u' ' ? 2 : 3);
    const int code = Instructions::codeCapteur(capteur);
    if (code < 0) {
        ajouterIndetermine();
        diagnostic(u"capteur inconnu : "_s + cite(capteur) + u", octet écrit XX"_s, Genre::OctetIndetermine);
    } else
        ajouterOctet(code);
    Adr = qint16(Adr + 2);
    finDeLigneSiBloc();
    ajouterOctet(Instructions::OpcodeAdresseHaute);
    ajouterOctet(0);
    Adr = qint16(Adr + 2);
    finDeLigneSiBloc();

    const auto octetBas = qint32(m_programme.octets.size() + 1); // the operand of the 0D or 0C to come
    const qsizetype colonneMotCle = capteur.startsWith(u"BA") ? 8 : 7;
    bool saut = false;
    if (ligne.size() > 12) {
        const QStringView suite = ligne.mid(colonneMotCle - 1);
        qsizetype separateur = 0; // column of the character between keyword and label
        if (suite.startsWith(u"GOSUB")) {
            ajouterOctet(Instructions::parMotCle(u"GOSUB")->opcode);
            ajouterOctet(0);
            separateur = colonneMotCle + 5;
        } else if (suite.startsWith(u"GOTO")) {
            ajouterOctet(Instructions::parMotCle(u"GOTO")->opcode);
            ajouterOctet(0);
            separateur = colonneMotCle + 4;
        }
        if (separateur) {
            saut = true;
            const bool sansNom = separateur >= ligne.size();
            const QStringView label = sansNom ? QStringView(u"XXXX") : ligne.mid(separateur);
            enregistrerReference(nettoyerLabel(label), octetBas, sansNom);
        }
    }
    if (!saut) {
        // Without its jump part an IF still counts three instructions, so it writes three: the
        // placeholder pair stands for the missing one and every later label stays in step with
        // the bytes actually loaded.
        ajouterIndetermine();
        ajouterIndetermine();
        diagnostic(QStringLiteral("IF sans GOTO ni GOSUB à la colonne %1 : pas de saut, XX XX écrit "
                                  "à sa place")
                       .arg(colonneMotCle),
                   Genre::OctetIndetermine);
    }
    Adr = qint16(Adr + 2);
}

void Compilateur::ligneSaut(bool appel) {
    ajouterOctet(Instructions::OpcodeAdresseHaute);
    ajouterOctet(0);
    Adr = qint16(Adr + 2);
    finDeLigneSiBloc();
    ajouterOctet(Instructions::parMotCle(appel ? u"GOSUB" : u"GOTO")->opcode);
    const auto octetBas = qint32(m_programme.octets.size());
    ajouterOctet(0);
    Adr = qint16(Adr + 2);
    enregistrerReference(nettoyerLabel(m_ligne.mid(appel ? 5 : 4)), octetBas, false);
}

Compilateur::Valeur Compilateur::lireOperande(qint16 pos) const {
    const QStringView texte = texteOperande(m_ligne, pos);
    Valeur v;
    // The number of digits decides the sign, not the value: HFFFF is -1, but H0FFFF has five
    // digits and is 65535. Characters after the last hexadecimal digit are ignored, and H alone
    // gives 0.
    if (texte.startsWith(u'H')) {
        const QStringView chiffres = texte.mid(1);
        qsizetype n = 0;
        while (n < chiffres.size() && estChiffreHex(chiffres[n]))
            ++n;
        if (n == 0) return v;
        const quint64 lu = Texte::valHex(chiffres.left(n).toString());
        // Four digits are a signed 16-bit number (HFFFF is -1), up to eight a signed 32-bit one.
        if (n <= 4)
            v.nombre = qint16(quint16(lu));
        else if (lu <= 0xFFFFFFFFull)
            v.nombre = qint32(quint32(lu));
        else
            v.horsLimites = true;
        return v;
    }
    v.nombre = Texte::valDecimal(texte.toString());
    // Whole numbers of 32 bits, signed or not, have an encoding; anything wider or not finite
    // (1E400) has none and would make a split value's run endless.
    const double arrondi = Texte::arrondiPair(v.nombre);
    v.horsLimites = !Texte::estFini(v.nombre) || arrondi < -2147483648.0 || arrondi > 4294967295.0;
    return v;
}

// Counts the instructions GetNum will write, so both must split alike. 600 leaves 346, then 92:
// three instructions, 6 bytes. Values below 255, negative ones included, take one.
qint64 Compilateur::instructionsFractionnees(const Valeur& v) const {
    if (v.horsLimites || v.nombre < 255) return 1;
    double reste = v.nombre;
    qint64 n = 0;
    // The bound ends the count soon after the run can no longer fit; a 32-bit value would
    // otherwise need millions of rounds.
    while (reste > 254 && n <= instructionsMax) {
        reste -= 254;
        ++n;
    }
    return reste > 0 ? n + 1 : n;
}

void Compilateur::GetNum(qint16& pos, qint16& nb) {
    const Valeur v = lireOperande(pos);
    const QStringView texte = texteOperande(m_ligne, pos);
    if (v.horsLimites) {
        diagnostic(u"capacité dépassée : le nombre "_s + cite(texte) +
                       u" dépasse 32 bits ou n'est pas fini ; octet écrit XX"_s,
                   Genre::CapaciteDepassee);
        ajouterIndetermine();
        nb = 1;
        return;
    }
    double valeur = v.nombre;
    if (nb == 2 && valeur < 255) nb = 1;
    if (nb == 1) {
        // A byte holds -128 to 255 (a negative number in two's complement): anything else keeps
        // only its low eight bits, which is seldom what the line meant.
        const qint64 arrondi = qint64(Texte::arrondiPair(valeur));
        if (arrondi < -128 || arrondi > 255)
            diagnostic(u"nombre "_s + cite(texte) +
                           u" hors de -128 à 255, coupé à ses huit bits bas : octet écrit "_s +
                           Texte::octetHex(quint64(arrondi) & 0xFF),
                       Genre::OperandeTronque);
        ajouterOctet(arrondi);
        return;
    }
    // The opcode the caller has just written starts every instruction of the run.
    const auto opcode = quint8(m_programme.octets.back());
    // Bounded by the caller: a run longer than the code capacity never gets here.
    while (valeur > 254) {
        ajouterOctet(0xFE);
        valeur -= 254;
        if (valeur > 254) ajouterOctet(opcode);
    }
    if (valeur > 0) {
        ajouterOctet(opcode);
        ajouterOctet(qint64(Texte::arrondiPair(valeur)));
    }
}

void Compilateur::ajouterEtiquette(QStringView nom) {
    QList<ProgrammeCompile::Etiquette>& etiquettes = m_programme.etiquettes;
    const QString texte = nom.toString();
    const auto premiere = m_premiere.constFind(texte);
    if (premiere != m_premiere.cend())
        diagnostic(u"étiquette "_s + cite(texte) +
                       QStringLiteral(" déjà définie ligne %1 : les sauts compilés vont à la première")
                           .arg(etiquettes[*premiere].ligne),
                   Genre::EtiquetteEnDouble);
    if (etiquettes.size() >= CapaciteTables) {
        diagnostic(QStringLiteral("capacité dépassée : plus de %1 étiquettes, ").arg(CapaciteTables) +
                       cite(texte) + u" n'est pas retenue"_s,
                   Genre::CapaciteDepassee);
        if (premiere == m_premiere.cend()) m_ignorees.insert(texte);
        return;
    }
    if (premiere == m_premiere.cend()) m_premiere.insert(texte, int(etiquettes.size()));
    etiquettes.append({texte, Adr, m_numero});
}

void Compilateur::enregistrerReference(QStringView label, qint32 octetBas, bool sansNom) {
    if (NbRefs >= CapaciteTables) {
        diagnostic(QStringLiteral("capacité dépassée : plus de %1 sauts, l'adresse de ce saut vers ")
                           .arg(CapaciteTables) +
                       cite(label) + u" reste 00 00"_s,
                   Genre::CapaciteDepassee);
        return;
    }
    Refs[NbRefs] = label.toString();
    RefOctet[NbRefs] = octetBas;
    m_ligneReference[NbRefs] = m_numero;
    m_sansNom[NbRefs] = sansNom;
    ++NbRefs;
}

void Compilateur::resoudre(const QString& Text7) {
    const quint64 depart = Texte::valHex(Text7);
    QByteArray& octets = m_programme.octets;
    for (int k = 0; k < NbRefs; ++k) {
        const auto i = m_premiere.constFind(Refs[k]);
        if (i == m_premiere.cend()) {
            m_numero = m_ligneReference[k];
            if (m_ignorees.contains(Refs[k]))
                diagnostic(u"capacité dépassée : l'étiquette "_s + cite(Refs[k]) +
                               u" n'a pas été retenue, le saut garde l'adresse 00 00"_s,
                           Genre::CapaciteDepassee);
            else if (m_sansNom[k])
                diagnostic(u"saut sans nom d'étiquette, l'adresse reste 00 00"_s, Genre::EtiquetteInconnue);
            else {
                QString conseil;
                if (m_premiere.contains(Refs[k].trimmed()))
                    conseil = u" (les blancs autour du nom comptent)"_s;
                diagnostic(u"étiquette inconnue : "_s + cite(Refs[k]) + u", l'adresse reste 00 00"_s +
                               conseil,
                           Genre::EtiquetteInconnue);
            }
            continue;
        }
        const int a = ProgrammeCompile::adresse(m_programme.etiquettes[*i], depart);
        octets[RefOctet[k]] = char(a & 0xFF);
        octets[RefOctet[k] - 2] = char(a >> 8);
    }
}

// For two lines "A:" and "B:", each ended by CR LF, A gets -1 and B gets 3, the position from 1 of
// the CR after A. Text after the last CR is not scanned.
void EtiquettesAutomate::GetLabs(const QString& Text3) {
    LastCR = 0;
    NbAutoLabs = 0;
    NbAutoLabsIgnorees = 0;
    AutoLabs.fill(QString());
    AutoLabPos.fill(0);
    const qsizetype longueur = Text3.size();
    qsizetype debut = 0; // the collected text runs from here to the CR
    qsizetype i = 0;
    while (i < longueur) {
        if (Text3[i] != u'\r') {
            ++i;
            continue;
        }
        const QStringView collecte = QStringView(Text3).mid(debut, i - debut);
        const qsizetype p = collecte.indexOf(u':') + 1;
        if (p > 1) {
            if (NbAutoLabs < Capacite) {
                AutoLabs[NbAutoLabs] = collecte.left(p - 1).toString();
                // LastCR is still 0 only while no CR has been passed, which marks the first line.
                AutoLabPos[NbAutoLabs] = LastCR == 0 ? -1 : LastCR;
                ++NbAutoLabs;
            } else
                ++NbAutoLabsIgnorees;
        }
        LastCR = qint32(i + 1);
        // The character after the CR, normally the LF, is skipped unseen.
        i += 2;
        debut = i;
    }
}

int HtoI(const QString& val) {
    if (val.size() < 2) return 0;
    // The offsets turn '0' (48) into 0 and 'A' (65) into 10, so "A5" gives 10 * 16 + 5 = 165.
    // Nothing checks that the characters are digits; the caller must supply capitals.
    const auto chiffre = [](QChar c) { return c > u'9' ? int(c.unicode()) - 55 : int(c.unicode()) - 48; };
    return chiffre(val[0]) * 16 + chiffre(val[1]);
}
