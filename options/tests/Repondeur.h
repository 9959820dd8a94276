// A robot that says only what the test tells it to: the simulated robot is made mute, and each
// line it receives gets the next answer of a list; once the list is used up, nothing comes.
#pragma once

#include "app/tests/Banc.h"

#include <QByteArrayList>
#include <QTimer>

class Repondeur {
public:
    Repondeur(Banc& b, QByteArrayList reponses) : Le_Banc(b), Reponses(std::move(reponses)) {
        RobotSimule::Fautes f;
        f.muet = true;
        b.robot.definirFautes(f);
        Base = int(b.robot.lignesRecues().size());
        // The program sends its next line only once the answer to the last one came, so an
        // answer sent from here always meets the line it belongs to.
        Minuterie.setInterval(1);
        QObject::connect(&Minuterie, &QTimer::timeout, [this] {
            const int recues = int(Le_Banc.robot.lignesRecues().size()) - Base;
            while (Repondues < recues && Repondues < Reponses.size())
                Le_Banc.robot.envoyer(Reponses[Repondues++]);
        });
        Minuterie.start();
    }

private:
    Banc& Le_Banc;
    QByteArrayList Reponses;
    int Base = 0;
    int Repondues = 0;
    QTimer Minuterie;
};
