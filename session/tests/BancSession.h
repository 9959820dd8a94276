// A session talking to the simulated robot in the same process: no pseudo-terminal, no window.
// What the session says outward (messages, sounds, sensor indicators) is recorded for the test.
#pragma once

#include "session/Session.h"
#include "sim/LigneSimulee.h"

#include <QByteArrayList>
#include <QList>
#include <QTimer>
#include <QStringList>
#include <QTest>

class BancSession {
public:
    BancSession() {
        ligne = new LigneSimulee;
        session.definirLigne(ligne);
        ReglagesLiaison r;
        r.peripherique = QStringLiteral("robot simulé");
        session.definirReglages(r);
        QObject::connect(&session, &Session::message, [this](const QString& m, bool boite) {
            messages << m;
            if (boite) boites << m;
        });
        QObject::connect(&session, &Session::son, [this](const QString& s) { sons << s; });
        QObject::connect(&session, &Session::rapportCapteur, [this](int o) { rapports << o; });
        QObject::connect(&session, &Session::choc, [this](bool c) { chocs << c; });
        session.ouvrirPort();
    }

    LogiqueRobot& robot() { return ligne->robot(); }
    QList<QByteArray> lignes() const { return ligne->lignesRecues(); }
    // Waits (events flowing) until the robot has received n lines, or the ceiling passes.
    bool attendreLignes(int n, int ms = 10000) {
        return QTest::qWaitFor([&] { return ligne->lignesRecues().size() >= n; }, ms);
    }
    int compte(const QString& son) const { return int(sons.count(son)); }

    // From now on the robot says only what the test tells it to: it is made mute, and each line
    // it receives gets the next answer of the list; once the list is used up, nothing comes.
    void repondre(QByteArrayList reponses) {
        FautesRobot f;
        f.muet = true;
        robot().definirFautes(f);
        Reponses = std::move(reponses);
        Base = int(ligne->lignesRecues().size());
        Repondues = 0;
        Repondeur.setInterval(1);
        QObject::connect(&Repondeur, &QTimer::timeout, [this] {
            const int recues = int(ligne->lignesRecues().size()) - Base;
            while (Repondues < recues && Repondues < Reponses.size())
                ligne->envoyerDuRobot(Reponses[Repondues++]);
        });
        Repondeur.start();
    }

    Session session;
    LigneSimulee* ligne;
    QStringList messages;
    QStringList boites; // what the program shows in a box too
    QStringList sons;
    QList<int> rapports;
    QList<bool> chocs;

private:
    QByteArrayList Reponses;
    int Base = 0;
    int Repondues = 0;
    QTimer Repondeur;
};
