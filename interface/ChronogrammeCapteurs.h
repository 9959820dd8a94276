// The robot's sensors over the last minute as a strip chart, one row per bit of its sensor
// report (and, for the simulated robot, one per beacon), high while the bit is set, the moments
// the program stopped or came to a breakpoint marked by a red line; "Exporter" writes the same as
// CSV. It redraws a few times a second while the minute holds a change, and not at all otherwise.
#pragma once

#include "session/HistoriqueCapteurs.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

class ChronogrammeCapteurs : public QWidget {
    Q_OBJECT
public:
    explicit ChronogrammeCapteurs(HistoriqueCapteurs* historique, QWidget* parent = nullptr);

    void definirHistorique(HistoriqueCapteurs* historique);
    // Writes the CSV there; false, with the reason said in a box, on failure.
    bool exporterVers(const QString& chemin);
    // The rows drawn, top to bottom ("bit 7 RG", ..., "BA4").
    QStringList rangs() const;
    int imagesPeintes() const { return Images; }
    bool anime() const { return Defilement.isActive(); }

    QPushButton* exporter;
    static constexpr int Intervalle_ms = 250;

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void change();
    void exporterClic();
    QRect zoneTrace() const;

    QPointer<HistoriqueCapteurs> Historique;
    QTimer Defilement;
    int Images = 0;
};
