// The robot's sensors over the last minute, for a strip chart: each sensor report (its byte, one
// row per bit) and, on the simulated robot, its beacons as its world sets them, with the moments
// the program stopped or came to a breakpoint marked. Kept as changes, with their time in
// milliseconds; what is older than the minute goes. Writes the same as CSV.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>

class HistoriqueCapteurs : public QObject {
    Q_OBJECT
public:
    explicit HistoriqueCapteurs(QObject* parent = nullptr);

    static constexpr qint64 Duree_ms = 60000; // what a chart shows
    static constexpr int Bits_Rapport = 8;
    static constexpr int Balises = 4;

    struct Etat {
        qint64 temps = 0;   // ms since the history began
        int octet = -1;     // the report's byte, -1 before the first
        int balises = -1;   // BA1 to BA4 in bits 0 to 3, -1 when the world is not known
        QString marque;     // "arrêt", "point d'arrêt ligne 4", or empty
    };

    // A report came: its byte. Only a change is kept.
    void noterRapport(int octet);
    // The simulated world's beacons (bit i set while BA(i+1) sees the robot).
    void noterBalises(int balises);
    // A moment to mark: the program stopped, came to a breakpoint.
    void marquer(const QString& texte);
    void effacer();

    // The changes of the last minute, oldest first; the state just before the first stands first
    // (at the minute's start), so a chart draws the minute whole.
    QList<Etat> etats() const;
    bool balisesConnues() const { return Balises_Connues; }
    // Whether the minute holds a change: a chart of it still moves.
    bool changementRecent() const { return !Etats.empty() && Etats.back().temps >= maintenant() - Duree_ms; }
    qint64 maintenant() const; // ms since the history began
    // Increases with every change, for a view that redraws only when it must.
    quint64 revision() const { return Revision; }

    // "temps (ms),bit 0,...,bit 7[,BA1,...,BA4],marque", then a row per change of the minute.
    QString csv() const;
    // Writes it to a file; false with the reason, in French.
    bool exporter(const QString& chemin, QString* erreur) const;

    // A clock for the tests: ms from any origin.
    void definirHorloge(std::function<qint64()> horloge) { Horloge = std::move(horloge); }

signals:
    void change();

private:
    void ajouter(Etat e);
    void oublier();

    QElapsedTimer Depart;
    std::function<qint64()> Horloge;
    std::deque<Etat> Etats;
    Etat Dernier; // the state now, kept when what is older than the minute goes
    Etat Avant;   // the state before the oldest change kept
    bool Balises_Connues = false;
    quint64 Revision = 0;
};
