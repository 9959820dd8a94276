#include "interface/ChronogrammeCapteurs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>

#include <vector>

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
    if (Historique) disconnect(Historique, nullptr, this, nullptr);
    Historique = historique;
    if (Historique) connect(Historique, &HistoriqueCapteurs::change, this, &ChronogrammeCapteurs::change);
    const int rangs = HistoriqueCapteurs::Bits_Rapport + HistoriqueCapteurs::Balises;
    setMinimumHeight(Haut_Titre + rangs * Hauteur_Rang + 4);
    change();
}

QStringList ChronogrammeCapteurs::rangs() const {
    QStringList l;
    for (int b = HistoriqueCapteurs::Bits_Rapport - 1; b >= 0; --b)
        l << (u"bit %1 "_s.arg(b) + Noms_Bits[HistoriqueCapteurs::Bits_Rapport - 1 - b]).trimmed();
    if (Historique && Historique->balisesConnues())
        for (int b = 0; b < HistoriqueCapteurs::Balises; ++b)
            l << u"BA%1"_s.arg(b + 1);
    return l;
}

void ChronogrammeCapteurs::change() {
    if (isVisible() && !gele() && !Defilement.isActive() && Historique && Historique->changementRecent())
        Defilement.start();
    update();
}

void ChronogrammeCapteurs::geler(bool gele) {
    if (gele == this->gele()) return;
    Gele = gele && Historique ? Historique->maintenant() : -1;
    if (gele) Defilement.stop();
    change();
}

void ChronogrammeCapteurs::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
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
    const qint64 maintenant = gele() ? Gele : Historique->maintenant();
    const qint64 debut = maintenant - HistoriqueCapteurs::Duree_ms;
    const auto x = [&](qint64 t) {
        return z.left() + int(double(std::max(t, debut) - debut) * z.width() / double(HistoriqueCapteurs::Duree_ms));
    };
    for (int s = 10; s < 60; s += 10) {
        const int xs = x(debut + s * 1000);
        p.setPen(QColor(235, 235, 235));
        p.drawLine(xs, z.top(), xs, z.bottom());
    }
    // Each row drawn pixel by pixel: a pixel is lit when its bit was set at any moment within it,
    // however many reports fell there (a robot that reports a thousand times a second).
    const int bits = HistoriqueCapteurs::Bits_Rapport;
    const int largeur = std::max(z.width(), 1);
    const int nombre = int(noms.size());
    std::vector<quint8> allume(size_t(largeur) * size_t(nombre), 0);
    QList<int> marques;
    bool precedent = false;
    HistoriqueCapteurs::Etat avant;
    const auto peindre = [&](const HistoriqueCapteurs::Etat& e, int x0, int x1) {
        for (int r = 0; r < nombre; ++r) {
            const bool balise = r >= bits;
            const int valeur = balise ? e.balises : e.octet;
            if (valeur < 0 || !((valeur >> (balise ? r - bits : bits - 1 - r)) & 1)) continue;
            for (int px = std::max(x0, 0); px <= std::min(x1, largeur - 1); ++px)
                allume[size_t(r) * size_t(largeur) + size_t(px)] = 1;
        }
    };
    Historique->parcourir([&](const HistoriqueCapteurs::Etat& e) {
        const int xe = x(e.temps) - z.left();
        if (precedent) peindre(avant, x(avant.temps) - z.left(), std::max(xe - 1, x(avant.temps) - z.left()));
        if (!e.marque.isEmpty()) marques << xe + z.left();
        avant = e;
        precedent = true;
    }, maintenant);
    if (precedent) peindre(avant, x(avant.temps) - z.left(), largeur - 1);
    for (int r = 0; r < nombre; ++r) {
        const QColor couleur = r >= bits ? QColor(0, 170, 170) : QColor(0, 150, 0);
        const quint8* ligne = &allume[size_t(r) * size_t(largeur)];
        for (int px = 0; px < largeur;) {
            if (!ligne[px]) {
                ++px;
                continue;
            }
            int fin = px;
            while (fin < largeur && ligne[fin])
                ++fin;
            p.fillRect(QRect(z.left() + px, z.top() + r * Hauteur_Rang + 2, fin - px, Hauteur_Rang - 4), couleur);
            px = fin;
        }
    }
    // The stops, over everything.
    p.setPen(QPen(QColor(220, 0, 0), 1, Qt::DashLine));
    for (const int xm : std::as_const(marques))
        p.drawLine(xm, z.top(), xm, z.bottom());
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
    if (!chemin.isEmpty()) exporterVers(chemin);
}
