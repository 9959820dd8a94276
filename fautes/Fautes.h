// What the fault scenarios share: a probe that acts from inside the program's waits, the main
// thread's CPU time, a short code window to load, and counts of what the robot received.
#pragma once

#include "app/tests/Banc.h"

#include <QApplication>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <sys/resource.h>

namespace Fautes {

// Processes events as the program's own loop does, sleeping in the event dispatcher, until fini()
// or the time runs out (QTRY's loop sleeps 10 ms between its looks, which would hide the stalls
// a measurement looks for). The main window's receive tick wakes it every millisecond.
inline bool attendre(const std::function<bool()>& fini, int ms) {
    QDeadlineTimer fin(ms);
    while (!fini() && !fin.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return fini();
}

// CPU time used so far by the calling thread (user + system), in microseconds.
inline qint64 cpuFil() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

// The share of one core the calling thread used over the last interval of a stopwatch.
struct MesureCpu {
    qint64 cpuDebut = cpuFil();
    QElapsedTimer horloge;
    MesureCpu() { horloge.start(); }
    double part() const {
        const qint64 ecoule = horloge.nsecsElapsed() / 1000;
        return ecoule > 0 ? double(cpuFil() - cpuDebut) / double(ecoule) : 0.0;
    }
};

// A code window of n bytes as the compiler lays it out, and the bytes it stands for: 11, 12, ...
inline QString codeDe(int n) {
    QString t;
    for (int i = 0; i < n; ++i)
        t += QString::number(0x11 + i, 16).toUpper() + QLatin1Char(' ');
    return t + QStringLiteral("\r\n");
}
inline QByteArray octetsDe(int n) {
    QByteArray o;
    for (int i = 0; i < n; ++i)
        o += char(0x11 + i);
    return o;
}

// Seven slots big enough that a save takes a while (280 kB): a kill has room to land inside it.
inline std::array<QString, 7> programmesGros(char motif) {
    std::array<QString, 7> p;
    for (int i = 0; i < 7; ++i)
        p[i] = QString(40000, QLatin1Char(char(motif + i))) + QStringLiteral("\r\n");
    return p;
}

// How many lines the robot received that begin with the prefix.
inline int lignes(const Banc& b, const QByteArray& debut) {
    int n = 0;
    for (const QByteArray& l : b.robot.lignesRecues())
        if (l.startsWith(debut)) ++n;
    return n;
}

// The message boxes standing open now (the link's box is never modal).
inline int boitesOuvertes() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) ++n;
    return n;
}

} // namespace Fautes
