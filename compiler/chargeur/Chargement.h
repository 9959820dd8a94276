// The loader: writes compiled byte code into the robot's EEPROM from a start address, starts the
// program there ("RUN_IN") and stops the robot ("END"), through the EEPROM panel's operations.
// No window: the main window's buttons and `ormel --load` both run it.
#pragma once

#include "compiler/ProgrammeCompile.h"
#include "session/PanneauEeprom.h"
#include "session/Session.h"

#include <QObject>
#include <QString>
#include <QStringList>

// How a load ended. The panel's operations give up silently after their last attempt; the
// loader counts what they gave up so that a load that failed never looks like one that worked.
struct BilanChargement {
    bool refuse = false;            // not started (no compiled code, bad start address, busy...)
    bool annule = false;            // the user cancelled it between two bytes
    bool interrompu = false;        // the window it shows was closed, or the program ended
    bool liaisonPerdue = false;     // the line was lost meanwhile: the load stopped there
    bool reset = false;             // the robot restarted under the load ("RESET")
    QString arretePar;              // "END" or "Stop" stopped the robot: the load ended first
    QString fenetreFermee;          // interrompu: the window whose close stopped it
    bool adresseIncertaine = false; // the robot's pointer could not be confirmed: no byte written blind
    bool robotMuet = false;         // nothing at all came back from the robot when it stopped
    int total = 0;                  // bytes to load: the code window's, or the compiled program's
    int ecrits = 0;                 // bytes for which Write was run
    int resynchronisations = 0;     // addresses set again in full after an unconfirmed step
    QStringList sansEcho;           // addresses of bytes never echoed
    // The robot echoed a write with another address than the byte's (it put it there), and its
    // echo: the load stopped at that byte.
    QString ecritAilleurs;
    QString echoAilleurs;
    int reprises = 0; // times the load started again after the robot restarted before a first byte
    // The step past the last byte was never confirmed: every byte is in place, only where the
    // robot's pointer ends is not known.
    QString adresseFinaleNonConfirmee;
    QString message; // what the user is told at the end, in French

    bool reussi() const {
        return !refuse && !annule && !interrompu && !liaisonPerdue && !reset && arretePar.isEmpty() &&
               !adresseIncertaine && ecritAilleurs.isEmpty() && ecrits == total && sansEcho.isEmpty();
    }
};

class Chargement : public QObject {
    Q_OBJECT
public:
    Chargement(Session& session, PanneauEeprom& panneau, QObject* parent = nullptr);

    using Allure = PanneauEeprom::Allure;

    // "Load": code is the code window's text, depart the start address field's. Cadencee: the
    // pace robots have always had, Pause_Etape_ms after each step. Rapide: each step as soon as
    // the robot confirmed the one before, with the same checks, retries and stops.
    BilanChargement Charger(const QString& code, const QString& depart, Allure allure = Allure::Cadencee);
    // The load of a compiled program (`ormel --load`): its bytes as its code window text shows them.
    BilanChargement Charger(const ProgrammeCompile& programme, const QString& depart,
                            Allure allure = Allure::Cadencee);
    // Asks a running load to stop before its next byte.
    void Annuler();
    // The window that shows the load was closed, or the program ends: the load stops at once.
    void Interrompre();
    // The window the load stops for when the Instant Commander it shows is closed.
    inline static const QString Fenetre_Instant_Commander = QStringLiteral("Instant Commander");
    bool chargementEnCours() const { return Jeton != nullptr && En_Chargement; }

    // "RUN_IN": the address set again, then "RU". The message says what happened.
    bool Lancer(const QString& depart, QString* message);
    // "END": ten "S", 100 ms apart (the session's stop of the robot). Never refused: a sequence
    // that holds the robot's pointer, a load above all, ends first with its own outcome.
    Session::DepartArret Arreter();

    // Whether the robot's answer to an address command shows its pointer at the address box:
    // "(aaaa)" holds the robot's new address; without a readable one, accepte (the operation's
    // own verdict) decides.
    static bool pointeurConfirme(const QString& reception, const QString& boite, bool accepte);
    // A start address the loader accepts: exactly four hexadecimal digits.
    static bool adresseDepartValide(const QString& texte);
    // The four-digit start address as the loader hands it to the panel (capitals: the robot
    // echoes capitals, and the panel compares its echo with the field exactly).
    static QString adresseDepart(const QString& texte) { return texte.toUpper(); }

    static constexpr int Taille_Eeprom = 0x8000; // 24C256: 32 KiB
    static constexpr int Pause_Etape_ms = 100;   // between two operations of the panel
    static constexpr int Adresses_Citees = 5;    // failing addresses named in a message
    // Times a load starts again when the robot restarts before it confirmed a first byte.
    static constexpr int Reprises_Reset = 2;

    // Pieces of the messages, shared with `ormel --load`.
    // "1 octet", "3 octets".
    static QString octets(qsizetype n);
    // The first Adresses_Citees addresses, then how many more there are.
    static QString premieres(const QStringList& adresses);
    // Where a load that stopped left off: the first address it did not write.
    static QString adresseArret(const BilanChargement& bilan, const QString& depart);
    // "3 octets sur 10 écrits".
    static QString ecritsSur(const BilanChargement& bilan);

signals:
    // The load passed its checks and begins (the window shows the Instant Commander).
    void debut();
    // Before each byte: how many are done out of how many, and the address.
    void progression(int ecrits, int total, const QString& adresse);
    // What the Instant Commander's address and data boxes show now.
    void champs(const QString& adresse, const QString& donnee);
    // The load starts again from its address steps (the robot restarted before a first byte),
    // and what the user is told of it.
    void reprise(const QString& message);

private:
    BilanChargement charger(const QStringList& donnees, const QString& depart, Allure allure);
    BilanChargement refuser(BilanChargement b, const QString& message);
    bool fixerAdresse(const QString& adresse, Exclusivite& e, bool* confirme,
                      Allure allure = Allure::Cadencee);
    void finir(BilanChargement& bilan, const QString& depart);
    void ecrireOctets(BilanChargement& bilan, const QString& depart, const QStringList& donnees,
                      Exclusivite& e, Allure allure);

    Session& S;
    PanneauEeprom& P;
    Exclusivite* Jeton = nullptr;
    bool En_Chargement = false;
    bool Annulation_Demandee = false;
};
