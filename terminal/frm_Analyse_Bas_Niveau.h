// The main window: the terminal where the user talks to the robot. It shows the session's zones
// and hosts the compiler's and loader's buttons and the automaton panel; the line, the zones'
// texts and the waits are the session's.
#pragma once

#include "compiler/ProgrammeCompile.h"
#include "interface/Interface.h"
#include "interface/ZoneTexte.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <array>
#include <optional>

class Session;
class Ligne;
class CadreAutomate;
class BoutonsChargement;
class MarquesEditeur;
class SuiviSource;

class frm_Analyse_Bas_Niveau : public QMainWindow {
    Q_OBJECT
public:
    explicit frm_Analyse_Bas_Niveau(Session& session, QWidget* parent = nullptr);
    ~frm_Analyse_Bas_Niveau() override;
    static frm_Analyse_Bas_Niveau* Instance(bool creer = true); // the one main window
    Session& session() { return S; }

    // Port and receive path
    void Initialisation_Affichage_Page();
    void Ferme_Port();

    // Sending and waiting (the session's)
    void Command2_Click();
    int GetAck();
    int EnvoyerConfirme(const QString& ligne);
    void sleep(int Temps);
    void Label13_Click(); // "Adresse": the address line

    // Terminal window
    void Command1_Click();
    void Check3_Click();
    void Check4_Click();
    void Check5_Click();
    void Command14_Click();
    void Command15_Click();
    void A_Propos_De_Click();
    void Command4_Click();
    void Command5_Click();

    // Compiler
    void Command11_Click();
    QString GetAdr(const QString& label) const;
    void GetLabs();
    // The program of the last compile, whose labels GetAdr answers for; null before the first.
    const ProgrammeCompile* programme() const { return Programme ? &*Programme : nullptr; }
    // That program while the code window still shows it; null once the user has edited the
    // window, or before the first compile.
    const ProgrammeCompile* programmeAffiche() const;
    // That program as "Load" puts it into the robot: counted from the start address shown now.
    std::optional<ProgrammeCompile> programmeCharge() const;

    // The status line, and a box that never blocks for what needs the user's eye.
    void Signaler(const QString& message, bool boite = false);

    Ligne* MSComm1 = nullptr; // the session's line

    // Controls, named as the rest of the program knows them.
    QLabel* Label1;
    QGroupBox* Frame3;
    ZoneTexte* Text5;
    QPushButton* Command1;
    QGroupBox* Frame1;
    ZoneTexte* Text2;
    QGroupBox* Frame4;
    QLabel* Label8;
    ZoneTexte* Text1;
    QCheckBox* Check2;
    QPushButton* Command15;
    QLabel* Label7;
    QCheckBox *Check3, *Check4, *Check5, *Check6, *Check7, *Check8;
    QPushButton* Command14;
    LabelCliquable* Label13;
    QLineEdit* Text7;
    QPushButton *Command11, *Command3, *Command13, *Command12;
    QCheckBox* Check1;
    QPushButton* A_Propos_De;
    QFrame *Line1, *Line2, *Line3;
    QPushButton* Command2;
    QPushButton* Command7;
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label9;
    QPushButton *Command4, *Command5;
    ZoneTexte* Text8;
    ZoneTexte* Text6;
    ZoneTexte* Text9;
    QTimer* Timer2;
    QLabel* Etat;   // the status line

    // The "Automate" frame
    QGroupBox* Frame2;
    ZoneTexte* Text3;
    std::array<QPushButton*, 7> Cmd_prog;
    std::array<QPushButton*, 7> Com_mem;
    std::array<QLabel*, 7> Lab_Voyant;
    QPushButton* Command10;
    QLabel* Label10;
    QPushButton* Command9;
    QPushButton* Command8;
    QLabel* Label12;
    QLabel* Label11;
    QLineEdit* Text4;
    QPushButton* Command6;

    // State
    qint16 Garde_Saisie = 0;
    CadreAutomate* automate = nullptr;
    BoutonsChargement* chargeur = nullptr;
    // What Text3 shows over its text (the compile's marks, the breakpoints, the statement under
    // way), and the program followed at its source.
    MarquesEditeur* marques = nullptr;
    SuiviSource* suivi = nullptr;
    // The keys of the program seen at its source.
    static constexpr Qt::Key Touche_Marque = Qt::Key_F8;      // Maj+F8: the previous one
    static constexpr Qt::Key Touche_Point_Arret = Qt::Key_F9;
    static constexpr Qt::Key Touche_Marche_Ligne = Qt::Key_F5; // "D" after "D", or stop
    static constexpr Qt::Key Touche_Pas = Qt::Key_F10;        // one statement through "D"
    static constexpr Qt::Key Touche_Pas_Instruction = Qt::Key_F11;
    void allerAuMarquage(bool suivant);
    void basculerPointArret();
    bool FermetureParProgramme = false;
    // Closed by its frame or with the configuration window (not only hidden), until shown again.
    bool Fermee = false;
    // How the loader and the session name this window when it closes under a sequence.
    inline static const QString Nom_Fenetre = QStringLiteral("principale");

    // The start address field's text, as the loader and the Instant Commander take it.
    QString adresseDepart() const { return Text7->text(); }
    // The options window went: "Pic Options" is cleared.
    void picOptionsFermee();

signals:
    // What the main window asks of the other windows, which their owner makes and wires.
    void retourConfiguration();
    void aProposDemande();
    void instantCommanderDemande();        // "Instant Commander": shown and in front
    void picOptionsDemande(bool visible); // "Pic Options" ticked or cleared
    void fermeture(); // closed by its frame or by the system, not by the program
    void quitter();   // "Quitter l'application"

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construire();
    QString ligneEtat(const QString& message) const;
    void montrerBoite(const QString& message, bool deLigne);
    void portOuvert(bool ouvert);
    void Text1_Change();
    void Text5_MouseUp();

    Session& S;
    std::optional<ProgrammeCompile> Programme; // the last compile, its label table behind GetAdr
    mutable quint64 Revision_Code = 0;         // Text6's revision when it last showed Programme
    void montrerEditeur();                      // the "Automate" frame, shown if it is hidden
    QPointer<QMessageBox> Boite; // the one box of Signaler, reused
    bool Boite_De_Ligne = false; // it tells of the line itself, not of a load or a file
    QStringList Attente_Boite;   // said for the box while the window was hidden
    bool Attente_De_Ligne = true;
};
