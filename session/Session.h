// The session with the robot: the one owner of the line, of the zones the robot's answers are read
// from, of the acknowledgement counter and of the program's waits. Windows are views bound to it;
// the protocol (the EEPROM panel, the load, the options, the scripts) runs on it with or without
// them.
#pragma once

#include "link/Ligne.h"
#include "session/ReveilExact.h"
#include "session/Zone.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class Session;
class EtapeCapteurs;
class PanneauEeprom;
class OptionsRobot;

// Held by a sequence that moves the robot's EEPROM pointer (a load, RUN_IN, the options' reads
// and writes, an EEPROM panel operation, the address line), or by the robot's stop while its
// lines go out: while it is held, every other line to the robot is refused, so no other sender
// can move the pointer under it.
class Exclusivite {
public:
    ~Exclusivite();
    Exclusivite(const Exclusivite&) = delete;
    Exclusivite& operator=(const Exclusivite&) = delete;

    const QString& operation() const { return Operation; }

    // Why a sequence stops before its end, besides its own reasons.
    // ArretRobot: the user stopped the robot ("END", the Instant Commander's "Stop"); the stop's
    // lines go once the sequence has let go.
    enum class Arret { Aucun, Annulation, Fermeture, FinProgramme, LiaisonPerdue, Reset, ArretRobot };
    // The user asked to stop (Escape, "Annuler"), or closed the window the sequence shows. par:
    // who asked ("END", the window closed), kept with the first request.
    void demanderArret(Arret raison, const QString& par = QString());
    // Why the sequence must stop now, Aucun while it may go on. A line lost, or a "RESET" notice
    // (the robot restarted, its pointer back at 0000), since the sequence began stops it too.
    Arret arret() const;
    bool doitArreter() const { return arret() != Arret::Aucun; }
    // The sequence takes the "RESET" notices so far as known and goes on (it starts again from
    // its first step): only a later one stops it.
    void reprendreApresReset();
    // Who asked the sequence to stop ("END", "Stop", the window closed), empty when not said.
    const QString& arretePar() const { return Arrete_Par; }

private:
    friend class Session;
    Exclusivite(Session* s, const QString& operation);
    QPointer<Session> LaSession;
    QString Operation;
    QString Arrete_Par;
    // A stop taken while another stop's lines go out runs inside it; the outer one holds again
    // once it is done.
    Exclusivite* Precedent = nullptr;
    bool Arret_Robot = false;
    int Pertes = 0;
    int Resets = 0;
    Arret Demande = Arret::Aucun;
};

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject* parent = nullptr);
    ~Session() override;

    // The line to the robot, owned by the session: a real port, or the simulated robot in-process.
    void definirLigne(Ligne* ligne);
    Ligne* ligne() const { return MSComm1; }
    // The settings of the next opening, handed over by start-up.
    void definirReglages(const ReglagesLiaison& r) { Reglages = r; }
    const ReglagesLiaison& reglages() const { return Reglages; }
    void definirJournal(Journal* journal);

    // --- the zones the session owns, named after the controls that show them
    Zone Text1; // send zone
    Zone Text5; // receive zone (emptied before an append past Limite_Zone)
    Zone Text2; // ASCII-code zone: the codes of the receive zone, rebuilt after every input
    Zone Text9; // hidden reply zone (emptied before an append past Limite_Cachee)
    Zone Text8; // backup zone: the receive zone's text before a "RESET" notice or a clear
    bool Effacer_Apres_Envoi = false; // "Clear After Send"

    // --- port and receive path
    // Empties the send, receive and ASCII-code zones, opens the port with the settings handed
    // over, drops what was waiting and starts the receive tick. False when the port stays closed.
    bool ouvrirPort();
    void Ferme_Port();
    bool PortOpen() const { return MSComm1 && MSComm1->PortOpen(); }
    // The receive tick: one read of the port into the zones, then the sensor-report step.
    void Timer1_Timer();
    // True while the port is open and the receive path runs (its 1 ms timer sleeps while the
    // line is quiet and wakes when bytes arrive).
    bool receptionActive() const { return Reception_Active; }
    // The receive tick held still around work it must not run inside ("Sauve" writes the store
    // so), then started again while the receive path runs.
    void suspendreReception() {
        Reception_Suspendue = true;
        Timer1.stop();
    }
    void reprendreReception() {
        Reception_Suspendue = false;
        if (Reception_Active) Timer1.start();
    }
    QTimer Timer1; // the 1 ms receive tick

    // --- sending and waiting
    // Writes the send zone to the port, empties it under "Clear After Send", resets the
    // acknowledgement counter. Refused, with a message, while a sequence holds the robot's
    // pointer and the sender is not that sequence. False when nothing was written.
    bool Command2_Click(const Exclusivite* detenteur = nullptr);
    // The line into the send zone, then Command2_Click.
    bool envoyer(const QString& ligne, const Exclusivite* detenteur = nullptr);
    // Waits for "OK" in the receive zone: 1 seen, 3 not seen within the send's budget.
    int GetAck();
    // A confirmed command: the line into the send zone, the receive zone emptied, the send, then
    // GetAck's result (3 when the send was refused).
    int EnvoyerConfirme(const QString& ligne, const Exclusivite* detenteur = nullptr);
    // One attempt's first step: the robot's answer to this attempt alone will be looked at.
    void viderReception();
    void sleep(int Temps);
    void Delay(int Count);
    // The compile and the end of a script have always switched the sleep timer off. A sleep in
    // progress would then never end: the timer is only stopped when no sleep waits on it.
    void arreterMinuteurSleep() {
        if (Fin_Attente) Timer3.stop();
    }
    qint16 Compteur_Ack = 0;
    bool Fin_Attente = false;
    bool Attente_Delay = false;
    QTimer Timer3;      // the sleep timer
    QTimer Timer_Delay; // the Delay timer (the Instant Commander's Timer1)
    // They wake the loop at the waits' exact ends (both may run, one inside the other).
    ReveilExact Reveil_Sleep;
    ReveilExact Reveil_Delay;

    // Processes pending events until fini() holds or the program ends. The loop sleeps in the
    // event dispatcher between events, so a wait costs no CPU.
    template <class Condition> void attendre(Condition fini) {
        ++Profondeur;
        QPointer<Session> moi(this);
        while (moi && !fini() && !Fin_Programme)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (moi) --Profondeur;
    }
    // How many waits run now, one inside another.
    int Profondeur = 0;

    // Processes events until vu(the receive zone's text) holds, delai_ms have passed, or the
    // program ends; true when vu held. The zone is looked at once at the start, then each time it
    // changes or the line is lost: the wait ends with the input that completes the robot's
    // answer, not on a period.
    bool attendreReception(const std::function<bool(const QString&)>& vu, int delai_ms);
    // How long the robot may take over a line and its answer, `caracteres` characters both ways
    // together: twice their time on the wire at the line's speed, plus Marge_Reponse_ms for the
    // robot and the PC. A line whose speed cannot be read is taken at the slowest speed listed.
    int delaiReponse(int caracteres) const;
    // A USB adapter holds what it received up to 16 ms before it hands it over, the robot's
    // firmware and the PC's scheduler add a few milliseconds each.
    static constexpr int Marge_Reponse_ms = 50;
    static constexpr int Vitesse_Minimale = 110;

    // --- one owner of the robot's pointer
    // Null, with the refusal said on the status line, while another sequence holds the pointer,
    // a stop of the robot waits for it to let go, or a script runs.
    std::unique_ptr<Exclusivite> reserver(const QString& operation);
    const Exclusivite* detenteur() const { return Detenteur; }
    bool occupee() const { return Detenteur != nullptr || !Arret_En_Attente.isEmpty(); }

    // The robot's stop, "END" and the Instant Commander's "Stop": Lignes_Arret lines "S", each
    // followed by Pause_Arret_ms with Delay. It is never refused. While a sequence holds the
    // robot's pointer, that sequence is asked to stop, sends nothing more, ends with its own
    // outcome, and the stop's lines go once it has let go (ApresSequence). Otherwise they go at once
    // (Immediat), between two lines of a script that runs: the script waits meanwhile. A stop
    // asked for while one already waits adds nothing (DejaDemande).
    enum class DepartArret { Immediat, ApresSequence, DejaDemande };
    DepartArret arreterRobot(const QString& operation);
    // The window the user drives the robot from goes, and the port with it: the sequence that
    // holds the pointer stops at its next step (Fermeture, par fenetre), and a stop waiting for
    // it is dropped, since its lines would find the port closed.
    void interrompre(const QString& fenetre);
    static constexpr int Lignes_Arret = 10;
    static constexpr int Pause_Arret_ms = 100;
    // A script runs on the PC: its lines may mix with other senders' as they always did, but no
    // sequence that moves the robot's pointer may start meanwhile, nor a script during one.
    void definirScriptEnCours(bool enCours) { Script_En_Cours = enCours; }
    bool scriptEnCours() const { return Script_En_Cours; }
    // The refusal a sender gets while a sequence holds the pointer ("« X » refusé : ...").
    QString messageOccupee(const QString& quoi) const;

    // --- what the robot said of itself
    int resets() const { return Resets; }    // "RESET" notices received
    int pertes() const { return MSComm1 ? MSComm1->pertes() : 0; }

    // Set when the program ends: every wait returns at once, so nested operations unwind and the
    // run can finish instead of waiting for timers that will never fire again.
    bool Fin_Programme = false;
    void terminer();

    // One place every part says what happened: the status line, and a box for what needs the
    // user's eye. Also written to the journal.
    void signaler(const QString& message, bool boite = false);

    EtapeCapteurs& capteurs() { return *Capteurs; }
    // The robot's EEPROM panel and its option bytes, the same for every window and the loader.
    PanneauEeprom& panneau() { return *Panneau; }
    OptionsRobot& options() { return *Options; }
    // Starts the receive tick again if it sleeps (bytes arrived, or a zone changed that the
    // sensor-report step must look at).
    void reveillerReception() { reveiller(); }
    // The sensor-report step rewrites a report's word in the receive zone: the longueur
    // characters from debut on become par, in place. The ASCII-code zone follows at the next
    // input, as after any change of the receive zone.
    void reecrireReception(qsizetype debut, qsizetype longueur, QStringView par);

signals:
    void message(const QString& texte, bool boite);
    // A Delay is about to wait: in the program with windows, the Instant Commander exists then.
    void delaiDemande();
    // The sensor report: the byte (the four indicators), then the bit-8 indicator once its pause
    // is over, and the sounds that go with them.
    void rapportCapteur(int octet);
    void choc(bool present);
    void son(const QString& nom);
    // The port was opened, closed, lost or came back.
    void etatPort(bool ouvert);

private:
    friend class Exclusivite;
    void liberer(Exclusivite* e);
    void envoyerArret(const QString& operation);
    // The send of this sender is refused: another sequence holds the pointer, or this one was
    // told to stop for the robot's stop.
    bool refuse(const Exclusivite* detenteur) const;
    void reveiller();
    void entreeArrivee();
    // The ASCII-code zone is what the last input left, and the receive zone changed since only by
    // the sensor step's rewrites.
    bool codesSuiventReception() const;
    void receptionCalme();

    Ligne* MSComm1 = nullptr;
    ReglagesLiaison Reglages;
    QPointer<Journal> LeJournal;
    Exclusivite* Detenteur = nullptr;
    QString Arret_En_Attente;
    bool Script_En_Cours = false;
    bool Reception_Active = false;
    bool Dans_Tick = false;
    bool Reception_Suspendue = false; // what arrives waits for reprendreReception
    int Resets = 0;
    // The receive zone's revision right after the last input, and the ASCII-code zone's: both
    // unchanged since, the ASCII-code zone only needs the new input's codes added.
    quint64 Revision_Apres_Entree = 0;
    quint64 Revision_Codes = 0;
    bool Codes_A_Jour = false;
    // The sensor step rewrote the receive zone from this position on since the last input (-1:
    // it did not). The ASCII-code zone still holds the codes the last input left, the first
    // Codes_Decalage of them those of the characters before it: the next input redoes only the
    // codes from there on, not those of the whole zone, once for every report of a robot that
    // reports all the time.
    qsizetype Codes_Depuis = -1;
    qsizetype Codes_Decalage = 0;
    std::unique_ptr<EtapeCapteurs> Capteurs;
    PanneauEeprom* Panneau = nullptr;
    OptionsRobot* Options = nullptr;
};
