// The device options window: the robot's two option bytes and two start pointers, kept in the
// first six bytes of its EEPROM, read when the window is loaded and written back by "Envoie".
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>

class Session;

class Frm_PicOptions : public QWidget {
    Q_OBJECT
public:
    explicit Frm_PicOptions(Session& session);
    ~Frm_PicOptions() override;
    // The one window. Creating it here loads it (reading the robot) while it is still hidden;
    // null when it does not exist and creer is false, or when it was closed during its load.
    static Frm_PicOptions* Instance(bool creer = true);
    // Shows the window. When it is not loaded yet it is shown first and then read from the
    // robot, so the user sees the boxes and fields fill; a loaded window is shown as it is.
    static void Afficher();

    // "Envoie": writes the six bytes, then hides the window and unticks "Pic Options".
    void Command1_Click();

    // Controls, named as the rest of the program knows them.
    std::array<QCheckBox*, 8> Check1;
    std::array<QCheckBox*, 8> Check2;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Text1; // "Ptr Prog"
    QLineEdit* Text2; // "Ptr Data"
    QPushButton* Command1;

signals:
    // "Pic Options" on the main window must be unticked: the window was closed by its frame, or
    // hidden once "Envoie" was done.
    void caseADecocher();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    static Frm_PicOptions* charger(bool montrer);
    void construire();
    // Reads the robot. False when the robot's pointer was not free: the window then closes.
    bool Form_Load();

    Session& S;
    // A load or a write of this window is running: a second one would interleave its lines
    // with the first in the one send zone, so "Envoie" waits for the first to finish.
    bool Occupe = false;
    // Closed by its frame: a wait still running in it must not send anything more.
    bool Decharge = false;
};
