// The main window: the terminal where the user talks to the robot, and the home of the port,
// the send and receive zones, the compiler's and loader's buttons and the automaton panel.
#pragma once

#include "compiler/Compilateur.h"
#include "interface/ZoneTexte.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <array>

class Liaison;
class Journal;
class Automate;
class Chargeur;

// A label that answers a click, as "Adresse" does.
class LabelCliquable : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class frm_Analyse_Bas_Niveau : public QMainWindow {
    Q_OBJECT
public:
    explicit frm_Analyse_Bas_Niveau(QWidget* parent = nullptr);
    ~frm_Analyse_Bas_Niveau() override;
    static frm_Analyse_Bas_Niveau* Instance(); // the one main window (null before start-up)

    // What the side views hold before anything is written to them: not code, not a backup.
    inline static const QString Texte_Initial_Code = QStringLiteral("CODE WIN\r\n");
    inline static const QString Texte_Initial_Sauvegarde = QStringLiteral("BACKUP WIN\r\n");

    // Port and receive path
    void Initialisation_Affichage_Page();
    void Ferme_Port();
    void Timer1_Timer(); // the receive tick

    // Sending and waiting
    void Command2_Click();
    int GetAck();
    // A confirmed command: the line into the send zone, the receive zone emptied, the send, then
    // GetAck's result. The window may be gone when it returns: callers check their own pointers.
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

    // One place the user reads what went wrong with the link: the status line, and a box that
    // never blocks for the events that need the user's eye.
    void Signaler(const QString& message, bool boite = false);

    Liaison* MSComm1 = nullptr;
    Journal* LeJournal = nullptr;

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
    QTimer *Timer1, *Timer2, *Timer3;
    QLabel* Etat; // the status line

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
    qint16 Compteur_Ack = 0;
    bool Fin_Attente = false;
    qint16 Garde_Saisie = 0;
    Compilateur Compil; // the label table of the last compile, behind GetAdr
    EtiquettesAutomate AutoEtiquettes;
    Automate* automate = nullptr;
    Chargeur* chargeur = nullptr;
    bool FermetureParProgramme = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construire();
    void Text1_Change();
    void Text5_MouseUp();
    void ouvrirPort();
};
