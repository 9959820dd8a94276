// Wakes the event loop at an exact moment, so that a wait's timer, due by then, fires in that
// same pass instead of up to a millisecond later.
//
// Qt rounds every timer wait up to a whole millisecond and works it out again each time the loop
// wakes for anything else (a byte from the robot, a repaint): the last wake before the timer's
// time lands anywhere within a millisecond, and the wait ended on average half a millisecond
// late, almost a whole one while the robot talked, with either event dispatcher. A timerfd armed
// for the same moment is read by the loop's poll like any descriptor, and the kernel keeps its
// time to the microsecond.
#pragma once

#include <QObject>

#include <chrono>
#include <optional>

class QSocketNotifier;
class QTimer;

class ReveilExact : public QObject {
    Q_OBJECT
public:
    explicit ReveilExact(QObject* parent = nullptr);
    ~ReveilExact() override;

    // Starts the timer for ms milliseconds and has the loop wake at that moment (a later call
    // moves it). Armed right after the timer is started, its moment is never before the timer's.
    void demarrer(QTimer& minuterie, int ms);
    // How long until the loop is woken: zero when nothing is armed (or the moment has passed),
    // nothing where the system gives no exact wake-up and the waits keep Qt's own precision.
    std::optional<std::chrono::nanoseconds> reste() const;

private:
    void armer(int ms);
    void reveille();

    int Descripteur = -1;
    QSocketNotifier* Notificateur = nullptr;
};
