// The device options window: the robot's two option bytes and two start pointers.
#pragma once

#include <QWidget>

class Frm_PicOptions : public QWidget {
    Q_OBJECT
public:
    static Frm_PicOptions* Instance(bool creer = true);
    static void Afficher(); // loads it (reading the robot) when needed, then shows it

private:
    Frm_PicOptions();
};
