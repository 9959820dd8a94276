/*
 * Decodes and runs two-byte instructions: a 256-entry table built at compile time turns an opcode
 * into a Genre, which executer acts on and texte prints. demarrer sets the starting state; each
 * executer call then reads at Compteur, follows the program's flow itself and returns a Pas for
 * the caller to act on. A fault, END or arreter ends the running state, after which executer
 * changes nothing until demarrer is called again. Carte, a separate map of flags by address, holds
 * breakpoints and statement interiors, and executer does not consult it.
 */
#include "sim/Executeur.h"

#include "compiler/Instructions.h"
#include "sim/Monde.h"
#include "texte/Texte.h"

#include <string_view>

namespace {

using Genre = Executeur::Genre;

struct Sens {
    std::u16string_view nom;
    Genre genre;
};

// What the robot makes of each statement of the language, by the statement's name.
constexpr std::array<Sens, 14> Sens_Des_Instructions{{
    {u"MR", Genre::MoteurRotation},
    {u"MF", Genre::MoteurAvant},
    {u"MB", Genre::MoteurArriere},
    {u"V1", Genre::Vitesse1},
    {u"V2", Genre::Vitesse2},
    {u"R", Genre::Marche},
    {u"S", Genre::Arret},
    {u"F", Genre::Tir},
    {u"PH", Genre::PointeurHaut},
    {u"PL", Genre::PointeurBas},
    {u"RD", Genre::Releve},
    {u"WR", Genre::Ecriture},
    {u"END", Genre::Fin},
    {u"RETURN", Genre::Retour},
}};

// The operand kind decides first, so jumps, calls and IF need no entry in the name list above. A
// name missing from that list gives Inconnu, which the assertion below turns into a build error.
constexpr Genre genreDe(const Instructions::Instruction& i) {
    switch (i.operande) {
    case Instructions::Operande::Saut:
        return Genre::Saut;
    case Instructions::Operande::Appel:
        return Genre::Appel;
    case Instructions::Operande::Si:
        return Genre::Si;
    default:
        break;
    }
    for (const Sens& s : Sens_Des_Instructions)
        if (s.nom == i.nom) return s.genre;
    return Genre::Inconnu;
}

// Every opcode's meaning, from the instruction table itself: an opcode the table does not hold
// (0E aside, the first half of every jump) is unknown to the robot.
constexpr std::array<Genre, 256> tableGenres() {
    std::array<Genre, 256> t{};
    // Filling explicitly keeps unlisted opcodes unknown even if the enumerators of Genre are
    // reordered and Inconnu is no longer zero.
    t.fill(Genre::Inconnu);
    for (const Instructions::Instruction& i : Instructions::Table)
        t[i.opcode] = genreDe(i);
    // Written after the loop, so the prefix opcode has this meaning whatever the table says of it.
    t[Instructions::OpcodeAdresseHaute] = Genre::AdresseHaute;
    return t;
}
constexpr std::array<Genre, 256> Genres = tableGenres();

constexpr bool toutesLesInstructionsOntUnSens() {
    for (const Instructions::Instruction& i : Instructions::Table)
        if (genreDe(i) == Genre::Inconnu) return false;
    return true;
}
static_assert(toutesLesInstructionsOntUnSens(), "une instruction du langage n'a pas de sens pour le robot");

QString octet2(int v) {
    return Texte::octetHex(quint64(v));
}

} // namespace

QString Executeur::nomDe(quint8 opcode) {
    const Instructions::Instruction* i = Instructions::parOpcode(opcode);
    return i ? Instructions::vue(i->nom).toString() : QString();
}

Executeur::Genre Executeur::genre(quint8 opcode) {
    return Genres[opcode];
}

QString Executeur::texte(quint8 opcode, quint8 operande, int haut) {
    // The same target executer would compute: haut 01 and operand 20 give 0120, and haut 81 gives
    // 0120 too, since the mask drops the sixteenth bit.
    const int cible = ((haut << 8) | operande) & Masque_Adresse;
    switch (genre(opcode)) {
    case Genre::Inconnu:
        return QStringLiteral("?? ") + octet2(opcode);
    case Genre::AdresseHaute:
        return QStringLiteral("HAUT ") + octet2(operande);
    case Genre::Saut:
    case Genre::Appel:
        return nomDe(opcode) + u' ' + Texte::adresseHex(quint64(cible));
    case Genre::Si: {
        const std::u16string_view capteur = Instructions::nomCapteur(operande);
        return QStringLiteral("IF ") + (capteur.empty() ? QStringLiteral("?") + octet2(operande)
                                                        : Instructions::vue(capteur).toString());
    }
    case Genre::Fin:
    case Genre::Arret:
    case Genre::Tir:
    case Genre::Retour:
        return nomDe(opcode);
    default:
        return nomDe(opcode) + u' ' + QString::number(operande);
    }
}

void Executeur::demarrer(int adresse) {
    EtatCourant = Etat::EnMarche;
    Compteur = adresse & Masque_Adresse;
    Haut = 0;
    Profondeur = 0;
    // No opcode equals -1, so a speed instruction that comes first starts a new value instead of
    // adding to one from an earlier run.
    DernierOpcode = DernierOperande = -1;
    Faute.clear();
    AdresseFaute = -1;
}

void Executeur::reinitialiser() {
    // The map is moved out before the whole object is overwritten, then moved back: it survives
    // the reset without its 32768 bytes being copied.
    std::vector<quint8> carte = std::move(Carte);
    const bool connues = Instructions_Connues;
    *this = Executeur();
    Carte = std::move(carte);
    Instructions_Connues = connues;
}

void Executeur::preparerCarte() {
    // One entry for each address from 0 to Masque_Adresse, so an index that has been masked is in
    // range. Existing flags are left alone.
    if (Carte.empty()) Carte.assign(size_t(Masque_Adresse) + 1, 0);
}

void Executeur::definirInstructions(const QList<Instruction>& instructions) {
    preparerCarte();
    // Only the Interieur bit is cleared, because breakpoints share the same bytes and must survive
    // a change of program.
    for (quint8& c : Carte)
        c &= quint8(~Interieur);
    Instructions_Connues = !instructions.isEmpty();
    // The first byte stays unmarked, as that is where a statement step may stop: a statement from
    // 0100 to 0104 marks 0101, 0102 and 0103.
    for (const Instruction& i : instructions)
        for (int a = i.debut + 1; a < i.fin; ++a)
            Carte[size_t(a & Masque_Adresse)] |= Interieur;
}

QList<Executeur::Instruction> Executeur::instructionsDe(const ProgrammeCompile& p) {
    QList<Instruction> l;
    for (qsizetype i = 0; i < p.octets.size();) {
        qsizetype j = i + 1;
        while (j < p.octets.size() && p.lignes[j] == p.lignes[i])
            ++j;
        const int debut = p.adresseOctet(i);
        l.append({debut, debut + int(j - i)});
        i = j;
    }
    return l;
}

void Executeur::definirPointsArret(const QList<int>& adresses) {
    // With no breakpoint to set and no map to clear, the map stays unallocated.
    if (adresses.isEmpty() && Carte.empty()) return;
    preparerCarte();
    for (quint8& c : Carte)
        c &= quint8(~Point_Arret);
    for (const int a : adresses)
        Carte[size_t(a & Masque_Adresse)] |= Point_Arret;
}

QList<int> Executeur::pointsArret() const {
    QList<int> l;
    for (size_t a = 0; a < Carte.size(); ++a)
        if (Carte[a] & Point_Arret) l.append(int(a));
    return l;
}

void Executeur::arreter() {
    // A program that ended or faulted keeps that state, and its fault message with it.
    if (EtatCourant == Etat::EnMarche) EtatCourant = Etat::Arrete;
}

void Executeur::fauter(int adresse, const QByteArray& message) {
    EtatCourant = Etat::EnFaute;
    Compteur = adresse;
    Faute = message;
    AdresseFaute = adresse;
}

bool Executeur::brancher(int adresse, bool appel) {
    if (appel) {
        if (Profondeur == Profondeur_Pile) {
            fauter(Compteur, QByteArrayLiteral("PILE PLEINE"));
            return false;
        }
        // The counter itself is pushed, not the address after it: the instruction there has not
        // run yet and must run on return. A GOSUB in executer pushes the following address
        // instead.
        Pile[size_t(Profondeur++)] = Compteur;
    }
    Compteur = adresse & Masque_Adresse;
    DernierOpcode = DernierOperande = -1;
    return true;
}

Executeur::Pas Executeur::executer(const QByteArray& eeprom, quint16 capteurs) {
    Pas p;
    // Recorded before anything can change them, so the caller sees the address and high byte the
    // instruction ran with, even when it faults.
    p.adresse = Compteur;
    p.haut = Haut;
    if (EtatCourant != Etat::EnMarche) return p;
    // Both bytes of an instruction must lie in the EEPROM: the counter does not wrap round.
    if (Compteur + 1 > Masque_Adresse || Compteur + 1 >= eeprom.size()) {
        fauter(Compteur, QByteArrayLiteral("FIN DE L'EEPROM"));
        return p;
    }
    p.lu = true;
    p.opcode = quint8(eeprom[Compteur]);
    p.operande = quint8(eeprom[Compteur + 1]);
    p.genre = genre(p.opcode);
    // The next address is built up locally and stored only at the end, so a fault on the way still
    // finds Compteur on the faulty instruction.
    int suivant = Compteur + 2;
    const int cible = ((Haut << 8) | p.operande) & Masque_Adresse;

    switch (p.genre) {
    case Genre::Inconnu:
        fauter(Compteur,
               QByteArrayLiteral("OPCODE ") + octet2(p.opcode).toLatin1() + QByteArrayLiteral(" INCONNU"));
        return p;
    case Genre::AdresseHaute:
        // The high byte stays in force after a jump, until another prefix or a restart replaces
        // it.
        Haut = p.operande;
        break;
    case Genre::Saut:
        suivant = cible;
        break;
    case Genre::Appel:
        if (Profondeur == Profondeur_Pile) {
            fauter(Compteur, QByteArrayLiteral("PILE PLEINE"));
            return p;
        }
        Pile[size_t(Profondeur++)] = suivant;
        suivant = cible;
        break;
    case Genre::Retour:
        if (Profondeur == 0) {
            fauter(Compteur, QByteArrayLiteral("RETURN SANS GOSUB"));
            return p;
        }
        suivant = Pile[size_t(--Profondeur)];
        break;
    // From an IF at 0100 the program goes on at 0102 when the sensor is set and at 0106 when it is
    // not. A sensor code that is not recognised counts as not set, and is tested before the shift,
    // which must not be negative.
    case Genre::Si: {
        const int capteur = Monde::capteurDuCode(p.operande);
        p.vrai = capteur >= 0 && ((capteurs >> capteur) & 1);
        // A sensor that is not set skips the jump's two instructions.
        if (!p.vrai) suivant += 4;
        break;
    }
    case Genre::Fin:
        EtatCourant = Etat::Termine;
        // The counter stays on END, so the final report can give its address.
        suivant = Compteur;
        break;
    case Genre::Vitesse1:
    case Genre::Vitesse2:
        // The compiler writes a value above 254 as a run of the same opcode, every operand but
        // the last FE; the run adds up to the value.
        p.ajout = DernierOpcode == p.opcode && DernierOperande == 0xFE;
        break;
    default:
        break;
    }
    Compteur = suivant;
    // Kept for the next speed instruction: after V1 FE, a V1 2E has ajout true and the value is
    // 254 + 46 = 300; a further V1 then starts a new value, since 2E is not FE.
    DernierOpcode = p.opcode;
    DernierOperande = p.operande;
    return p;
}
