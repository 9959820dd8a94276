#include "session/Session.h"

#include "link/Reception.h"
#include "session/Capteurs.h"
#include "session/OptionsRobot.h"
#include "session/PanneauEeprom.h"
#include "texte/Texte.h"

#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

// ---------------------------------------------------------------- exclusivity

Exclusivite::Exclusivite(Session* s, const QString& operation)
    : LaSession(s), Operation(operation), Pertes(s->pertes()), Resets(s->resets()) {}

Exclusivite::~Exclusivite() {
    if (LaSession) LaSession->liberer(this);
}

void Exclusivite::demanderArret(Arret raison, const QString& par) {
    if (Demande != Arret::Aucun) return;
    Demande = raison;
    Arrete_Par = par;
}

void Exclusivite::reprendreApresReset() {
    if (LaSession) Resets = LaSession->resets();
}

Exclusivite::Arret Exclusivite::arret() const {
    if (!LaSession || LaSession->Fin_Programme) return Arret::FinProgramme;
    // Once the line was lost, what was sent meanwhile went nowhere, and a robot that comes back
    // has restarted at address 0000; a "RESET" says the same of a robot that restarted on its own.
    // Both say more of the robot than a stop the user asked for.
    if (LaSession->pertes() != Pertes) return Arret::LiaisonPerdue;
    if (LaSession->resets() != Resets) return Arret::Reset;
    return Demande;
}

// ---------------------------------------------------------------- session

Session::Session(QObject* parent)
    : QObject(parent), Text9(u"Text9"_s), Text8(u"BACKUP WIN\r\n"_s),
      Capteurs(std::make_unique<EtapeCapteurs>(*this)) {
    setObjectName(u"Session"_s);
    Panneau = new PanneauEeprom(*this);
    Options = new OptionsRobot(*this);
    Timer1.setObjectName(u"Timer1"_s);
    Timer1.setInterval(1);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &Session::Timer1_Timer);

    Timer3.setObjectName(u"Timer3"_s);
    Timer3.setInterval(1);
    Timer3.setTimerType(Qt::PreciseTimer);
    connect(&Timer3, &QTimer::timeout, this, [this] {
        Timer3.stop();
        Fin_Attente = true;
    });
    // The wait timer expires once just after the session is made; that only sets the flag.
    Timer3.start();

    Timer_Delay.setObjectName(u"Timer_Delay"_s);
    Timer_Delay.setInterval(1);
    Timer_Delay.setTimerType(Qt::PreciseTimer);
    connect(&Timer_Delay, &QTimer::timeout, this, [this] {
        Attente_Delay = false;
        Timer_Delay.stop();
    });
}

Session::~Session() {
    Fin_Programme = true;
    Capteurs.reset();
    for (Exclusivite* e = Detenteur; e; e = e->Precedent)
        e->LaSession = nullptr;
}

void Session::definirLigne(Ligne* ligne) {
    if (MSComm1) {
        MSComm1->disconnect(this);
        delete MSComm1;
    }
    MSComm1 = ligne;
    if (!MSComm1) return;
    MSComm1->setParent(this);
    MSComm1->setObjectName(u"MSComm1"_s);
    MSComm1->definirJournal(LeJournal);
    connect(MSComm1, &Ligne::donneesPretes, this, &Session::entreeArrivee);
    connect(MSComm1, &Ligne::probleme, this, [this](const QString& m) {
        signaler(m, true);
        emit etatPort(MSComm1->PortOpen());
    });
    connect(MSComm1, &Ligne::retablie, this, [this](const QString& m) {
        signaler(m, false);
        emit etatPort(true);
    });
}

void Session::definirJournal(Journal* journal) {
    LeJournal = journal;
    if (MSComm1) MSComm1->definirJournal(journal);
}

void Session::signaler(const QString& texte, bool boite) {
    if (LeJournal) LeJournal->note(texte);
    emit message(texte, boite);
}

void Session::terminer() {
    Fin_Programme = true;
    Timer3.stop();
    Timer_Delay.stop();
    if (MSComm1) MSComm1->fermerSansAttendre();
    Ferme_Port();
}

// ---------------------------------------------------------------- port and receive path

bool Session::ouvrirPort() {
    // Nothing the line brings while it opens is read: what waits there is dropped below.
    Reception_Active = false;
    Text1.vider();
    Text2.vider();
    Text5.vider();
    Codes_A_Jour = false;
    Codes_Depuis = -1;
    bool ouvert = false;
    if (MSComm1 && MSComm1->ouvrir(Reglages)) {
        // Whatever the robot said before the port was opened is not shown.
        MSComm1->ViderEntree();
        ouvert = true;
    }
    Reception_Active = true;
    Timer1.start();
    emit etatPort(ouvert);
    return ouvert;
}

void Session::Ferme_Port() {
    if (MSComm1) MSComm1->fermer();
    Timer1.stop();
    Reception_Active = false;
    emit etatPort(false);
}

void Session::reveiller() {
    if (Reception_Active && !Reception_Suspendue && !Timer1.isActive()) Timer1.start();
}

void Session::entreeArrivee() {
    if (!Reception_Active || Reception_Suspendue) return;
    // What the line says has arrived is read at once, as the tick a millisecond later read it,
    // without waking the program a second time for each line the robot sends. Inside a tick (a
    // sender the sensor-report step woke), the tick's timer takes it.
    if (Dans_Tick)
        reveiller();
    else
        Timer1_Timer();
}

void Session::Timer1_Timer() {
    const bool dejaDansTick = Dans_Tick;
    Dans_Tick = true;
    bool recu = false;
    if (MSComm1 && MSComm1->InBufferCount() > 0) {
        const QString entree = MSComm1->Input();
        if (!entree.isEmpty()) {
            recu = true;
            // The zones change by the receive rule; what is only appended reaches the views as
            // an append.
            const Reception::Effet e = Reception::Decider(Text5.size(), Text9.size(), entree);
            if (e.reset) {
                Text8.definir(e.zonePleine ? QString() : Text5.texte());
                ++Resets;
            }
            if (e.cacheeRepart())
                Text9.definir(entree);
            else
                Text9.ajouter(entree);
            const bool codesSuivent = codesSuiventReception();
            if (e.zoneRepart()) {
                Text5.definir(entree);
                Text2.definir(Reception::CodesAscii(entree));
            } else {
                Text5.ajouter(entree);
                if (codesSuivent && Codes_Depuis >= 0)
                    Text2.remplacer(Codes_Decalage, Text2.size() - Codes_Decalage,
                                    Reception::CodesAscii(QStringView(Text5.texte()).mid(Codes_Depuis)));
                else if (codesSuivent)
                    Text2.ajouter(Reception::CodesAscii(entree));
                else
                    Text2.definir(Reception::CodesAscii(Text5.texte()));
            }
            Revision_Apres_Entree = Text5.revision();
            Revision_Codes = Text2.revision();
            Codes_Depuis = -1;
            Codes_A_Jour = true;
        }
    }
    const quint64 avantRapport = Text5.revision();
    Capteurs->Etape();
    // Nothing waits at the port, no report waits for its end and none was just rewritten (another
    // may stand behind it): the tick sleeps until the line brings something. A tick that finds
    // nothing a thousand times a second costs a few per cent of a core, and one more empty tick
    // after each line was a third of the wake-ups.
    const bool aRevoir = Capteurs->aTravail() || Text5.revision() != avantRapport;
    if (!aRevoir && (!recu || MSComm1->InBufferCount() == 0))
        Timer1.stop();
    else
        reveiller();
    Dans_Tick = dejaDansTick;
}

bool Session::codesSuiventReception() const {
    return Codes_A_Jour && Text5.revision() == Revision_Apres_Entree && Text2.revision() == Revision_Codes;
}

void Session::reecrireReception(qsizetype debut, qsizetype longueur, QStringView par) {
    const bool codesSuivent = codesSuiventReception();
    if (codesSuivent) {
        // Where the codes of debut stand, counted back from the end of what the ASCII-code zone
        // still describes rightly: a report is near the zone's end, and the characters before it
        // keep their codes.
        const qsizetype fin = Codes_Depuis >= 0 ? Codes_Depuis : Text5.size();
        if (debut < fin) {
            const qsizetype decalage = Codes_Depuis >= 0 ? Codes_Decalage : Text2.size();
            Codes_Decalage =
                decalage - Reception::LargeurCodes(QStringView(Text5.texte()).mid(debut, fin - debut));
            Codes_Depuis = debut;
        }
    }
    Text5.remplacer(debut, longueur, par);
    if (codesSuivent) Revision_Apres_Entree = Text5.revision();
}

// ---------------------------------------------------------------- sending and waiting

QString Session::messageOccupee(const QString& quoi) const {
    if (!Detenteur) {
        if (Arret_En_Attente.isEmpty()) return {};
        return u"%1 refusé : l'arrêt du robot (« %2 ») part ; attendez sa fin."_s.arg(quoi, Arret_En_Attente);
    }
    QString m = u"%1 refusé : « %2 » est en cours ; attendez sa fin"_s.arg(quoi, Detenteur->operation());
    if (Detenteur->operation() == u"Load"_s)
        m += u" ou interrompez-le (bouton « Annuler » ou touche Échap)"_s;
    return m + u'.';
}

std::unique_ptr<Exclusivite> Session::reserver(const QString& operation) {
    if (occupee()) {
        signaler(messageOccupee(u"« %1 »"_s.arg(operation)), false);
        return nullptr;
    }
    if (Script_En_Cours) {
        signaler(u"« %1 » refusé : un script tourne ; arrêtez-le d'abord (bouton « STOP »)."_s.arg(operation),
                 false);
        return nullptr;
    }
    std::unique_ptr<Exclusivite> e(new Exclusivite(this, operation));
    Detenteur = e.get();
    return e;
}

void Session::liberer(Exclusivite* e) {
    if (Detenteur != e) return;
    Detenteur = e->Precedent;
    // The stop goes once the sequence has unwound and said how it ended: from the event loop,
    // not from inside the sequence's last steps.
    if (!Detenteur && !Arret_En_Attente.isEmpty())
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QString operation = std::exchange(Arret_En_Attente, QString());
                if (!operation.isEmpty() && !Fin_Programme) envoyerArret(operation);
            },
            Qt::QueuedConnection);
}

Session::DepartArret Session::arreterRobot(const QString& operation) {
    if (!Arret_En_Attente.isEmpty()) return DepartArret::DejaDemande;
    if (Detenteur && !Detenteur->Arret_Robot) {
        // The sequence is below this call, in one of its waits: it can only stop once this
        // returns. It is told to, sends nothing more, and the stop follows it.
        Arret_En_Attente = operation;
        Detenteur->demanderArret(Exclusivite::Arret::ArretRobot, operation);
        signaler(u"« %1 » : « %2 » s'arrête à sa prochaine étape, puis « S » part %3 fois."_s
                     .arg(operation, Detenteur->operation())
                     .arg(Lignes_Arret),
                 false);
        return DepartArret::ApresSequence;
    }
    envoyerArret(operation);
    return DepartArret::Immediat;
}

void Session::interrompre(const QString& fenetre) {
    Arret_En_Attente.clear();
    if (Detenteur) Detenteur->demanderArret(Exclusivite::Arret::Fermeture, fenetre);
}

void Session::envoyerArret(const QString& operation) {
    // Its own exclusivity keeps every other sender off the line while the stop lines go; a
    // script that runs waits below, between two of its lines.
    std::unique_ptr<Exclusivite> jeton(new Exclusivite(this, operation));
    jeton->Arret_Robot = true;
    jeton->Precedent = Detenteur;
    Detenteur = jeton.get();
    QPointer<Session> moi(this);
    // The lines all go out, even when a window closes meanwhile.
    for (int i = 0; i < Lignes_Arret && !Fin_Programme; ++i) {
        envoyer(u"S"_s + Texte::CR, jeton.get());
        Delay(Pause_Arret_ms);
        if (!moi) return;
    }
    jeton.reset();
    // With the robot stopped, the sleep timer goes off too, unless a sleep waits on it.
    arreterMinuteurSleep();
    if (!Fin_Programme) signaler(u"Robot arrêté : « S » envoyé %1 fois."_s.arg(Lignes_Arret), false);
}

bool Session::Command2_Click(const Exclusivite* detenteur) {
    const QString t = Text1.texte();
    // A sequence told to stop for the robot's stop sends nothing more: not even the attempt it
    // was about to make when the stop came.
    if (detenteur && detenteur == Detenteur && !Arret_En_Attente.isEmpty()) return false;
    if (refuse(detenteur)) {
        // The text stays in the send zone: nothing the user typed is lost.
        signaler(messageOccupee(u"L'envoi de « %1 »"_s.arg(Texte::extrait(t))), false);
        return false;
    }
    const bool ecrit = MSComm1 && MSComm1->Output(t);
    if (!ecrit)
        signaler(PortOpen() ? u"L'écriture sur le port a échoué : « %1 » n'a pas été envoyé."_s.arg(
                                  Texte::extrait(t))
                            : u"Port fermé : « %1 » n'a pas été envoyé."_s.arg(Texte::extrait(t)),
                 false);
    if (Effacer_Apres_Envoi) Text1.vider();
    Compteur_Ack = 0;
    return ecrit;
}

bool Session::refuse(const Exclusivite* detenteur) const {
    if (Detenteur) return detenteur != Detenteur || !Arret_En_Attente.isEmpty();
    return false;
}

bool Session::envoyer(const QString& ligne, const Exclusivite* detenteur) {
    Text1.definir(ligne);
    return Command2_Click(detenteur);
}

int Session::GetAck() {
    int etat = 2;
    while (etat == 2) {
        if (Text5.texte().contains(u"OK"_s))
            etat = 1;
        else {
            if (Compteur_Ack < 32767) ++Compteur_Ack;
            if (Compteur_Ack > 20)
                etat = 3;
            else
                sleep(10);
        }
        if (Fin_Programme && etat == 2) etat = 3;
    }
    return etat;
}

int Session::EnvoyerConfirme(const QString& ligne, const Exclusivite* detenteur) {
    Text1.definir(ligne);
    Text5.vider();
    if (!Command2_Click(detenteur) && refuse(detenteur)) return 3;
    return GetAck();
}

void Session::viderReception() {
    Text5.vider();
    QCoreApplication::processEvents();
}

void Session::sleep(int Temps) {
    // A timer of interval 0 would never expire in the old tools; here it waits one millisecond.
    Fin_Attente = false;
    Reveil_Sleep.demarrer(Timer3, qBound(1, Temps, 32767));
    attendre([this] { return Fin_Attente; });
}

void Session::Delay(int Count) {
    emit delaiDemande();
    Attente_Delay = true;
    Reveil_Delay.demarrer(Timer_Delay, qBound(1, Count, 32767));
    attendre([this] { return !Attente_Delay; });
}

bool Session::attendreReception(const std::function<bool(const QString&)>& vu, int delai_ms) {
    if (vu(Text5.texte())) return true;
    bool vuOui = false, change = false, expire = false;
    // The timer and the connections belong to this wait: they go with it, whatever happens
    // inside (a nested operation, the session's end).
    QTimer minuterie;
    minuterie.setSingleShot(true);
    minuterie.setTimerType(Qt::PreciseTimer);
    connect(&minuterie, &QTimer::timeout, &minuterie, [&] { expire = true; });
    connect(&Text5, &Zone::remplace, &minuterie, [&] { change = true; });
    connect(&Text5, &Zone::ajoute, &minuterie, [&] { change = true; });
    // A lost line is looked at at once: a condition may end on it.
    if (MSComm1) connect(MSComm1, &Ligne::probleme, &minuterie, [&] { change = true; });
    minuterie.start(qMax(0, delai_ms));
    QPointer<Session> moi(this);
    attendre([&] {
        if (change && moi) {
            change = false;
            vuOui = vu(Text5.texte());
        }
        return vuOui || expire;
    });
    return vuOui;
}

int Session::delaiReponse(int caracteres) const {
    const int bauds = Reglages.vitesse() > 0 ? Reglages.vitesse() : Vitesse_Minimale;
    const double fil_ms = double(caracteres) * Reglages.bitsParCaractere() * 1000.0 / double(bauds);
    return int(std::ceil(2.0 * fil_ms)) + Marge_Reponse_ms;
}
