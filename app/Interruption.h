// What stops a command-line load from outside: Ctrl+C, the terminal or the console closed, the
// user's session ending. The system tells it at any moment, on any thread; the load hears it
// through the event loop, between two lines to the robot, so that its summary can still say
// where it stopped.
#pragma once

#include <QObject>
#include <QString>

class Interruption : public QObject {
    Q_OBJECT
public:
    // Takes over Ctrl+C and the rest until destroyed: on Unix the signals SIGINT, SIGTERM and
    // SIGHUP; on Windows the console's control events.
    explicit Interruption(QObject* parent = nullptr);
    ~Interruption() override; // gives them back to the system

    enum class Cause {
        Aucune,
        Clavier,     // Ctrl+C (SIGINT), or Ctrl+Pause on Windows
        Raccrochage, // the terminal or the console closed (SIGHUP)
        Fin,         // asked to end: SIGTERM, or the Windows session logging off or shutting down
    };
    // The first cause heard; Aucune while none was.
    Cause cause() const { return Premiere; }
    // The exit status a program stopped so ends with, as a shell counts it on Unix: 128 + the
    // signal's number (130, 129, 143), the same on Windows.
    static int statut(Cause c);
    // The cause as the summary names it: "SIGINT", "SIGHUP", "SIGTERM"; on Windows "Ctrl+C",
    // "la fermeture de la console", "la fin de la session Windows".
    static QString nom(Cause c);

signals:
    // In the event loop's thread, once per cause heard.
    void demandee(Interruption::Cause cause);

private:
    void entendre(Cause c);

    Cause Premiere = Cause::Aucune;
    struct Systeme;
    Systeme* Le_Systeme = nullptr;
};
