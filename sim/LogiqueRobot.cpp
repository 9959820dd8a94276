#include "sim/LogiqueRobot.h"

#include "compiler/Instructions.h"
#include "texte/Texte.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QByteArray octet2(int valeur) {
    return Texte::octetHex(quint64(valeur)).toLatin1();
}
QByteArray adresse4(int valeur) {
    return Texte::adresseHex(quint64(valeur)).toLatin1();
}

// The number the rest of a command line begins with, hexadecimal digits of either case.
int hexDe(const QByteArray& reste) {
    const quint64 v = Texte::valHex(Texte::depuisOctets(reste));
    return int(v & 0xFFFF);
}

// Exact commands are recognised with trailing blanks, as a user may type them.
QByteArray sansBlancsFinaux(QByteArray ligne) {
    while (!ligne.isEmpty() && (ligne.back() == ' ' || ligne.back() == '\t'))
        ligne.chop(1);
    return ligne;
}

const QByteArray Fin = QByteArrayLiteral("\r\n");

// Two hexadecimal digits exactly, -1 otherwise.
int hex2(const QByteArray& texte) {
    auto chiffre = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (texte.size() != 2) return -1;
    const int h = chiffre(texte[0]), l = chiffre(texte[1]);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// The byte a direct command's number gives, read as the compiler reads a byte operand: decimal,
// rounded, its low eight bits.
int octetDecimal(const QByteArray& texte) {
    const double v = Texte::valDecimal(Texte::depuisOctets(texte));
    if (!Texte::estFini(v)) return 0;
    return int(qint64(Texte::arrondiPair(std::fmod(v, 65536.0))) & 0xFF);
}

// Time a line of n characters takes to leave at the line's speed, ten bits a character.
qint64 dureeLigne(qsizetype caracteres) {
    return (qint64(caracteres) * 10 * 1000000 + LogiqueRobot::Bauds - 1) / LogiqueRobot::Bauds;
}

// The sensors of the Instant Commander's IF line, in the order of its six frames and four
// beacons (00 to 08), which is not the order of the language's sensor codes.
constexpr std::array<Monde::Capteur, 9> Capteurs_Commander{
    Monde::CD, Monde::CG, Monde::RD, Monde::RG, Monde::PC, Monde::BA1, Monde::BA2, Monde::BA3, Monde::BA4};

constexpr quint16 Masque_Balises =
    (1u << Monde::BA1) | (1u << Monde::BA2) | (1u << Monde::BA3) | (1u << Monde::BA4);

} // namespace

LogiqueRobot::LogiqueRobot() : Eeprom(Taille_Eeprom, char(0xFF)), Generateur(Fautes.graine) {
    // Option bytes and start pointers as a freshly programmed robot holds them: no option set,
    // program pointer 0100, data pointer 0000.
    Eeprom.replace(0, 6, QByteArray("\x00\x00\x01\x00\x00\x00", 6));
    CapteurMonde = Arene.octetCapteurs();
    MasquePrecedent = masqueCapteurs();
}

void LogiqueRobot::ecrireEeprom(int adresse, const QByteArray& octets) {
    for (qsizetype i = 0; i < octets.size(); ++i)
        Eeprom[(adresse + int(i)) & Masque_Adresse] = octets[i];
    noterEcriture(adresse & Masque_Adresse, int(octets.size()));
}

// A load writes one byte after the other: a write right after the last run lengthens it, any
// other starts a new one.
void LogiqueRobot::noterEcriture(int adresse, int n) {
    if (n <= 0) return;
    if (Ecrite.debut < 0 || adresse != Ecrite.fin) Ecrite.debut = adresse;
    Ecrite.fin = std::min(adresse + n, int(Taille_Eeprom));
}

LogiqueRobot::Plage LogiqueRobot::plageProgramme() const {
    auto dans = [](const Plage& p, int a) { return p.debut >= 0 && a >= p.debut && a < p.fin; };
    auto borner = [](int debut, int fin) {
        return Plage{std::max(debut, 0), std::min(fin, int(Taille_Eeprom))};
    };
    const bool lance = etatProgramme() != EtatProgramme::Arrete;
    Plage p;
    if (lance && dans(Ecrite, AdresseMarche) && (AdresseMarche - Ecrite.debut) % 2 == 0)
        p = Ecrite;
    else if (lance)
        p = borner(AdresseMarche, AdresseMarche + Longueur_Listing);
    else if (Ecrite.debut >= 0)
        p = Ecrite;
    else
        p = borner(pointeurProgramme(), pointeurProgramme() + Longueur_Listing);
    // A program that ran on past its last byte (onto the erased EEPROM's END) lengthens the range
    // up to its counter; a jump to an unknown label (0000) or into the middle of an instruction
    // makes the listing follow the counter, in step with it.
    const int pc = Programme.compteur();
    const bool enPas = (pc - p.debut) % 2 == 0;
    if (lance && enPas && pc >= p.fin && pc < p.fin + Longueur_Listing)
        p.fin = std::min(pc + 2, int(Taille_Eeprom));
    else if (lance && (pc < p.debut || pc + 2 > p.fin || !enPas))
        p = borner(pc - std::min(32, pc / 2 * 2), pc + 96);
    return p;
}

void LogiqueRobot::definirPort(char lettre, int valeur) {
    if (lettre >= 'a' && lettre <= 'c') lettre = char(lettre - 'a' + 'A');
    if (lettre >= 'A' && lettre <= 'C') Ports[size_t(lettre - 'A')] = valeur & 0xFF;
}

int LogiqueRobot::port(char lettre) const {
    if (lettre >= 'A' && lettre <= 'C') return Ports[size_t(lettre - 'A')];
    return 0;
}

void LogiqueRobot::definirFautes(const FautesRobot& f) {
    Fautes = f;
    Generateur.seed(f.graine);
    EchosSupprimes = OkSupprimes = EchosCorrompus = 0;
}

void LogiqueRobot::redemarrer() {
    Adresse = 0;
    Programme.reinitialiser();
    PointAtteint = Franchi = -1;
    Pause = false;
    AdresseEnCours = -1;
    FinInstruction = -1;
    Vitesse1 = Vitesse2 = Vitesse_Defaut;
    Sens1 = Sens2 = 1;
    arreterMoteurs();
    PointeurDonnees = pointeur(4);
    Branches = {};
    Fronts = 0;
    if (quint8(Eeprom[0]) & Option_Auto_Run) lancer(pointeurProgramme());
}

// One draw per fault and per answer whatever the probabilities, so that turning one fault on
// does not change which lines another fault hits for the same seed.
bool LogiqueRobot::tirage(double probabilite) {
    const double u = double(Generateur()) / 4294967296.0;
    return u < probabilite;
}

QByteArray LogiqueRobot::ok() {
    if (tirage(Fautes.perteOk)) {
        ++OkSupprimes;
        return {};
    }
    return QByteArrayLiteral("OK") + Fin;
}

void LogiqueRobot::definirObservateur(std::function<void(const EvenementTrace&)> observateur) {
    Observateur = std::move(observateur);
}

int LogiqueRobot::pointeur(int adresse) const {
    return ((quint8(Eeprom[adresse]) << 8) | quint8(Eeprom[adresse + 1])) & Masque_Adresse;
}

int LogiqueRobot::pointeurProgramme() const {
    return pointeur(2);
}

LogiqueRobot::EtatProgramme LogiqueRobot::etatProgramme() const {
    switch (Programme.etat()) {
    case Executeur::Etat::EnMarche:
        return Pause ? EtatProgramme::EnPause : EtatProgramme::EnMarche;
    case Executeur::Etat::Termine:
        return EtatProgramme::Termine;
    case Executeur::Etat::EnFaute:
        return EtatProgramme::EnFaute;
    case Executeur::Etat::Arrete:
        break;
    }
    return EtatProgramme::Arrete;
}

int LogiqueRobot::adresseEnCours() const {
    return AdresseEnCours >= 0 && Temps < FinInstruction ? AdresseEnCours : Programme.compteur();
}

QByteArray LogiqueRobot::instructionEnCours() const {
    const int a = adresseEnCours();
    if (a + 1 > Masque_Adresse) return {};
    return Eeprom.mid(a, 2);
}

QByteArray LogiqueRobot::messageFaute() const {
    if (Programme.etat() != Executeur::Etat::EnFaute) return {};
    return QByteArrayLiteral("ARRET ") + adresse4(Programme.adresseFaute()) + QByteArrayLiteral(" : ") +
           Programme.faute();
}

void LogiqueRobot::lancer(int adresse) {
    Programme.demarrer(adresse);
    Pause = false;
    AdresseMarche = adresse & Masque_Adresse;
    ProchaineInstruction = Temps;
    AdresseEnCours = -1;
    FinInstruction = -1;
    PointeurDonnees = pointeur(4);
    PointAtteint = Franchi = -1;
    // A sensor already set when the program starts is no edge for its branch.
    MasquePrecedent = masqueCapteurs();
    Fronts = 0;
}

void LogiqueRobot::arreter() {
    Programme.arreter();
    Pause = false;
    FinInstruction = -1;
    PointAtteint = Franchi = -1;
    arreterMoteurs();
}

bool LogiqueRobot::avancerUneInstruction() {
    if (!Programme.enMarche() || Pause) return false;
    // A step carries out the instruction the program stands before, breakpoint or not.
    Franchi = Programme.compteur();
    avancer(std::max<qint64>(ProchaineInstruction - Temps, 0));
    return true;
}

bool LogiqueRobot::avancerUneInstructionSource() {
    if (!avancerUneInstruction()) return false;
    for (int n = 1; n < Pas_Max_Instruction && Programme.enMarche() && !Pause && PointAtteint < 0 &&
                    Programme.dansInstruction(Programme.compteur());
         ++n)
        avancerUneInstruction();
    // The statement carried out to its end, an R's wait included: the robot then stands before
    // the next statement, which is the one shown.
    if (Programme.enMarche() && !Pause && PointAtteint < 0 && ProchaineInstruction > Temps) {
        Pause = true; // the time runs, the next instruction is not carried out
        avancer(ProchaineInstruction - Temps);
        Pause = false;
    }
    return true;
}

void LogiqueRobot::avancer(qint64 microsecondes) {
    const qint64 fin = Temps + std::max<qint64>(microsecondes, 0);
    verifierCapteurs(); // the world may have been edited since the last call: that was now
    for (;;) {
        // The next thing due: an instruction, the end of a timed run, a step of the world.
        qint64 t = fin + 1;
        const bool programme = Programme.enMarche() && !Pause;
        if (programme) t = std::min(t, ProchaineInstruction);
        if (FinMarche >= 0) t = std::min(t, FinMarche);
        if (Arene.enMouvement()) t = std::min(t, (TempsMonde / Pas_Monde + 1) * Pas_Monde);
        if (t > fin) break;
        Temps = std::max(Temps, t);
        integrer(Temps);
        if (FinMarche >= 0 && FinMarche <= Temps) arreterMoteurs();
        if (programme && ProchaineInstruction <= Temps) {
            executerInstruction(false);
            // Stopped before a breakpoint: the robot's time stops there with it.
            if (PointAtteint >= 0) return;
        }
    }
    // A robot with nothing left to do stops where its last instruction ends.
    Temps = occupe() ? fin : std::clamp(FinInstruction, Temps, fin);
}

bool LogiqueRobot::occupe() const {
    return (Programme.enMarche() && !Pause) || FinMarche >= 0 || Arene.enMouvement();
}

void LogiqueRobot::observer() {
    verifierCapteurs();
}

QByteArray LogiqueRobot::prendreEmissions() {
    return std::exchange(Emissions, QByteArray());
}

qint64 LogiqueRobot::prochaineEcheance() const {
    if (!Emissions.isEmpty() || Arene.octetCapteurs() != CapteurMonde) return 0;
    qint64 t = -1;
    auto prendre = [&t, this](qint64 echeance) {
        const qint64 d = std::max<qint64>(echeance - Temps, 0);
        t = t < 0 ? d : std::min(t, d);
    };
    if (Programme.enMarche() && !Pause && PointAtteint < 0) prendre(ProchaineInstruction);
    if (FinInstruction > Temps) prendre(FinInstruction);
    if (FinMarche >= 0) prendre(FinMarche);
    if (Arene.enMouvement()) prendre((TempsMonde / Pas_Monde + 1) * Pas_Monde);
    return t;
}

// The world moves on with the wheels as they are; the robot looks at its sensors after each move.
void LogiqueRobot::integrer(qint64 jusqua) {
    if (jusqua <= TempsMonde) return;
    const bool mouvement = Arene.enMouvement();
    if (mouvement) Arene.avancer(double(jusqua - TempsMonde) / 1e6);
    TempsMonde = jusqua;
    if (mouvement) verifierCapteurs();
}

// The world's byte is reported when it changes, and then replaces a byte set by hand. The
// world's first byte is not reported: a robot that stands still says nothing.
void LogiqueRobot::verifierCapteurs() {
    const int octet = Arene.octetCapteurs();
    if (octet != CapteurMonde) {
        CapteurMonde = octet;
        CapteurManuel = -1;
        if (octet != Capteur) {
            Capteur = octet;
            emettre(QByteArrayLiteral("CAPTEUR = $") + octet2(octet));
        }
    }
    noterFronts();
}

// The sensors as the program sees them: the contacts and radars from the byte the robot acts on
// (so a byte set by hand drives IF too), the beacons from the world.
quint16 LogiqueRobot::masqueCapteurs() const {
    const int octet = capteurs();
    quint16 m = Arene.etatCapteurs() & Masque_Balises;
    if (octet & Monde::Bit_CD) m |= 1u << Monde::CD;
    if (octet & Monde::Bit_CG) m |= 1u << Monde::CG;
    if (octet & Monde::Bit_RD) m |= 1u << Monde::RD;
    if (octet & Monde::Bit_RG) m |= 1u << Monde::RG;
    if (!(octet & Monde::Bit_Sans_Choc)) m |= 1u << Monde::PC;
    return m;
}

void LogiqueRobot::noterFronts() {
    const quint16 m = masqueCapteurs();
    Fronts |= quint16(m & ~MasquePrecedent);
    MasquePrecedent = m;
}

void LogiqueRobot::appliquerRoues() {
    integrer(Temps); // the world moves up to now with the wheels as they were
    const double gauche = Moteurs ? Sens1 * std::min(Vitesse1, Vitesse_Maximale) : 0;
    const double droite = Moteurs ? Sens2 * std::min(Vitesse2, Vitesse_Maximale) : 0;
    Arene.definirRoues(gauche, droite);
}

void LogiqueRobot::commanderMoteurs(int sens1, int sens2) {
    Sens1 = sens1;
    Sens2 = sens2;
    Moteurs = true;
    FinMarche = -1;
    appliquerRoues();
}

void LogiqueRobot::arreterMoteurs() {
    Moteurs = false;
    FinMarche = -1;
    appliquerRoues();
}

void LogiqueRobot::emettre(const QByteArray& ligne) {
    Emissions += ligne + Fin;
    if (Observateur) {
        EvenementTrace e;
        e.genre = EvenementTrace::Genre::Emission;
        e.texte = ligne;
        tracer(std::move(e));
    }
}

void LogiqueRobot::tracer(EvenementTrace e) {
    e.temps = Temps;
    e.capteurs = capteurs();
    e.pose = Arene.pose();
    Observateur(e);
}

// A branch set from the Instant Commander is taken when its sensor has come on since the last
// instruction; when several came on together, the first in the Commander's order wins.
void LogiqueRobot::prendreBranche() {
    const quint16 fronts = std::exchange(Fronts, quint16(0));
    if (!fronts) return;
    for (size_t i = 0; i < Branches.size(); ++i) {
        const Branche& b = Branches[i];
        if (!b.active || !(fronts & (1u << Capteurs_Commander[i]))) continue;
        if (Observateur) {
            EvenementTrace e;
            e.genre = EvenementTrace::Genre::Branche;
            e.texte = Instructions::vue(Monde::NomsCapteurs[size_t(Capteurs_Commander[i])]).toLatin1();
            e.cible = b.adresse;
            e.appel = b.appel;
            tracer(std::move(e));
        }
        if (!Programme.brancher(b.adresse, b.appel)) finDeProgramme();
        return;
    }
}

void LogiqueRobot::executerInstruction(bool pasAPas) {
    if (!pasAPas) prendreBranche();
    Fronts = 0;
    if (!Programme.enMarche()) return;
    // A program running on its own stops before a breakpoint, once: resumed or stepped, it
    // carries the instruction out. "D" is the PC's own step: it checks its breakpoints itself.
    const int pc = Programme.compteur();
    if (!pasAPas && Programme.pointArret(pc) && Franchi != pc) {
        if (PointAtteint != pc) ArretSignale = true;
        PointAtteint = pc;
        Franchi = pc;
        return;
    }
    PointAtteint = Franchi = -1;

    const int options = quint8(Eeprom[0]);
    qint64 duree = Duree_Instruction;
    if (options & Option_Delai) duree += Delai_Option;
    // The echo goes out before the instruction runs; a step by "D" always shows it.
    const bool echoPc = pasAPas || (options & Option_Echo_Pc);
    const bool echoCode = pasAPas || (options & Option_Echo_Code);
    if ((echoPc || echoCode) && pc + 1 <= Masque_Adresse) {
        QByteArray ligne;
        if (echoPc) ligne = QByteArrayLiteral("PC ") + adresse4(pc);
        if (echoCode) {
            if (!ligne.isEmpty()) ligne += ' ';
            ligne += QByteArrayLiteral("CODE ") + octet2(quint8(Eeprom[pc])) + ' ' +
                     octet2(quint8(Eeprom[pc + 1]));
        }
        emettre(ligne);
        duree += dureeLigne(ligne.size() + Fin.size());
    }

    EvenementTrace e;
    if (Observateur) {
        e.capteurs = capteurs();
        e.pose = Arene.pose();
    }
    const Executeur::Pas p = Programme.executer(Eeprom, masqueCapteurs());
    if (p.lu) ++Instructions;
    AdresseEnCours = p.adresse;
    if (Observateur && p.lu) {
        e.pas = p;
        e.temps = Temps;
        Observateur(e);
    }
    appliquer(p);
    if (p.genre == Executeur::Genre::Marche) duree += p.operande * Unite_Marche;
    ProchaineInstruction = FinInstruction = Temps + duree;
    if (!Programme.enMarche()) finDeProgramme();
}

// The motors stop with the program, and a fault is told on the line whatever the options.
void LogiqueRobot::finDeProgramme() {
    Pause = false;
    arreterMoteurs();
    if (Programme.etat() == Executeur::Etat::EnFaute) emettre(messageFaute());
}

// What an instruction, or the direct command of the same name, does to the robot. MF and MB with
// 1 drive the left wheel (speed 1) alone, with 2 the right wheel alone, with anything else both;
// MR with 2 turns on the spot to the left, with anything else to the right. The motors then run
// until told otherwise; R n runs them for n tenths of a second.
void LogiqueRobot::appliquer(const Executeur::Pas& p) {
    using G = Executeur::Genre;
    const int n = p.operande;
    switch (p.genre) {
    case G::Arret:
        arreterMoteurs();
        break;
    case G::MoteurAvant:
        commanderMoteurs(n == 2 ? 0 : 1, n == 1 ? 0 : 1);
        break;
    case G::MoteurArriere:
        commanderMoteurs(n == 2 ? 0 : -1, n == 1 ? 0 : -1);
        break;
    case G::MoteurRotation:
        if (n == 2)
            commanderMoteurs(-1, 1);
        else
            commanderMoteurs(1, -1);
        break;
    case G::Vitesse1:
        Vitesse1 = p.ajout ? std::min(Vitesse1 + n, Vitesse_Registre) : n;
        appliquerRoues();
        break;
    case G::Vitesse2:
        Vitesse2 = p.ajout ? std::min(Vitesse2 + n, Vitesse_Registre) : n;
        appliquerRoues();
        break;
    case G::Marche:
        if (n == 0) {
            arreterMoteurs();
        } else {
            Moteurs = true;
            appliquerRoues();
            FinMarche = Temps + n * Unite_Marche;
        }
        break;
    case G::Tir:
        ++Tirs;
        break;
    case G::PointeurHaut:
        PointeurDonnees = ((n << 8) | (PointeurDonnees & 0xFF)) & Masque_Adresse;
        break;
    case G::PointeurBas:
        PointeurDonnees = (PointeurDonnees & 0x7F00) | n;
        break;
    case G::Releve:
    case G::Ecriture: {
        int octet = n;
        // RD reads the port A, B or C for 0, 1 or 2, the sensor byte for anything else.
        if (p.genre == G::Releve) octet = n <= 2 ? Ports[size_t(n)] : capteurs();
        Eeprom[PointeurDonnees] = char(octet);
        PointeurDonnees = (PointeurDonnees + 1) & Masque_Adresse;
        break;
    }
    default:
        break;
    }
}

QByteArray LogiqueRobot::changerCapteur(int octet) {
    octet &= 0xFF;
    CapteurManuel = octet;
    noterFronts();
    if (octet == Capteur) return {};
    Capteur = octet;
    // The byte's digits stand 11 and 12 characters after the "C"; the line end follows them.
    const QByteArray rapport = QByteArrayLiteral("CAPTEUR = $") + octet2(octet);
    if (Observateur) {
        EvenementTrace e;
        e.genre = EvenementTrace::Genre::Emission;
        e.texte = rapport;
        tracer(std::move(e));
    }
    return rapport + Fin;
}

// "IF" + ss + " 0E" + hh + " " + cc + ll: the sensor ss of the Instant Commander's order, the
// address hhll, 0D to jump there and 0C to call it, as in the byte code. A line for the same
// sensor replaces its branch; one whose address or code cannot be read ("XX" for a label the
// program does not know) takes it away.
QByteArray LogiqueRobot::ligneSi(const QByteArray& ligne) {
    const int capteur = hex2(ligne.mid(2, 2));
    if (capteur < 0 || capteur >= int(Branches.size())) return ok();
    Branche& b = Branches[size_t(capteur)];
    const int hh = hex2(ligne.mid(7, 2));
    const int cc = hex2(ligne.mid(10, 2));
    const int ll = hex2(ligne.mid(12, 2));
    const bool lisible = ligne.size() == 14 && ligne.mid(4, 3) == " 0E" && ligne[9] == ' ' && hh >= 0 &&
                         ll >= 0 && (cc == 0x0C || cc == 0x0D);
    b.active = lisible;
    b.adresse = lisible ? ((hh << 8) | ll) & Masque_Adresse : 0;
    b.appel = lisible && cc == 0x0C;
    return ok();
}

// One instruction at once, the robot then waiting for the next "D". A robot that runs no program
// starts at the current address, as "RU" would.
QByteArray LogiqueRobot::pasAPas() {
    if (!Programme.enMarche()) lancer(Adresse);
    Pause = true;
    integrer(Temps);
    const qsizetype debut = Emissions.size();
    executerInstruction(true);
    const QByteArray sortie = Emissions.mid(debut);
    Emissions.truncate(debut);
    return sortie;
}

// AH, AL and WD are confirmed by an echo that the program checks before it goes on. A lost or
// garbled echo stands for a line that did not reach the robot intact: the robot does nothing,
// so the program's retry finds the EEPROM and the address register as they were.
QByteArray LogiqueRobot::commandeAvecEcho(const QByteArray& ligne) {
    const QByteArray nom = ligne.left(2);
    const int valeur = hexDe(ligne.mid(3)) & 0xFF;
    const bool perdu = tirage(Fautes.perteEcho);
    const bool corrompu = tirage(Fautes.corruptionEcho);
    if (perdu) {
        ++EchosSupprimes;
        return ok();
    }

    int nouvelle = Adresse;
    int ecrite = -1;
    if (nom == "AH")
        nouvelle = ((valeur << 8) | (Adresse & 0xFF)) & Masque_Adresse;
    else if (nom == "AL")
        nouvelle = (Adresse & 0x7F00) | valeur;
    else
        ecrite = (Adresse + Fautes.decalageEcriture) & Masque_Adresse;

    // "AH hh(aaaa)": the program reads the third and fourth characters after "(", the low byte.
    // "WD hh(aaaa)": the program looks for "WD hh(", and checks the address when there is one.
    QByteArray echo = nom + ' ' + octet2(valeur) + '(';
    if (ecrite < 0 || !Fautes.echoSansAdresse) echo += adresse4(ecrite >= 0 ? ecrite : nouvelle) + ')';
    if (corrompu) {
        ++EchosCorrompus;
        // Alter one of the digits the program checks, so that the echo is sure to be refused.
        const qsizetype position = (ecrite >= 0 ? 3 : 8) + qsizetype(Generateur() % 2);
        static const char chiffres[] = "0123456789ABCDEF";
        const int rang = int(hexDe(echo.mid(position, 1)));
        echo[position] = chiffres[(rang + 1 + int(Generateur() % 15)) % 16];
        return echo + Fin + ok();
    }

    if (ecrite >= 0) {
        Eeprom[ecrite] = char(valeur);
        noterEcriture(ecrite, 1);
        Adresse = ecrite;
        avancerAdresse();
    } else {
        Adresse = nouvelle;
    }
    return echo + Fin + ok();
}

QByteArray LogiqueRobot::traiterLigne(const QByteArray& ligneRecue) {
    if (Fautes.muet) return {};
    const QByteArray ligne = sansBlancsFinaux(ligneRecue);

    if (ligne.startsWith("ADR H")) {
        Adresse = hexDe(ligne.mid(5)) & Masque_Adresse;
        return ok();
    }
    if (ligne == "READ") {
        // "R 0E" + address + "=" + byte: "0E" at characters 3 and 4, the byte at 10 and 11.
        const int octet = quint8(Eeprom[Adresse]);
        QByteArray reponse = QByteArrayLiteral("R 0E") + adresse4(Adresse) + '=' + octet2(octet) + Fin;
        avancerAdresse();
        return reponse + ok();
    }
    if (ligne.startsWith("WRT H")) {
        Eeprom[Adresse] = char(hexDe(ligne.mid(5)) & 0xFF);
        avancerAdresse();
        return ok();
    }
    if (ligne.startsWith("AH ") || ligne.startsWith("AL ") || ligne.startsWith("WD "))
        return commandeAvecEcho(ligne);
    if (ligne.startsWith("RD ")) {
        // Reads within the current 256-byte page; the address register is left alone.
        const int valeur = hexDe(ligne.mid(3)) & 0xFF;
        const int lue = (Adresse & 0x7F00) | valeur;
        return QByteArrayLiteral("RD ") + octet2(valeur) + '(' + adresse4(lue) +
               ")=" + octet2(quint8(Eeprom[lue])) + Fin + ok();
    }
    if (ligne == "RU") {
        lancer(Adresse);
        return ok();
    }
    if (ligne == "S") {
        arreter();
        return ok();
    }
    if (ligne == "AU") {
        lancer(pointeurProgramme());
        return ok();
    }
    if (ligne == "D") return pasAPas() + ok();
    if (ligne.startsWith("PRA") || ligne.startsWith("PRB") || ligne.startsWith("PRC")) {
        // "PORT A = hh": the value at characters 10 and 11.
        const char lettre = ligne[2];
        return QByteArrayLiteral("PORT ") + lettre + " = " + octet2(port(lettre)) + Fin + ok();
    }
    // The Instant Commander's direct commands act on the same motors as the program's own.
    if (ligne.startsWith("MF") || ligne.startsWith("MB") || ligne.startsWith("MR")) {
        Executeur::Pas p;
        p.genre = ligne[1] == 'F'   ? Executeur::Genre::MoteurAvant
                  : ligne[1] == 'B' ? Executeur::Genre::MoteurArriere
                                    : Executeur::Genre::MoteurRotation;
        p.operande = quint8(octetDecimal(ligne.mid(2)));
        appliquer(p);
        return ok();
    }
    if (ligne.startsWith("V1 ") || ligne.startsWith("V2 ")) {
        (ligne[1] == '1' ? Vitesse1 : Vitesse2) = hexDe(ligne.mid(3));
        appliquerRoues();
        return ok();
    }
    if (ligne == "R" || ligne.startsWith("R ")) {
        Executeur::Pas p;
        p.genre = Executeur::Genre::Marche;
        p.operande = quint8(octetDecimal(ligne.mid(1)));
        appliquer(p);
        return ok();
    }
    if (ligne == "F") {
        ++Tirs;
        return ok();
    }
    if (ligne.startsWith("IF")) return ligneSi(ligne);
    // Script lines, an empty line, anything else.
    return ok();
}
