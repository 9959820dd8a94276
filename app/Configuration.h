// The port configuration window: choose the port and its line settings, keep them, go on.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

// The click handlers are public because the start-up code also calls some of them directly,
// without a click.
class Configuration : public QWidget {
    Q_OBJECT
public:
    explicit Configuration(QWidget* parent = nullptr);
    static Configuration* Instance(bool creer = true);

    void A_Propos_De_Click();
    void Analyse_Bas_Niveau_Click();
    void Affiche_Parametres();
    static QString TexteAPropos();

    void Sauver_Parametres_Click();
    void Parametres_Defaut_Click();
    void Quitter_Click();

    // The constructor's layout table fills these pointers; the controls belong to the window or to
    // its frames and must not be deleted separately.
    QLabel* Label1;
    QGroupBox *Frame1, *Frame2, *Frame3;
    QLabel *Label2, *Label3, *Label4, *Label5, *Label10;
    QComboBox *Combo1, *Combo2, *Combo3, *Combo4, *Combo5;
    QRadioButton *Option1, *Option2, *Option3, *Option4;
    QLabel *Label6, *Label7;
    QPushButton* Analyse_Bas_Niveau;
    QPushButton* A_Propos_De;
    QLabel *Label8, *Label9;
    QLineEdit *Text1, *Text2;
    QPushButton *Sauver_Parametres, *Parametres_Defaut, *Quitter;

    // Set to true just before code calls close(), otherwise closeEvent closes the main window as
    // well.
    bool FermetureParProgramme = false;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Overwrites the shared port record with what the controls show.
    void Lit_Parametres();
};
