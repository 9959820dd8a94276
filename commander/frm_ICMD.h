// The Instant Commander: a control panel that drives the robot with short direct commands.
#pragma once

#include "interface/Controles.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

class Session;

class frm_ICMD : public QWidget {
    Q_OBJECT
public:
    // What the window needs of the main window, handed over when it is made: the start address
    // field's text (the start-address button follows it) and the label table of the last compile.
    struct Liens {
        std::function<QString()> adresseDepart;
        std::function<QString(const QString&)> GetAdr;
    };
    frm_ICMD(Session& session, Liens liens);
    // The window's size, in twips.
    static constexpr int Largeur_Twips = 6180;
    static constexpr int Hauteur_Twips = 5070;
    // The "reception" frame's two "gauche" indicators, in twips, and the face of the four sensor
    // indicators.
    static constexpr int Largeur_Gauche_Twips = 465;
    inline static const QString Police_Etroite = QStringLiteral("Arial Narrow");
    // The one Instant Commander. Asking for it creates it hidden and runs its Load steps first.
    static frm_ICMD* Instance(bool creer = true);
    ~frm_ICMD() override;
    // The Load steps: the sound, the start-address button, the speeds.
    void Form_Load();

    // The wait of this window: Count milliseconds while events keep being processed (the
    // session's one Delay timer).
    void Delay(int Count);

    // EEPROM frame: each button runs its operation of the robot's EEPROM panel
    // (session/PanneauEeprom), which the loader runs without the window
    void Command19_Click(); // AdrH
    void Command20_Click(); // AdrL
    void Command17_Click(); // Write
    void Command21_Click(); // +
    void Command23_Click(); // runProg
    void Command22_Click(); // -
    void Command24_Click(); // go to 0000
    void Command18_Click(); // go to the program start address
    void Command16_Click(); // Read

    // Motor area
    void CalculMot();
    // The line and its CR through the session. False when nothing was sent (port closed, or a
    // sequence holds the robot's pointer).
    bool Envoyer(const QString& ligne);

    // Sensor frames
    void Command10_Click(int i);

    // The sensor report's indicators: the four of the byte, then the bit-8 one ("choc").
    void afficherCapteurs(int octet);
    void afficherChoc(bool present);

    // What the main window's loader shows here, as the owner wires it.
    // The address and data boxes: where a load stands (an empty donnee leaves the data box).
    void montrerChamps(const QString& adresse, const QString& donnee);
    // The caption follows a load byte by byte, then comes back.
    void montrerProgression(int ecrits, int total, const QString& adresse);
    void finProgression();
    // The start-address button follows the main window's start address field.
    void suivreAdresseDepart(const QString& texte);

    // Holds the window while one of its operations (or a caller's sequence) runs: a close
    // meanwhile only hides it and says so (fermetureDemandee), and the window goes once the last
    // holder has let go.
    class Occupation {
    public:
        explicit Occupation(frm_ICMD* f);
        ~Occupation();
        Occupation(const Occupation&) = delete;
        Occupation& operator=(const Occupation&) = delete;
        frm_ICMD* fenetre() const { return Fenetre.data(); }
        // The window is gone or its close was asked for.
        bool fermee() const { return !Fenetre || Fenetre->Fermeture_Demandee; }

    private:
        QPointer<frm_ICMD> Fenetre;
    };
    bool Fermeture_Demandee = false;
    int Operations_En_Cours = 0;

    // --- outcome of the EEPROM operations: the buttons themselves stay silent
    bool Dernier_Accepte = false;  // the last AdrH, AdrL, Write or + was confirmed by the robot
    int Adresses_Refusees() const; // address bytes (AdrH, AdrL) given up after their last attempt

    // --- EEPROM frame
    QGroupBox* Frame2;
    QLabel* Label1;
    QLineEdit* Text3; // address field
    QPushButton *Command21, *Command22, *Command24, *Command18, *Command19, *Command20, *Command23,
        *Command16, *Command17;
    QLabel* Label2;
    QLineEdit* Text4; // data field

    // --- motor area
    QPushButton *Command1, *Command2, *Command3, *Command11, *Command12, *Command13, *Command14, *Command15;
    QPushButton* Command7; // Run
    QLineEdit* Text1;      // run field
    QPushButton *Command8, *Command9;
    QLabel* Label13;
    std::array<ImageSouris*, 2> Image3;            // speed bars
    std::array<QLabel*, 2> Image2;                 // their knobs
    std::array<QLabel*, 2> Label12;                // speeds in decimal
    QLabel *Label14, *Label15, *Label16, *Label17; // limit indicators
    ImageSouris* Image6;                           // direction bar
    QFrame* Cadre_Moteurs;                         // the rectangle of Line1 to Line4
    QLabel* Image5;                                // direction cursor
    QPushButton* Command27;                        // Vitesse
    QTimer* Timer2;
    qint16 Mot1 = 0, Mot2 = 0, Mot1Prec = 0, Mot2Prec = 0, Direction = 0;
    bool Dragging = false;
    // Where the knobs' tops and the cursor's left edge stand, in twips from the window's corner,
    // as computed; the widgets stand at the nearest pixel.
    struct Positions_Twips {
        std::array<double, 2> Bouton{};
        double Curseur = 0;
    };
    Positions_Twips Positions;
    void Command7_Click();  // Run
    void Command8_Click();  // Stop
    void Command27_Click(); // Vitesse

    // --- sensor frames
    std::array<QGroupBox*, 6> Frame1;
    std::array<QPushButton*, 6> Command10;
    std::array<QRadioButton*, 6> Option1;
    std::array<QRadioButton*, 6> Option2;
    std::array<QLineEdit*, 6> Text2;
    QPushButton *Command4, *Command5; // beacon + and -
    QLineEdit* Text5;                 // beacon number
    QGroupBox* Frame3;                // "reception"
    QLabel *Label10, *Label4, *Label3, *Label11, *Label5, *Label9, *Label6, *Label7, *Label8;
    QPushButton *Command25, *Command26; // Debug, Auto Run

signals:
    // The user asked to close the window while an operation holds it: the operation stops.
    void fermetureDemandee();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void construire();
    // An EEPROM operation of the frame's own buttons: it takes the robot's pointer for itself,
    // and stops when the window is closed meanwhile.
    template <class Operation> void operationPanneau(const QString& nom, Operation operation);
    // Each area wires its own controls (Eeprom.cpp, Moteurs.cpp, Branches.cpp).
    void connecterEeprom();
    void connecterMoteurs();
    void connecterBranches();
    void ChargerMoteurs(); // the motor area's Load steps: speeds at 128, CalculMot

    // --- motor area (Moteurs.cpp)
    void Image3_MouseDown(int i, double Y);
    void Image3_MouseMove(int i, double Y);
    void Image6_MouseDown(double X);
    void Image6_MouseMove(double X);
    void Timer2_Timer();
    void placerBouton(int i, double haut);
    void placerCurseur(double gauche);
    double courseBarre(int i) const;
    double courseDirection() const;

    // --- sensor frames (Branches.cpp)
    void Text5_Change();
    void Command4_Click(); // beacon +
    void Command5_Click(); // beacon -

    Session& S;
    Liens Lien;
    QString Titre_Avant_Progression; // the caption a load's progress replaced
    bool En_Progression = false;
    // What the sensor indicators show: the bits of the last report shown (all green at load),
    // and the bit-8 one. A robot reporting a thousand times a second changes a bit or two each
    // time; an indicator already in its colour is not set again, which costs its palette's
    // resolution and passing down even when nothing changes.
    int Capteurs_Affiches = 0xF0;
    bool Choc_Affiche = true;
    QPalette Fond_Vert, Fond_Rouge;
};
