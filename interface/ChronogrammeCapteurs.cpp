/*
 * Draws the states held by a HistoriqueCapteurs as rows of bars that move left with time, and
 * saves them on request. The history's signal, a new history and showing the widget all lead to
 * change(), which repaints and starts the Defilement timer if needed; the timer stops itself, and
 * hideEvent stops it too. rangs() sets the number and order of rows, so the bit arithmetic in
 * paintEvent must follow it. The history is held in a QPointer and may be null or vanish.
 */
#include "interface/ChronogrammeCapteurs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>

using namespace Qt::Literals::StringLiterals;

namespace {

// The report's bits, from the top: the radars and whiskers, then the body (1 while it is free).
const QStringList Noms_Bits{u"RG"_s, u"RD"_s, u"CG"_s, u"CD"_s, u"PC"_s, QString(), QString(), QString()};
constexpr int Hauteur_Rang = 9;
constexpr int Marge_Gauche = 62;
constexpr int Haut_Titre = 20; // the button's row

} // namespace

ChronogrammeCapteurs::ChronogrammeCapteurs(HistoriqueCapteurs* historique, QWidget* parent) : QWidget(parent) {
    setObjectName(u"chronogramme"_s);
    exporter = new QPushButton(u"Exporter"_s, this);
    exporter->setObjectName(u"exporter"_s);
    exporter->setToolTip(u"Écrit la dernière minute en CSV : temps en ms, une colonne par bit"_s);
    exporter->move(Marge_Gauche, 1);
    exporter->adjustSize();
    // Comes after adjustSize(), which gives the width the caption needs; 20 - 2 = 18 pixels then
    // leave one free above and below in the button's row.
    exporter->setFixedHeight(Haut_Titre - 2);
    connect(exporter, &QPushButton::clicked, this, &ChronogrammeCapteurs::exporterClic);
    Defilement.setInterval(Intervalle_ms);
    connect(&Defilement, &QTimer::timeout, this, [this] {
        update();
        // Once the minute holds no change, the chart stands still.
        if (!Historique || !Historique->changementRecent()) Defilement.stop();
    });
    definirHistorique(historique);
}

void ChronogrammeCapteurs::definirHistorique(HistoriqueCapteurs* historique) {
    // Drops the old history's signals first, so giving the same history twice does not connect it
    // twice.
    if (Historique) disconnect(Historique, nullptr, this, nullptr);
    Historique = historique;
    if (Historique) connect(Historique, &HistoriqueCapteurs::change, this, &ChronogrammeCapteurs::change);
    const int rangs = HistoriqueCapteurs::Bits_Rapport + HistoriqueCapteurs::Balises;
    // Room for the beacon rows is reserved even while rangs() leaves them out, so the height need
    // not change when they appear: 12 rows would take 20 + 12 * 9 + 4 = 132 pixels.
    setMinimumHeight(Haut_Titre + rangs * Hauteur_Rang + 4);
    change();
}

QStringList ChronogrammeCapteurs::rangs() const {
    QStringList l;
    // Goes from the highest bit down while Noms_Bits is read from its start: with 8 bits, bit 7
    // takes name 0 (RG) and bit 3 name 4 (PC).
    for (int b = HistoriqueCapteurs::Bits_Rapport - 1; b >= 0; --b)
        l << (u"bit %1 "_s.arg(b) + Noms_Bits[HistoriqueCapteurs::Bits_Rapport - 1 - b]).trimmed();
    if (Historique && Historique->balisesConnues())
        for (int b = 0; b < HistoriqueCapteurs::Balises; ++b)
            l << u"BA%1"_s.arg(b + 1);
    return l;
}

void ChronogrammeCapteurs::change() {
    if (isVisible() && !Defilement.isActive() && Historique && Historique->changementRecent()) Defilement.start();
    update();
}

void ChronogrammeCapteurs::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Changes that came while the widget was hidden did not start the timer, so the test is made
    // again here.
    change();
}

void ChronogrammeCapteurs::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    Defilement.stop();
}

QRect ChronogrammeCapteurs::zoneTrace() const {
    return QRect(Marge_Gauche, Haut_Titre, width() - Marge_Gauche - 4, int(rangs().size()) * Hauteur_Rang);
}

void ChronogrammeCapteurs::paintEvent(QPaintEvent*) {
    ++Images;
    QPainter p(this);
    const QRect z = zoneTrace();
    p.fillRect(z, Qt::white);
    p.setPen(QColor(160, 160, 160));
    // With a one-pixel pen drawRect reaches one pixel past the given size; the smaller rectangle
    // keeps the frame inside z.
    p.drawRect(z.adjusted(0, 0, -1, -1));
    QFont f = font();
    f.setPixelSize(Hauteur_Rang);
    p.setFont(f);
    const QStringList noms = rangs();
    for (int r = 0; r < noms.size(); ++r) {
        p.setPen(Qt::black);
        p.drawText(QRect(2, z.top() + r * Hauteur_Rang, Marge_Gauche - 6, Hauteur_Rang), Qt::AlignRight | Qt::AlignVCenter,
                   noms[r]);
        if (r > 0) {
            p.setPen(QColor(230, 230, 230));
            p.drawLine(z.left(), z.top() + r * Hauteur_Rang, z.right(), z.top() + r * Hauteur_Rang);
        }
    }
    // The seconds, every ten.
    p.setPen(QColor(120, 120, 120));
    p.drawText(QRect(z.right() - 200, 4, 200, Haut_Titre - 8), Qt::AlignRight | Qt::AlignVCenter,
               u"dernière minute (s)  −60 … 0"_s);
    if (!Historique) return;
    const qint64 maintenant = Historique->maintenant();
    const qint64 debut = maintenant - HistoriqueCapteurs::Duree_ms;
    // Turns a time into a column. Times before debut are held at the left edge, so a state that
    // began earlier still fills its part of the minute; a time halfway through a 400-pixel zone
    // lands at z.left() + 200.
    const auto x = [&](qint64 t) {
        return z.left() + int(double(std::max(t, debut) - debut) * z.width() / double(HistoriqueCapteurs::Duree_ms));
    };
    for (int s = 10; s < 60; s += 10) {
        const int xs = x(debut + s * 1000);
        p.setPen(QColor(235, 235, 235));
        p.drawLine(xs, z.top(), xs, z.bottom());
    }
    const QList<HistoriqueCapteurs::Etat> etats = Historique->etats();
    const int bits = HistoriqueCapteurs::Bits_Rapport;
    for (qsizetype k = 0; k < etats.size(); ++k) {
        const HistoriqueCapteurs::Etat& e = etats[k];
        const int x0 = x(e.temps);
        // A state lasts until the next one begins, and the last one runs to the right edge, which
        // stands for now.
        const int x1 = k + 1 < etats.size() ? x(etats[k + 1].temps) : z.right();
        for (int r = 0; r < noms.size(); ++r) {
            const bool balise = r >= bits;
            const int valeur = balise ? e.balises : e.octet;
            // A negative value has no bits to show; shifting it would make its sign bits look like
            // set ones.
            if (valeur < 0) continue;
            // Matches the order of rangs(): with 8 report bits, row 0 reads bit 7, row 7 bit 0,
            // and row 8 is bit 0 of the beacons.
            const int bit = balise ? r - bits : bits - 1 - r;
            if (!((valeur >> bit) & 1)) continue;
            // At least one pixel wide, so that a state too short for the scale still shows.
            p.fillRect(QRect(x0, z.top() + r * Hauteur_Rang + 2, std::max(x1 - x0, 1), Hauteur_Rang - 4),
                       balise ? QColor(0, 170, 170) : QColor(0, 150, 0));
        }
    }
    // The stops, over everything.
    p.setPen(QPen(QColor(220, 0, 0), 1, Qt::DashLine));
    for (const HistoriqueCapteurs::Etat& e : etats)
        if (!e.marque.isEmpty()) {
            const int xm = x(e.temps);
            p.drawLine(xm, z.top(), xm, z.bottom());
        }
}

bool ChronogrammeCapteurs::exporterVers(const QString& chemin) {
    QString erreur;
    if (!Historique || Historique->exporter(chemin, &erreur)) return true;
    QMessageBox::warning(this, u"Exporter les capteurs"_s, erreur);
    return false;
}

void ChronogrammeCapteurs::exporterClic() {
    const QString chemin = QFileDialog::getSaveFileName(this, u"Exporter les capteurs"_s, u"capteurs.csv"_s,
                                                        u"CSV (*.csv);;Tous les fichiers (*)"_s);
    // The path is empty when the dialog is cancelled.
    if (!chemin.isEmpty()) exporterVers(chemin);
}
