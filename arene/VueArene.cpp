#include "arene/VueArene.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int Marge = 12; // pixels around the walls, for the beacons' names
constexpr double Rayon_Balise_Px = 7;
constexpr double Prise_Balise_Px = 11; // a beacon is taken this close to its centre
constexpr double Demi_Roue = 22;       // mm, half a wheel's length as drawn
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
const QColor Bord_Corps(40, 40, 60);
const QColor Bord_Balise(20, 60, 60);
const QColor Couleur_Trainee(30, 110, 230);
const QColor Couleur_Fleche(30, 40, 110);

// The heading arrow in mm, forward along x and to the robot's left along y: a head from the
// front of the body to near its centre, a shaft back between the wheels.
constexpr double R = Monde::Rayon_Robot;
const std::array<QPointF, 7> Fleche{{{0.9 * R, 0},
                                     {0.1 * R, 0.45 * R},
                                     {0.1 * R, 0.14 * R},
                                     {-0.65 * R, 0.14 * R},
                                     {-0.65 * R, -0.14 * R},
                                     {0.1 * R, -0.14 * R},
                                     {0.1 * R, -0.45 * R}}};

QPointF direction(double angle) {
    return {std::cos(angle), std::sin(angle)};
}

// The pictures (background, body, beacons) are kept in the screen's own pixels and put on whole
// pixels of it, the painter counting in those pixels: on a scaled screen (150 %) Qt resamples a
// picture drawn through the scale, even one to one, where it only copies one drawn this way.
class EnPixels {
public:
    EnPixels(QPainter& p, qreal ratio) : P(p), Ratio(ratio) {
        P.save();
        P.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    }
    ~EnPixels() { P.restore(); }
    EnPixels(const EnPixels&) = delete;
    EnPixels& operator=(const EnPixels&) = delete;

    // A picture centred there (in the widget's coordinates).
    void poser(QPointF centre, const QPixmap& image) {
        const QPointF coin = centre * Ratio - QPointF(image.width(), image.height()) / 2;
        P.drawPixmap(QPointF(std::round(coin.x()), std::round(coin.y())), image);
    }
    // The part of a picture of the whole widget under that rectangle of the widget.
    void copier(const QRect& r, const QPixmap& image) {
        const QRect source = QRectF(QPointF(r.topLeft()) * Ratio, QSizeF(r.size()) * Ratio).toAlignedRect();
        P.drawPixmap(source.topLeft(), image, source);
    }

private:
    QPainter& P;
    qreal Ratio;
};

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
    Ratio = devicePixelRatioF();
    FondFixe = QPixmap(size() * Ratio);
    FondFixe.fill(palette().color(QPalette::Window));
    QPainter p(&FondFixe);
    p.scale(Ratio, Ratio);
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
    preparerImages();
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
    p.scale(Ratio, Ratio);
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

QRect VueArene::zoneRobot(const RobotArene::Instantane& i) const {
    const QPointF c = versEcran({i.pose.x, i.pose.y});
    // The body, its wheels and its whiskers stand within the whiskers' reach; pens add 2 px.
    const double r = std::max(Monde::Rayon_Robot, Monde::Longueur_Moustache) * Echelle + 3;
    QRectF zone(c.x() - r, c.y() - r, 2 * r, 2 * r);
    for (Monde::Capteur faisceau : {Monde::RD, Monde::RG})
        zone |= QRectF(c, versEcran(i.fins[size_t(faisceau)])).normalized().adjusted(-2, -2, 2, 2);
    return zone.toAlignedRect();
}

void VueArene::preparerImages() {
    auto image = [this](double rayon, double bord, const QColor& fond, const QPen& trait) {
        const double cote = 2 * (rayon + bord + 1);
        QPixmap pm(QSizeF(cote * Ratio, cote * Ratio).toSize());
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.scale(Ratio, Ratio);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(fond);
        p.setPen(trait);
        p.drawEllipse(QPointF(cote / 2, cote / 2), rayon, rayon);
        return pm;
    };
    const double r = Monde::Rayon_Robot * Echelle;
    const QColor corps(Corps.red(), Corps.green(), Corps.blue(), 215);
    ImagesCorps[0] = image(r, 1.5, corps, QPen(Bord_Corps, 1.5));
    ImagesCorps[1] = image(r, 3, corps, QPen(Choc, 3)); // red while it touches (the sensor PC)
    const QPen bordBalise(Bord_Balise, 1);
    ImagesBalise[0] = image(Rayon_Balise_Px, 1, Balise_Eteinte, bordBalise);
    ImagesBalise[1] = image(Rayon_Balise_Px, 1, Actif, bordBalise);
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
        // One rectangle: under a clip of several, Qt copies pictures the slow way, in threads.
        r += zoneRobot(ancien).united(zoneRobot(n));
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
    // From the body's edge to where the sensor stops; nothing when it stops inside the body.
    auto depuisLeBord = [&](Monde::Capteur s, double angle) {
        const QPointF fin = Courant.fins[size_t(s)];
        const QPointF d = direction(pose.cap + angle);
        const double longueur = (fin - c).x() * d.x() + (fin - c).y() * d.y();
        if (longueur > Monde::Rayon_Robot) p.drawLine(en(c + d * Monde::Rayon_Robot), en(fin));
    };

    // Radar beams: from the body's edge to the first wall or obstacle within their range, green
    // while they see something.
    for (const auto& [capteur, signe] : {std::pair{Monde::RD, -1.0}, std::pair{Monde::RG, 1.0}}) {
        p.setPen(QPen(actif(capteur) ? Actif : Inactif, actif(capteur) ? 2 : 1, Qt::DashLine));
        depuisLeBord(capteur, signe * Monde::Angle_Radar);
    }
    const QPointF avant = direction(pose.cap);
    const QPointF gauche = direction(pose.cap + std::numbers::pi / 2);
    // The body: red outline while it touches something (the contact sensor PC).
    EnPixels(p, Ratio).poser(en(c), ImagesCorps[actif(Monde::PC) ? 1 : 0]);
    // Wheels, across the heading at half the track each side.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    for (double cote : {1.0, -1.0}) {
        const QPointF m = c + gauche * (cote * Monde::Voie / 2);
        const QPointF l = gauche * (Largeur_Roue / 2);
        const QPointF a = avant * Demi_Roue;
        p.drawPolygon(QPolygonF{en(m + a + l), en(m + a - l), en(m - a - l), en(m - a + l)});
    }
    // Heading: an arrow through the body, its head at the front, so the way the robot faces
    // reads at a glance whatever the angle.
    QPolygonF fleche;
    for (const QPointF& f : Fleche)
        fleche << en(c + avant * f.x() + gauche * f.y());
    p.setBrush(Couleur_Fleche);
    p.drawPolygon(fleche);
    // Whiskers, from the body's edge to their tips, or bent short by what they touch.
    for (const auto& [capteur, signe] : {std::pair{Monde::CD, -1.0}, std::pair{Monde::CG, 1.0}}) {
        p.setPen(QPen(actif(capteur) ? Actif : Inactif, actif(capteur) ? 3 : 2, Qt::SolidLine, Qt::RoundCap));
        depuisLeBord(capteur, signe * Monde::Angle_Moustache);
    }
}

void VueArene::paintEvent(QPaintEvent* e) {
    ++Images;
    // Moved to a screen of another scale: the pictures are made again in its pixels.
    if (devicePixelRatioF() != Ratio) {
        calculerTrainee();
        rebatirFond();
    }
    QPainter p(this);
    {
        EnPixels pixels(p, Ratio);
        for (const QRect& r : e->region())
            pixels.copier(r, Fond);
        if (!Montre) return;
        // Beacons, green while the robot sees one.
        for (int b = 0; b < Monde::Nombre_Balises; ++b)
            if (e->region().intersects(zoneBalise(b)))
                pixels.poser(versEcran(Courant.balises[size_t(b)]),
                             ImagesBalise[baliseVue(Courant, b) ? 1 : 0]);
    }
    p.setRenderHint(QPainter::Antialiasing);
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
