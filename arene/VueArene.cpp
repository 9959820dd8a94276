#include "arene/VueArene.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Marge = 12; // pixels around the walls, for the beacons' names
constexpr double Rayon_Balise_Px = 7;
constexpr double Prise_Balise_Px = 11; // a beacon is taken this close to its centre
// The radar beams reach this far from the centre: the body's edge plus their range.
constexpr double Portee_Dessin = Monde::Rayon_Robot + Monde::Portee_Radar;
constexpr double Demi_Roue = 22; // mm, half a wheel's length as drawn
constexpr double Largeur_Roue = 12;

const QColor Sol(246, 244, 236);
const QColor Quadrillage(228, 225, 214);
const QColor Quadrillage_Fort(208, 204, 190);
const QColor Mur(60, 60, 70);
const QColor Obstacle(176, 128, 86);
const QColor Bord_Obstacle(110, 72, 40);
const QColor Balise_Eteinte(0, 200, 200); // the Instant Commander's "balise" is cyan
const QColor Actif(0, 200, 0);
const QColor Inactif(90, 90, 100);
const QColor Choc(255, 0, 0);
const QColor Corps(222, 226, 246);
const QColor Couleur_Trainee(30, 110, 230);

QPointF direction(double angle) {
    return {std::cos(angle), std::sin(angle)};
}

} // namespace

VueArene::VueArene(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("VueArene"));
    setMouseTracking(true);
    // Everything is painted from the background picture: Qt need not clear what it repaints.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QPointF VueArene::versEcran(QPointF mm) const {
    return {Origine.x() + mm.x() * Echelle, Origine.y() - mm.y() * Echelle};
}

QPointF VueArene::versMonde(QPointF pixel) const {
    return {(pixel.x() - Origine.x()) / Echelle, (Origine.y() - pixel.y()) / Echelle};
}

void VueArene::calculerEchelle() {
    const double l = Courant.largeur, h = Courant.hauteur;
    Echelle = std::max(0.01, std::min((width() - 2 * Marge) / l, (height() - 2 * Marge) / h));
    Origine = QPointF((width() - l * Echelle) / 2, (height() + h * Echelle) / 2);
}

void VueArene::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    calculerEchelle();
    calculerTrainee();
    rebatirFond();
}

void VueArene::rebatirFond() {
    const qreal ratio = devicePixelRatioF();
    FondFixe = QPixmap(size() * ratio);
    FondFixe.setDevicePixelRatio(ratio);
    FondFixe.fill(palette().color(QPalette::Window));
    QPainter p(&FondFixe);
    const QRectF arene(versEcran({0, Courant.hauteur}), versEcran({Courant.largeur, 0}));
    p.fillRect(arene, Sol);
    // A line every 100 mm, a stronger one every 500 mm: distances read at a glance.
    for (int x = 100; x < Courant.largeur; x += 100) {
        p.setPen(QPen(x % 500 ? Quadrillage : Quadrillage_Fort, 0));
        p.drawLine(versEcran({double(x), 0}), versEcran({double(x), Courant.hauteur}));
    }
    for (int y = 100; y < Courant.hauteur; y += 100) {
        p.setPen(QPen(y % 500 ? Quadrillage : Quadrillage_Fort, 0));
        p.drawLine(versEcran({0, double(y)}), versEcran({Courant.largeur, double(y)}));
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Bord_Obstacle, 1));
    p.setBrush(Obstacle);
    for (const QRectF& o : Courant.obstacles)
        p.drawRect(QRectF(versEcran(o.topLeft()), versEcran(o.bottomRight())).normalized());
    p.setPen(QPen(Mur, 3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(arene.adjusted(-1.5, -1.5, 1.5, 1.5));
    // The beacons' names, on the side of each beacon that looks into the arena. Written here,
    // once: shaping text on every frame cost more than the rest of the frame.
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    const QPointF m = versEcran({Courant.largeur / 2, Courant.hauteur / 2});
    for (int b = 0; b < Monde::Nombre_Balises; ++b) {
        const QPointF c = versEcran(Courant.balises[size_t(b)]);
        const double dx = c.x() <= m.x() ? 10 : -36, dy = c.y() <= m.y() ? 20 : -10;
        p.drawText(c + QPointF(dx, dy), QStringLiteral("BA%1").arg(b + 1));
    }
    p.end();
    redessinerTrainee();
}

// The trail only grows between two cuts of its oldest points: each frame draws its new points
// onto the background, and a frame costs the same whatever the trail's length.
void VueArene::redessinerTrainee() {
    Fond = FondFixe.copy();
    PointsDessines = 0;
    prolongerTrainee();
}

void VueArene::prolongerTrainee() {
    if (Trainee.size() < 2 || PointsDessines >= Trainee.size()) {
        PointsDessines = Trainee.size();
        return;
    }
    QPainter p(&Fond);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen of one pixel keeps the trail on Qt's fast line drawing.
    QPen trace(Couleur_Trainee, 1);
    trace.setCosmetic(true);
    p.setPen(trace);
    const qsizetype depuis = std::max<qsizetype>(PointsDessines - 1, 0);
    p.drawPolyline(Trainee.constData() + depuis, int(Trainee.size() - depuis));
    PointsDessines = Trainee.size();
}

void VueArene::calculerTrainee(qsizetype depuis) {
    Trainee.resize(Courant.trainee.size());
    for (qsizetype i = depuis; i < Courant.trainee.size(); ++i)
        Trainee[i] = versEcran(Courant.trainee[i]);
}

bool VueArene::baliseVue(const RobotArene::Instantane& i, int b) const {
    return (i.capteursMonde >> (Monde::BA1 + b)) & 1;
}

QRect VueArene::zoneRobot(const Pose& p) const {
    const QPointF c = versEcran({p.x, p.y});
    const double r = Portee_Dessin * Echelle + 3;
    return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).toAlignedRect();
}

QRect VueArene::zoneBalise(int i) const {
    const QPointF c = versEcran(Courant.balises[size_t(i)]);
    // The circle and the name written beside it.
    return QRectF(c.x() - 40, c.y() - 22, 80, 44).toAlignedRect();
}

QRect VueArene::zoneTrainee() const {
    return Trainee.boundingRect().toAlignedRect().adjusted(-2, -2, 2, 2);
}

void VueArene::montrer(const RobotArene::Instantane& n) {
    const RobotArene::Instantane ancien = std::exchange(Courant, n);
    const bool premier = !Montre;
    Montre = true;
    const bool disposition = premier || n.largeur != ancien.largeur || n.hauteur != ancien.hauteur ||
                             n.obstacles != ancien.obstacles || n.balises != ancien.balises;
    if (disposition) {
        calculerEchelle();
        calculerTrainee();
        rebatirFond();
        update();
        return;
    }
    QRegion r;
    const bool robotBouge =
        n.pose.x != ancien.pose.x || n.pose.y != ancien.pose.y || n.pose.cap != ancien.pose.cap;
    if (robotBouge || n.capteursMonde != ancien.capteursMonde || n.roueGauche != ancien.roueGauche ||
        n.roueDroite != ancien.roueDroite)
        r += zoneRobot(ancien.pose).united(zoneRobot(n.pose));
    for (int b = 0; b < Monde::Nombre_Balises; ++b)
        if (baliseVue(n, b) != baliseVue(ancien, b)) r += zoneBalise(b);
    // The trail grows where the robot is; it loses its oldest points (or all of them when the
    // robot is put down elsewhere) far from it.
    const bool raccourcie =
        !ancien.trainee.isEmpty() && (n.trainee.size() < ancien.trainee.size() || n.trainee.isEmpty() ||
                                      n.trainee.constFirst() != ancien.trainee.constFirst());
    if (raccourcie) r += zoneTrainee();
    // Same scale, same origin: the points already in pixels stay where they are.
    calculerTrainee(raccourcie ? 0 : std::min(Trainee.size(), n.trainee.size()));
    // New points lie where the robot was or is, which is repainted already.
    if (raccourcie)
        redessinerTrainee();
    else
        prolongerTrainee();
    if (!r.isEmpty()) update(r);
}

void VueArene::dessinerRobot(QPainter& p) const {
    const Pose& pose = Courant.pose;
    const QPointF c(pose.x, pose.y);
    auto en = [this](QPointF mm) { return versEcran(mm); };
    auto actif = [this](Monde::Capteur s) { return (Courant.capteursMonde >> s) & 1; };

    // Radar beams: from the body's edge out to their range, green while they see something.
    for (const auto& [capteur, signe] : {std::pair{Monde::RD, -1.0}, std::pair{Monde::RG, 1.0}}) {
        const QPointF d = direction(pose.cap + signe * Monde::Angle_Radar);
        QPen stylo(actif(capteur) ? Actif : Inactif, actif(capteur) ? 2 : 1, Qt::DashLine);
        p.setPen(stylo);
        p.drawLine(en(c + d * Monde::Rayon_Robot), en(c + d * Portee_Dessin));
    }
    const QPointF avant = direction(pose.cap);
    const QPointF gauche = direction(pose.cap + std::numbers::pi / 2);
    // The body: red outline while it touches something (the contact sensor PC).
    const double r = Monde::Rayon_Robot * Echelle;
    p.setBrush(QColor(Corps.red(), Corps.green(), Corps.blue(), 215));
    p.setPen(QPen(actif(Monde::PC) ? Choc : QColor(40, 40, 60), actif(Monde::PC) ? 3 : 1.5));
    p.drawEllipse(en(c), r, r);
    // Wheels, across the heading at half the track each side.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    for (double cote : {1.0, -1.0}) {
        const QPointF m = c + gauche * (cote * Monde::Voie / 2);
        const QPointF l = gauche * (Largeur_Roue / 2);
        const QPointF a = avant * Demi_Roue;
        p.drawPolygon(QPolygonF{en(m + a + l), en(m + a - l), en(m - a - l), en(m - a + l)});
    }
    // Heading: a triangle at the front.
    const QPointF pointe = c + avant * (Monde::Rayon_Robot * 0.85);
    const QPointF base = c + avant * (Monde::Rayon_Robot * 0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 60));
    p.drawPolygon(QPolygonF{en(pointe), en(base + gauche * 22), en(base - gauche * 22)});
    // Whiskers, from the body's edge to their tips.
    for (const auto& [capteur, signe] : {std::pair{Monde::CD, -1.0}, std::pair{Monde::CG, 1.0}}) {
        const QPointF d = direction(pose.cap + signe * Monde::Angle_Moustache);
        p.setPen(QPen(actif(capteur) ? Actif : Inactif, actif(capteur) ? 3 : 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(en(c + d * Monde::Rayon_Robot), en(c + d * Monde::Longueur_Moustache));
    }
}

void VueArene::paintEvent(QPaintEvent* e) {
    ++Images;
    QPainter p(this);
    for (const QRect& r : e->region())
        p.drawPixmap(r, Fond,
                     QRectF(QPointF(r.topLeft()) * Fond.devicePixelRatio(),
                            QSizeF(r.size()) * Fond.devicePixelRatio()));
    if (!Montre) return;
    p.setRenderHint(QPainter::Antialiasing);

    // Beacons, green while the robot sees one.
    p.setPen(QPen(QColor(20, 60, 60), 1));
    for (int b = 0; b < Monde::Nombre_Balises; ++b) {
        p.setBrush(baliseVue(Courant, b) ? Actif : Balise_Eteinte);
        p.drawEllipse(versEcran(Courant.balises[size_t(b)]), Rayon_Balise_Px, Rayon_Balise_Px);
    }
    dessinerRobot(p);
}

VueArene::Prise VueArene::chercher(QPointF pixel) const {
    const QPointF mm = versMonde(pixel);
    for (int b = 0; b < Monde::Nombre_Balises; ++b) {
        const QPointF d = versEcran(Courant.balises[size_t(b)]) - pixel;
        if (std::hypot(d.x(), d.y()) <= Prise_Balise_Px)
            return {Genre::Balise, b, mm - Courant.balises[size_t(b)]};
    }
    const QPointF c(Courant.pose.x, Courant.pose.y);
    if (std::hypot(mm.x() - c.x(), mm.y() - c.y()) <= Monde::Rayon_Robot) return {Genre::Robot, 0, mm - c};
    // The obstacle drawn last is on top.
    for (qsizetype i = Courant.obstacles.size() - 1; i >= 0; --i)
        if (Courant.obstacles[i].contains(mm))
            return {Genre::Obstacle, int(i), mm - Courant.obstacles[i].topLeft()};
    return {};
}

void VueArene::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !Montre) return QWidget::mousePressEvent(e);
    Tenue = chercher(e->position());
    if (Tenue.genre != Genre::Rien) setCursor(Qt::ClosedHandCursor);
}

void VueArene::mouseMoveEvent(QMouseEvent* e) {
    if (Tenue.genre == Genre::Rien) {
        setCursor(Montre && chercher(e->position()).genre != Genre::Rien ? Qt::OpenHandCursor
                                                                         : Qt::ArrowCursor);
        return;
    }
    const double l = Courant.largeur, h = Courant.hauteur;
    const QPointF ici = versMonde(e->position()) - Tenue.decalage;
    switch (Tenue.genre) {
    case Genre::Obstacle: {
        if (Tenue.indice >= Courant.obstacles.size()) break;
        // An obstacle stays inside the walls.
        QRectF o = Courant.obstacles[Tenue.indice];
        o.moveTopLeft({std::clamp(ici.x(), 0.0, std::max(0.0, l - o.width())),
                       std::clamp(ici.y(), 0.0, std::max(0.0, h - o.height()))});
        emit obstacleDeplace(Tenue.indice, o);
        break;
    }
    case Genre::Balise:
        emit baliseDeplacee(Tenue.indice, QPointF(std::clamp(ici.x(), 0.0, l), std::clamp(ici.y(), 0.0, h)));
        break;
    case Genre::Robot:
        emit robotPlace({ici.x(), ici.y(), Courant.pose.cap});
        break;
    case Genre::Rien:
        break;
    }
}

void VueArene::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    Tenue = {};
    setCursor(Montre && chercher(e->position()).genre != Genre::Rien ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

// The wheel over the robot turns it, counterclockwise when rolled away from the user.
void VueArene::wheelEvent(QWheelEvent* e) {
    if (!Montre || chercher(e->position()).genre != Genre::Robot) return QWidget::wheelEvent(e);
    const double crans = e->angleDelta().y() / 120.0;
    if (crans == 0) return;
    Pose p = Courant.pose;
    p.cap =
        std::remainder(p.cap + crans * Pas_Rotation_Degres * std::numbers::pi / 180, 2 * std::numbers::pi);
    emit robotPlace(p);
    e->accept();
}
