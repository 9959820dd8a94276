// The arena window of the simulated robot: its world drawn from above (obstacles, beacons and the
// robot dragged with the mouse), its sensors, its program counter and instruction, a listing of the
// program it holds, and the controls of its own time (run, pause, one step, reset, speed ×1 to
// ×10). It reads the robot through snapshots and redraws at 60 frames a second only while the
// robot changes; a still robot costs nothing.
#pragma once

#include "arene/Afficheur.h"
#include "arene/Listing.h"
#include "arene/PanneauArret.h"
#include "interface/ChronogrammeCapteurs.h"
#include "compiler/ProgrammeCompile.h"
#include "sim/RobotArene.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

class ModeleListing;
class VueArene;

class FenetreArene : public QWidget {
    Q_OBJECT
public:
    // The program compiled in this session, placed at its depart, when there is one: the
    // listing names the robot's bytes with its labels while the robot holds its bytes there.
    using SourceProgramme = std::function<ProgrammeCompile()>;

    // The robot must outlive the window. source gives the compiled program, when there is one.
    explicit FenetreArene(RobotArene& robot, SourceProgramme source = {}, QWidget* parent = nullptr);
    ~FenetreArene() override;

    // The program at its source, as the one who follows it keeps it: the breakpoints (lines of the
    // program), the margin click that sets or clears one, and where the window tells what the
    // robot is carrying out (its address, -1 for nothing; held; whether the program describes it).
    struct LiensSource {
        std::function<QList<int>()> pointsArret;
        std::function<void(int ligne)> basculerPointArret;
        std::function<void(int adresse, bool tenu, bool decrit)> execution;
    };
    void definirLiensSource(LiensSource liens);
    // The program or its breakpoints changed: the listing reads them again.
    void programmeChange();
    // The program the robot holds now, when it holds the one compiled (its bytes at its start).
    std::optional<ProgrammeCompile> programmeDecrit(const RobotArene::Instantane& i) const;
    // The sensors over time the chart under the arena draws: the session's, fed by the robot's
    // reports, to which the window adds the beacons and the stops. Without one, the window keeps
    // its own, fed from the robot's snapshots (ormel-sim --arene, which has no session).
    void definirHistorique(HistoriqueCapteurs* historique);
    HistoriqueCapteurs* historique() const { return Historique; }

    // The size at which the column beside the arena shows whole, its last buttons included, while
    // the robot runs and while it stands with the panel of what it holds and its line said: the
    // window's usual width, and the height that takes. A smaller window scrolls the column.
    QSize tailleEntiere();
    static constexpr int Largeur_Habituelle = 1000;

    // Takes a snapshot now and shows what changed.
    void rafraichir();
    bool anime() const { return Cadence.isActive(); }
    int imagesPeintes() const;
    const RobotArene::Instantane& instantane() const;

    static constexpr int Intervalle_Image_Ms = 16; // 60 frames a second, a little over
    // The figures and the listing beside the arena change at most this often while the robot
    // moves: laying out their text sixty times a second cost more than drawing the arena, and
    // no eye reads figures that fast. A still robot has them at once.
    static constexpr int Intervalle_Panneau_Ms = 100;
    // Frames that found the robot unchanged before the window stops asking.
    static constexpr int Images_Sans_Changement = 3;
    // The listing keeps this many lines however small the window; the panel scrolls instead.
    static constexpr int Lignes_Listing_Minimum = 10;
    // While the robot is stopped, the panel of what it holds takes room from the listing.
    static constexpr int Lignes_Listing_A_L_Arret = 6;

    // Controls, named for the tests.
    VueArene* vue;
    QLabel* etat;                                         // "En marche", "Terminé sur END", ...
    Afficheur* temps;                                     // the robot's own time
    Afficheur* compteur;                                  // "0108  0B 01  IF CD"
    QLabel* ligneSource;                                  // "Ligne 4 : IF CD GOTO LA", or why none
    std::array<QLabel*, Monde::Nombre_Capteurs> capteurs; // CD CG RD RG BA1..BA4 PC, green while active
    QLabel* octetCapteurs;                                // "$C8", the sensor byte as reported
    Afficheur* position;                                  // x, y, heading, wheel speeds
    QListView* listing;
    QPushButton* marche;
    QPushButton* pause;
    QPushButton* pas;   // one statement: all the bytes of its line
    QPushButton* unPas; // one instruction
    PanneauArret* panneauArret;
    ChronogrammeCapteurs* chronogramme;
    QPushButton* reinitialiser;
    QSpinBox* vitesse;       // the robot's time, ×1 to ×10
    QScrollArea* defilement; // the panel beside the arena

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void construire();
    void reveil(); // the robot changed: frames until it stops changing
    void image();
    void rafraichir(bool panneau);
    void glisser();
    void montrer(const RobotArene::Instantane& i, bool panneau);
    void montrerPanneau(const RobotArene::Instantane& i);
    void montrerListing(const RobotArene::Instantane& i, bool relire);
    void montrerSource(const RobotArene::Instantane& i);
    void noterCapteurs(const RobotArene::Instantane& i);
    QList<Listing::Etiquette> etiquettes(const RobotArene::Instantane& i) const;

    RobotArene& Robot;
    SourceProgramme Source;
    ModeleListing* Modele;
    QTimer Cadence;
    // Set by the robot's thread when it posts a wake-up, cleared once the window sleeps: at most
    // one wake-up waits in the queue, however often the robot changes.
    std::atomic<bool> Eveillee{false};
    quint64 Revision = 0;
    bool Vu = false;
    int Immobiles = 0;
    QElapsedTimer DernierPanneau;
    bool PanneauEnRetard = false;
    int DebutListing = -1;
    QByteArray OctetsListing;
    LiensSource Liens;
    QObject* VueListing = nullptr; // the listing's viewport, whose clicks in the margin count
    HistoriqueCapteurs* Historique = nullptr;
    HistoriqueCapteurs* Historique_Propre = nullptr; // the window's own, without a session
    LogiqueRobot::EtatProgramme Etat_Vu = LogiqueRobot::EtatProgramme::Arrete;
    int Point_Vu = -1;
};
