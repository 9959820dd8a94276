#include "compiler/chargeur/SuiviSource.h"

#include "compiler/Instructions.h"
#include "session/Session.h"
#include "texte/Texte.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// The robot's call stack holds eight returns.
constexpr int Profondeur_Pile = 8;

QString ligneCitee(const ProgrammeCompile& p, int ligne) {
    return u"ligne %1 (« %2 »)"_s.arg(ligne).arg(Texte::visible(p.texteLigne(ligne).trimmed()));
}

} // namespace

SuiviSource::SuiviSource(Session& session, QObject* parent) : QObject(parent), S(session) {
    // A line lost or a robot that restarted is no longer held by the last "D".
    connect(&S, &Session::etatPort, this, [this](bool) { En_Pas_A_Pas = false; });
}

std::optional<ProgrammeCompile> SuiviSource::programme() const {
    return Fournir ? Fournir() : std::nullopt;
}

void SuiviSource::programmeChange() {
    if (const std::optional<ProgrammeCompile> p = programme()) {
        // A breakpoint on a line that no longer gives code goes on to the statement after it.
        QList<int> l;
        for (const int ligne : std::as_const(Points))
            if (const int n = p->ligneAvecCode(ligne); n > 0 && !l.contains(n)) l.append(n);
        std::sort(l.begin(), l.end());
        Points = l;
    }
    emit pointsArretChanges(Points);
}

int SuiviSource::basculerPointArret(int ligne) {
    const std::optional<ProgrammeCompile> p = programme();
    if (!p) {
        S.signaler(u"Point d'arrêt : aucun programme compilé que la fenêtre de code montre encore ; "
                   u"cliquez sur « Compile » d'abord."_s);
        return 0;
    }
    const int n = p->ligneAvecCode(ligne);
    if (n == 0) {
        S.signaler(u"Point d'arrêt : aucune instruction à partir de la ligne %1."_s.arg(ligne));
        return 0;
    }
    const bool pose = !Points.contains(n);
    if (pose) {
        Points.append(n);
        std::sort(Points.begin(), Points.end());
    } else
        Points.removeAll(n);
    S.signaler((pose ? u"Point d'arrêt posé %1, adresse %2."_s : u"Point d'arrêt ôté %1, adresse %2."_s)
                   .arg(ligneCitee(*p, n), Texte::adresseHex(quint64(p->adresseDeLigne(n)))));
    emit pointsArretChanges(Points);
    return n;
}

void SuiviSource::effacerPointsArret() {
    if (Points.isEmpty()) return;
    Points.clear();
    emit pointsArretChanges(Points);
}

QList<int> SuiviSource::adressesPointsArret() const {
    QList<int> a;
    if (const std::optional<ProgrammeCompile> p = programme())
        for (const int ligne : Points)
            if (const int adresse = p->adresseDeLigne(ligne); adresse >= 0) a.append(adresse);
    return a;
}

void SuiviSource::montrerExecution(int adresse, bool tenu, bool decrit) {
    int ligne = 0;
    if (adresse >= 0 && decrit)
        if (const std::optional<ProgrammeCompile> p = programme()) ligne = p->ligneDe(adresse);
    Decrite = adresse < 0 || (decrit && ligne > 0);
    if (ligne == Ligne_Execution && tenu == Tenue) return;
    Ligne_Execution = ligne;
    Tenue = tenu;
    emit execution(ligne, tenu);
}

// ---------------------------------------------------------------- over the line

bool SuiviSource::pasParLigne(bool instruction) {
    return suivre(instruction ? Mode::Instruction : Mode::Source);
}

bool SuiviSource::marcherParLigne() {
    return suivre(Mode::Marche);
}

int SuiviSource::predire(const PasRobot& p) {
    const int a = p.adresse;
    const int suivante = (a + 2) & ProgrammeCompile::Masque_Adresse;
    if (!p.arret.isEmpty()) return -2;
    if (p.opcode == Instructions::OpcodeAdresseHaute) {
        Haut = p.operande;
        return suivante;
    }
    const Instructions::Instruction* i = Instructions::parOpcode(p.opcode);
    if (!i) return -2; // the robot stops on an opcode it does not know
    const int cible = Haut < 0 ? -1 : ((Haut << 8) | p.operande) & ProgrammeCompile::Masque_Adresse;
    switch (i->operande) {
    case Instructions::Operande::Saut:
        return cible;
    case Instructions::Operande::Appel:
        if (Pile.size() >= Profondeur_Pile) return -2;
        Pile.append(suivante);
        return cible;
    case Instructions::Operande::Si:
        // Whether the sensor was set, only the robot knows: the jump after it, or past it.
        return -1;
    case Instructions::Operande::Fixe:
        if (p.opcode == 0xFF) return -2; // END
        if (i->nom == u"RETURN") {
            if (!Pile.isEmpty()) return Pile.takeLast();
            return Pile_Connue ? -2 : -1;
        }
        return suivante;
    default:
        return suivante;
    }
}

void SuiviSource::montrerPas(const PasRobot& p, const std::optional<ProgrammeCompile>& prog, bool tenu) {
    // The robot stands before the instruction it carries out next; when only it knows which,
    // the one it carried out is shown.
    const int montree = Prochaine >= 0 ? Prochaine : p.adresse;
    // The trace names the instruction's two bytes: they are the program's, or the robot runs
    // code the program does not describe.
    bool decrit = false;
    if (prog) {
        const qsizetype i = prog->indexDe(p.adresse);
        decrit = i >= 0 && i + 1 < prog->octets.size() && quint8(prog->octets[i]) == p.opcode &&
                 quint8(prog->octets[i + 1]) == p.operande;
    }
    montrerExecution(Prochaine == -2 ? -1 : montree, tenu, decrit);
    emit pasFait(p.adresse);
}

bool SuiviSource::suivre(Mode mode) {
    if (En_Cours) return false;
    std::unique_ptr<Exclusivite> jeton = S.reserver(Operation);
    if (!jeton) return false;
    QPointer<SuiviSource> moi(this);
    En_Cours = true;
    Arret_Demande = false;
    struct Fin {
        QPointer<SuiviSource> s;
        ~Fin() {
            if (s) s->En_Cours = false;
        }
    } fin{moi};

    const std::optional<ProgrammeCompile> prog = programme();
    const QList<int> arrets = adressesPointsArret();
    if (!En_Pas_A_Pas) {
        // A robot that runs no program starts the one at its current address on the first "D":
        // that is the start address, where "Load" put the program.
        Haut = -1;
        Pile.clear();
        Prochaine = -1;
        Pile_Connue = false;
        if (prog) {
            const QString adresse = Texte::adresseHex(quint64(prog->adresseOctet(0)));
            const int ack = S.EnvoyerConfirme(u"ADR H"_s + adresse + Texte::CRLF, jeton.get());
            if (!moi || jeton->doitArreter() || !S.PortOpen()) return false;
            if (ack != 1) {
                S.signaler(u"Pas à pas : le robot n'a pas confirmé « ADR H%1 »."_s.arg(adresse));
                return false;
            }
        }
    }

    const int debut = prog ? prog->adresseOctet(0) : -1;
    bool inconnue = false; // the robot alone knew where it went after the last step
    QString note;
    int pas = 0;
    for (;;) {
        const PasRobot p = PasAPas::Pas(S, *jeton);
        if (!moi) return false;
        if (jeton->doitArreter() || !S.PortOpen()) {
            // The robot's stop, a lost line or a restart: the program no longer stands where it was.
            En_Pas_A_Pas = false;
            montrerExecution(-1, false, true);
            return pas > 0;
        }
        if (!p.fait()) {
            if (p.issue != PasRobot::Issue::Refuse) {
                if (pas == 0) En_Pas_A_Pas = false;
                S.signaler(PasAPas::Explication(p), pas == 0);
            }
            return pas > 0;
        }
        ++pas;
        const bool premier = !En_Pas_A_Pas;
        En_Pas_A_Pas = true;
        if (premier && p.adresse == debut) Pile_Connue = true;
        const bool apresInconnue = inconnue;
        Prochaine = predire(p);
        inconnue = Prochaine == -1;
        if (Prochaine == -2) En_Pas_A_Pas = false;

        // Without the program, a statement is one instruction.
        bool arret = mode == Mode::Instruction || Prochaine == -2 || Arret_Demande ||
                     (mode == Mode::Source && (!prog || pas >= Pas_Max_Instruction));
        if (!arret && mode == Mode::Marche) {
            if (Prochaine >= 0 && arrets.contains(Prochaine)) {
                arret = true;
                if (prog)
                    note = u"Point d'arrêt : le robot est arrêté avant la %1."_s.arg(
                        ligneCitee(*prog, prog->ligneDe(Prochaine)));
            } else if (apresInconnue && arrets.contains(p.adresse)) {
                arret = true;
                if (prog)
                    note =
                        u"Point d'arrêt : le robot a exécuté la première instruction de la %1 (%2) : après "
                        u"un IF ou un RETURN, il ne dit où il va qu'en y allant."_s
                            .arg(ligneCitee(*prog, prog->ligneDe(p.adresse)))
                            .arg(Texte::adresseHex(quint64(p.adresse)));
            }
        } else if (!arret && mode == Mode::Source) {
            // A statement is done when the robot goes on to the start of a statement, or out of
            // what the program describes.
            const auto interieur = [&](int a) {
                return prog && prog->indexDe(a) >= 0 && !prog->debutInstruction(a);
            };
            if (apresInconnue && pas > 1 && prog && prog->debutInstruction(p.adresse)) {
                arret = true;
                note = u"Pas : le robot a aussi exécuté la première instruction de la %1 : après un IF ou un "
                       u"RETURN, il ne dit où il va qu'en y allant."_s.arg(
                           ligneCitee(*prog, prog->ligneDe(p.adresse)));
            } else if (Prochaine >= 0 && !interieur(Prochaine))
                arret = true;
        }
        montrerPas(p, prog, arret);
        if (arret && mode == Mode::Marche) {
            if (!p.arret.isEmpty())
                emit arretDuRobot(u"faute"_s);
            else if (Prochaine == -2)
                emit arretDuRobot(u"fin (END)"_s);
            else if (!note.isEmpty())
                emit arretDuRobot(prog && Ligne_Execution ? u"point d'arrêt ligne %1"_s.arg(Ligne_Execution)
                                                          : u"point d'arrêt"_s);
        }
        if (arret) {
            if (!p.arret.isEmpty())
                S.signaler(u"Pas à pas : le robot s'est arrêté sur une faute : %1."_s.arg(p.arret));
            else if (Prochaine == -2)
                S.signaler(u"Pas à pas : le programme s'est terminé (END) à %1."_s.arg(
                    Texte::adresseHex(quint64(p.adresse))));
            else if (!note.isEmpty())
                S.signaler(note);
            else if (!Decrite)
                S.signaler(u"Pas à pas : le robot exécute à %1 du code que le programme compilé ne décrit "
                           u"pas ; seuls ses octets sont montrés (%2 %3)."_s.arg(
                               Texte::adresseHex(quint64(p.adresse)), Texte::octetHex(p.opcode),
                               Texte::octetHex(p.operande)));
            else if (prog && Ligne_Execution > 0)
                S.signaler(u"Pas à pas : le robot est à la %1%2."_s.arg(
                    ligneCitee(*prog, Ligne_Execution),
                    Prochaine >= 0 ? u", adresse "_s + Texte::adresseHex(quint64(Prochaine)) : QString()));
            return true;
        }
    }
}
