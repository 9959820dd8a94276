// The sensor-report step the receive tick runs at the end of every tick: the robot's "CAPTEUR"
// report found in the receive zone is shown once, with its sounds and its pause.
#pragma once

#include <QObject>
#include <QTimer>

class Session;

class EtapeCapteurs : public QObject {
    Q_OBJECT
public:
    explicit EtapeCapteurs(Session& session);

    // Looks for a report in the receive zone. A complete one is shown (the session's
    // rapportCapteur, then choc), and its word rewritten "Capteur" so it is handled once.
    void Etape();
    // A report waits in its 300 ms pause (its bit 8 was clear).
    bool enPause() const { return Pause.isActive(); }
    // The tick must keep running: a report stands whose byte has not all arrived (the bonk plays
    // on every tick until it has).
    bool aTravail() const { return Incomplet; }

    static constexpr int Pause_Choc_ms = 300;

private:
    void finPause();
    void reecrire();

    Session& S;
    // The pause of a cleared bit 8 is a timer of its own, not a wait: the display pauses, but
    // nothing else the program does is held back (a load's steps, a script's waits), and the
    // waits of others are not stretched by it.
    QTimer Pause;
    qsizetype Position = -1; // where the report in its pause was found, from 1
    // A zone searched in vain and not changed since holds no report: the tick has nothing to do.
    bool Vue = false;
    quint64 Revision_Vue = 0;
    // The zone's first Sans_Rapport characters hold no whole report word: the search takes up
    // there, the word's length less one before it. It is where the last search ended in vain, or
    // where the last report found begins, and goes back to where a replaced text starts to
    // differ (the report's own rewrite, the zone emptied).
    qsizetype Sans_Rapport = 0;
    bool Incomplet = false;
};
