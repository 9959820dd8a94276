// The entry procedure: the program's options, the one owner of its parts, the start-up sequence.
#pragma once

#include "commander/frm_ICMD.h"
#include "link/Ligne.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Arguments {
class Appel;
}

class BoutonsChargement;
class ChronogrammeCapteurs;
class Configuration;
class FenetreArene;
class HistoriqueCapteurs;
class Journal;
class LigneSimulee;
class Session;
class frm_Analyse_Bas_Niveau;
struct Parametres;

namespace Demarrage {

struct Options {
    bool simulateur = false;          // start the built-in simulated robot behind the port
    bool vitesseReelle = false;       // that robot keeps the port's speed and a 5 ms write per byte
    QString journal;                  // session journal file
    QString magasin;                  // the automaton store file
    QMap<int, QString> peripheriques; // --com N=DEVICE, for this run
};

// The write time of the built-in simulated robot's EEPROM under --vitesse-reelle: a 24C256's.
inline constexpr int Ecriture_Simulateur_ms = 5;

// The options of ormel's command line read in the mode of the windows (the parser checked them).
Options LireOptions(const Arguments::Appel& appel);

// The program's fonts and style, once per process.
void Preparer();

// The one owner of the program's parts: the session with its line, the journal, the built-in
// simulated robot, the windows' factories and the wiring between windows. Made by Demarrer,
// gone with Arreter.
class Programme : public QObject {
    Q_OBJECT
public:
    explicit Programme(const Options& options);
    ~Programme() override;
    static Programme* Courant();

    // Starts the built-in simulated robot, in the program's own process behind the session's
    // line. False, with a French message, on failure.
    bool demarrerSimulateur(QString* erreur);
    // The start-up sequence: read the store, create the configuration and main windows, fill
    // the lists, show the configuration window, then go on to the main window with the port open.
    void demarrer();

    // Which device a port number names: the command line first, then the key "ComN" of the
    // "Settings" section of the settings store, then the platform's default.
    QString peripherique(int numero) const;
    // The settings value the session opens the port with.
    ReglagesLiaison reglages(const Parametres& p) const;
    // Hands the settings then in the configuration window to the session and opens the main
    // window with the port open (the configuration window's "&Analyse du Port COM").
    void ouvrirPrincipale();
    // The built-in simulated robot's arena window, beside the main window: it opens with the
    // program, and the key Touche_Arene of the main window brings it back once closed (no control
    // of the windows moves for it). Nothing without the built-in robot. devant: the arena comes
    // in front; otherwise the main window stays in front where the two overlap.
    // auDemarrage: the arena opening with the program, for which the main window may move over.
    void ouvrirArene(bool devant = true, bool auDemarrage = false);
    static constexpr Qt::Key Touche_Arene = Qt::Key_F12;
    // The sensors over the last minute in a window of their own, for a robot on a port (the arena
    // draws them too): the key Touche_Chronogramme of the main window and the Instant Commander.
    void ouvrirChronogramme();
    static constexpr Qt::Key Touche_Chronogramme = Qt::Key_F7;
    HistoriqueCapteurs* historique() const { return Historique; }

    Session& session() { return *LaSession; }
    Journal* journal() const { return LeJournal; }
    LigneSimulee* simulateur() const;
    frm_Analyse_Bas_Niveau* principale() const;
    Configuration* configuration() const;
    const Options& options() const { return Les_Options; }
    // A journal that could not be opened: why, for the window's status line.
    const QString& erreurJournal() const { return Erreur_Journal; }

    // A window that opens without a place of its own (the Instant Commander, the options, the
    // help) goes beside the main window at its first showing, inside the screen, over none of
    // the program's windows shown when there is room.
    void placer(QWidget* fenetre);

private:
    void enregistrerFenetres();
    // The program or its breakpoints changed: the built-in robot and its arena learn it.
    void sourceChangee();
    // Has placer run on the window at its first showing.
    void placerAuPremierAffichage(QWidget* fenetre);
    // The arena that opens with the program, once the main window has its frame.
    void ouvrirAreneAuDemarrage();
    // What the loader's buttons ask of the Instant Commander.
    void cablerChargeur(BoutonsChargement* boutons);
    struct SequenceTenue {
        std::unique_ptr<frm_ICMD::Occupation> garde;
        QMetaObject::Connection interruption; // its close stops the sequence
    };
    std::vector<SequenceTenue> Sequences; // the loader's sequences running, the last one innermost

    Options Les_Options;
    Session* LaSession = nullptr;
    QPointer<Journal> LeJournal;
    QString Erreur_Journal;
    QPointer<LigneSimulee> Simulateur; // owned by the session's line
    QPointer<frm_Analyse_Bas_Niveau> Principale;
    HistoriqueCapteurs* Historique = nullptr; // the robot's reports, for the charts
    QPointer<ChronogrammeCapteurs> Chronogramme;
    QPointer<Configuration> LaConfiguration;
};

// The whole start-up: a Programme made from the options, then its sequence. Null, with a French
// message, when the built-in simulated robot asked for could not start.
Programme* Demarrer(const Options& options, QString* erreur = nullptr);
// Tears down what Demarrer built (tests start the program many times in one process).
void Arreter();

} // namespace Demarrage
