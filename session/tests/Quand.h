// Calls an action once, from inside whatever wait runs at that moment, as soon as a condition
// holds; the probe looks every millisecond. What the tests use to act in the middle of a
// sequence (a window closed, a robot that restarts, a second click).
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class Quand : public QObject {
public:
    Quand(std::function<bool()> condition, std::function<void()> action)
        : Condition(std::move(condition)), Action(std::move(action)) {
        Sonde.setInterval(1);
        Sonde.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Sonde, &QTimer::timeout, this, [this] {
            if (!Fait && Condition()) {
                Fait = true;
                Sonde.stop();
                Action();
            }
        });
        Sonde.start();
    }
    bool Fait = false;

private:
    std::function<bool()> Condition;
    std::function<void()> Action;
    QTimer Sonde;
};
