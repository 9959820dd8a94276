// Ends a wait's timer at its exact moment, never before it, instead of up to a millisecond or
// more later.
//
// Qt rounds every timer wait up to a whole millisecond. On Linux it works the timer out again each
// time the loop wakes for anything else (a byte from the robot, a repaint): the last wake before
// the timer's time lands anywhere within a millisecond, and the wait ended on average half a
// millisecond late, almost a whole one while the robot talked, with either event dispatcher. A
// timerfd armed for the same moment is read by the loop's poll like any descriptor, the kernel
// keeps its time to the microsecond, and the timer, due by then, fires in that same pass. On
// Windows a precise Qt timer is a multimedia timer of millisecond resolution that ends on its
// own tick: there a high-resolution waitable timer armed for the moment ends the wait itself
// (a plain waitable timer where Windows has no high-resolution one), and the Qt timer, started a
// little longer, stays as a backstop.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class ReveilExact : public QObject {
    Q_OBJECT
public:
    explicit ReveilExact(QObject* parent = nullptr);
    ~ReveilExact() override;

    // Starts the timer for ms milliseconds, and has it end at that moment (a later call moves
    // it). Armed right after the timer is started, its moment is never before the timer's. The
    // timer's own handler ends the wait, as without this.
    void demarrer(QTimer& minuterie, int ms);

    // The time left before the armed moment, as the system holds it; nothing when no moment is
    // armed, or when this system gives no exact wake-up (the waits keep Qt's own precision).
    std::optional<std::chrono::nanoseconds> resteArme() const;
    // Whether the system gave the exact wake-up.
    bool exact() const;

private:
    void armer(int ms);
    void reveille();

    struct Systeme;
    std::unique_ptr<Systeme> Le_Systeme;
};
