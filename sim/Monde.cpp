#include "sim/Monde.h"

#include "compiler/Instructions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Pi = std::numbers::pi;
// Halving the cut-short move this many times leaves the body less than a micrometre short of the
// contact at the fastest speed.
constexpr int Dichotomies = 12;
// Closer than this, the body is taken to touch already.
constexpr double Contact_Etabli = 1e-3;

// Worked out once for the fixed angles, so each sensor computation needs only the cosine and sine
// of the heading.
const double CosMoustache = std::cos(Monde::Angle_Moustache);
const double SinMoustache = std::sin(Monde::Angle_Moustache);
const double CosRadar = std::cos(Monde::Angle_Radar);
const double SinRadar = std::sin(Monde::Angle_Radar);
const double CosChampBalise = std::cos(Monde::Demi_Champ_Balise);

// Brings a heading into -Pi to Pi; one already there is returned untouched. 3 Pi / 2 becomes -Pi /
// 2.
double normaliser(double cap) {
    return cap > Pi || cap < -Pi ? std::remainder(cap, 2 * Pi) : cap;
}

// The direction (c, s) turned by the angle whose cosine and sine are given.
QPointF tourner(double c, double s, double cosA, double sinA) {
    // A negative sinA turns clockwise, which is how the right-hand sensors share the cosine and
    // sine of the left-hand ones.
    return {c * cosA - s * sinA, s * cosA + c * sinA};
}

// Entry and exit of a line p + t d through a rectangle, by its two pairs of sides; false when it
// passes beside it.
bool traverser(QPointF p, QPointF d, const QRectF& r, double* entree, double* sortie) {
    // Each axis gives the interval of t spent between its two sides, and the crossing is what the
    // intervals share. From (300, 750) along (1, 0), a block spanning x 900 to 1100 and y 650 to
    // 850 gives entry 600 and exit 800. The entry is negative when p is already inside.
    double t0 = -std::numeric_limits<double>::infinity();
    double t1 = std::numeric_limits<double>::infinity();
    const double origine[2] = {p.x(), p.y()};
    const double pente[2] = {d.x(), d.y()};
    const double bas[2] = {r.left(), r.top()};
    const double haut[2] = {r.right(), r.bottom()};
    for (int axe = 0; axe < 2; ++axe) {
        // A line parallel to these sides never crosses them, so only its position counts; dividing
        // by zero here could give NaN on an edge.
        if (pente[axe] == 0) {
            if (origine[axe] < bas[axe] || origine[axe] > haut[axe]) return false;
            continue;
        }
        double a = (bas[axe] - origine[axe]) / pente[axe];
        double b = (haut[axe] - origine[axe]) / pente[axe];
        // Going towards lower coordinates, the line meets the high side first.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    *entree = t0;
    *sortie = t1;
    return true;
}

constexpr std::array<qint8, 256> tableCodes() {
    std::array<qint8, 256> t{};
    for (int code = 0; code < 256; ++code) {
        t[size_t(code)] = -1;
        const std::u16string_view nom = Instructions::nomCapteur(quint8(code));
        for (size_t i = 0; i < Monde::NomsCapteurs.size(); ++i)
            if (!nom.empty() && nom == Monde::NomsCapteurs[i]) t[size_t(code)] = qint8(i);
    }
    return t;
}
// Sensor codes come from the language's own table; only the names tie them to this world.
constexpr std::array<qint8, 256> CapteurParCode = tableCodes();
static_assert(CapteurParCode[0x01] == Monde::CD && CapteurParCode[0x09] == Monde::PC,
              "les capteurs du monde ne suivent plus la table du langage");

} // namespace

Monde::Monde() {
    reinitialiser();
}

Pose Monde::poseDepart() {
    return {300, 750, 0};
}

QList<QRectF> Monde::obstaclesDefaut() {
    // One block straight ahead of the starting pose, two off its way.
    return {QRectF(900, 650, 200, 200), QRectF(1400, 200, 300, 200), QRectF(500, 1100, 200, 200)};
}

std::array<QPointF, Monde::Nombre_Balises> Monde::balisesDefaut() {
    return {QPointF(0, 0), QPointF(Largeur_Defaut, 0), QPointF(Largeur_Defaut, Hauteur_Defaut),
            QPointF(0, Hauteur_Defaut)};
}

void Monde::reinitialiser() {
    Largeur = Largeur_Defaut;
    Hauteur = Hauteur_Defaut;
    Obstacles = obstaclesDefaut();
    Balises = balisesDefaut();
    Gauche = Droite = 0;
    Bloque = false;
    // Comes last: it clamps the pose to the arena and computes the sensors from the layout
    // restored above.
    placerRobot(poseDepart());
}

void Monde::definirArene(double largeur, double hauteur) {
    // Room enough for the body to turn.
    Largeur = std::max(largeur, 4 * Rayon_Robot);
    // The 240 mm minimum also keeps the bounds in dansArene in order, which std::clamp requires.
    Hauteur = std::max(hauteur, 4 * Rayon_Robot);
    Robot = dansArene(Robot);
    calculerCapteurs();
}

// Rectangles are normalized here and in the two edits below because plusProche clamps between left
// and right, top and bottom, and needs them in that order.
void Monde::definirObstacles(const QList<QRectF>& obstacles) {
    Obstacles.clear();
    for (const QRectF& r : obstacles)
        Obstacles.append(r.normalized());
    calculerCapteurs();
}

void Monde::deplacerObstacle(int i, const QRectF& rectangle) {
    if (i < 0 || i >= Obstacles.size()) return;
    Obstacles[i] = rectangle.normalized();
    calculerCapteurs();
}

int Monde::ajouterObstacle(const QRectF& rectangle) {
    Obstacles.append(rectangle.normalized());
    calculerCapteurs();
    return int(Obstacles.size() - 1);
}

// The obstacles after i move down one place, so indices held by a caller beyond i no longer match.
void Monde::retirerObstacle(int i) {
    if (i < 0 || i >= Obstacles.size()) return;
    Obstacles.removeAt(i);
    calculerCapteurs();
}

void Monde::deplacerBalise(int i, const QPointF& position) {
    if (i < 0 || i >= Nombre_Balises) return;
    Balises[size_t(i)] = position;
    calculerCapteurs();
}

// Only the walls are considered: the body may end up overlapping an obstacle, a case acceptable()
// provides for.
Pose Monde::dansArene(Pose p) const {
    p.x = std::clamp(p.x, Rayon_Robot, Largeur - Rayon_Robot);
    p.y = std::clamp(p.y, Rayon_Robot, Hauteur - Rayon_Robot);
    p.cap = normaliser(p.cap);
    return p;
}

void Monde::placerRobot(const Pose& pose) {
    Robot = dansArene(pose);
    Trainee.clear();
    Trainee.append(QPointF(Robot.x, Robot.y));
    calculerCapteurs();
}

void Monde::effacerTrainee() {
    Trainee.clear();
    Trainee.append(QPointF(Robot.x, Robot.y));
}

void Monde::definirRoues(double gauche, double droite) {
    Gauche = gauche;
    Droite = droite;
}

int Monde::capteurDuCode(quint8 code) {
    return CapteurParCode[code];
}

// The same as the least ecart() of all, in the few operations a step of the world can afford: the
// obstacles outside which the point stands are compared by squared distance, one root at the end.
double Monde::degagement(QPointF p) const {
    double d = std::min({p.x(), Largeur - p.x(), p.y(), Hauteur - p.y()});
    double carre = std::numeric_limits<double>::infinity();
    for (const QRectF& r : Obstacles) {
        const double dx = p.x() - std::clamp(p.x(), r.left(), r.right());
        const double dy = p.y() - std::clamp(p.y(), r.top(), r.bottom());
        if (dx != 0 || dy != 0)
            carre = std::min(carre, dx * dx + dy * dy);
        else
            d = std::min(
                d, -std::min({p.x() - r.left(), r.right() - p.x(), p.y() - r.top(), r.bottom() - p.y()}));
    }
    return d > 0 && carre < d * d ? std::sqrt(carre) : d;
}

double Monde::ecart(int i, QPointF p, QPointF* normale) const {
    auto rendre = [normale](double d, QPointF n) {
        if (normale) *normale = n;
        return d;
    };
    switch (i) {
    case 0:
        return rendre(p.x(), {1, 0});
    case 1:
        return rendre(Largeur - p.x(), {-1, 0});
    case 2:
        return rendre(p.y(), {0, 1});
    case 3:
        return rendre(Hauteur - p.y(), {0, -1});
    default:
        break;
    }
    const QRectF& r = Obstacles[i - 4];
    const QPointF q(std::clamp(p.x(), r.left(), r.right()), std::clamp(p.y(), r.top(), r.bottom()));
    if (q != p) {
        const QPointF v = p - q;
        const double d = std::sqrt(v.x() * v.x() + v.y() * v.y());
        return rendre(d, v / d);
    }
    // Inside: the way out is through the nearest side.
    double d = p.x() - r.left();
    QPointF n(-1, 0);
    auto cote = [&](double e, QPointF sortie) {
        if (e < d) {
            d = e;
            n = sortie;
        }
    };
    cote(r.right() - p.x(), {1, 0});
    cote(p.y() - r.top(), {0, -1});
    cote(r.bottom() - p.y(), {0, 1});
    return rendre(-d, n);
}

bool Monde::proche(int i, QPointF p, double* d, double portee) const {
    if (i >= 4) {
        // Far from an obstacle, its squared distance says so without a root.
        const QRectF& r = Obstacles[i - 4];
        const double dx = p.x() - std::clamp(p.x(), r.left(), r.right());
        const double dy = p.y() - std::clamp(p.y(), r.top(), r.bottom());
        if (dx * dx + dy * dy >= portee * portee) return false;
    }
    *d = ecart(i, p);
    return *d < portee;
}

bool Monde::dansSolide(QPointF p) const {
    if (p.x() <= 0 || p.x() >= Largeur || p.y() <= 0 || p.y() >= Hauteur) return true;
    for (const QRectF& r : Obstacles)
        if (p.x() >= r.left() && p.x() <= r.right() && p.y() >= r.top() && p.y() <= r.bottom()) return true;
    return false;
}

double Monde::rayon(QPointF depart, QPointF direction) const {
    double t = std::numeric_limits<double>::infinity();
    if (direction.x() > 0) t = std::min(t, (Largeur - depart.x()) / direction.x());
    if (direction.x() < 0) t = std::min(t, -depart.x() / direction.x());
    if (direction.y() > 0) t = std::min(t, (Hauteur - depart.y()) / direction.y());
    if (direction.y() < 0) t = std::min(t, -depart.y() / direction.y());
    // A start beyond the wall it faces gives a negative distance, brought back to 0.
    t = std::max(t, 0.0);
    for (const QRectF& r : Obstacles) {
        double entree, sortie;
        // A rectangle wholly behind the start has a negative exit and is skipped; a start inside
        // one gives 0.
        if (traverser(depart, direction, r, &entree, &sortie) && sortie >= 0)
            t = std::min(t, std::max(entree, 0.0));
    }
    return t;
}

bool Monde::vueDegagee(QPointF a, QPointF b) const {
    const QPointF d = b - a;
    for (const QRectF& r : Obstacles) {
        double entree, sortie;
        // d is the whole segment, so t is 0 at a and 1 at b: a rectangle crossed only before a or
        // after b does not hide anything.
        if (traverser(a, d, r, &entree, &sortie) && sortie >= 0 && entree <= 1) return false;
    }
    return true;
}

// The wheels' speeds held for a time, integrated exactly: a straight line when they are equal, an
// arc of a circle otherwise.
Pose Monde::poseApres(double t) const {
    // Wheels at 100 and 200 mm/s give v = 150 mm/s and w = 1 rad/s, a left turn of radius 150 mm.
    // The heading is left unnormalized for the caller to bring back.
    const double v = (Gauche + Droite) / 2;
    const double w = (Droite - Gauche) / Voie;
    Pose p = Robot;
    p.cap = Robot.cap + w * t;
    if (w == 0) {
        p.x += v * t * std::cos(Robot.cap);
        p.y += v * t * std::sin(Robot.cap);
    } else {
        const double r = v / w;
        p.x += r * (std::sin(p.cap) - std::sin(Robot.cap));
        p.y -= r * (std::cos(p.cap) - std::cos(Robot.cap));
    }
    return p;
}

// The body may stand where it touches nothing, and where it overlaps something only less than it
// did: a body set down over an obstacle, even with its centre inside, can only move away from it,
// and goes into nothing else on the way.
int Monde::refus(const Pose& p, QPointF avant) const {
    const QPointF c(p.x, p.y);
    double d = 0;
    for (int i = 0; i < nombreSolides(); ++i)
        if (proche(i, c, &d) && !(d > ecart(i, avant))) return i;
    return -1;
}

void Monde::avancer(double secondes) {
    Bloque = false;
    if (!(secondes > 0) || !enMouvement()) return;
    const Pose complete = poseApres(secondes);
    Pose fin = complete;
    const QPointF depart(Robot.x, Robot.y);
    if (const int solide = refus(fin, depart); solide >= 0) {
        // The contact is looked for along the chord of the step: the robot steps a millisecond
        // at a time, a millimetre at most, and the chord stays within a hair of the arc.
        auto corde = [this, &complete](double f) {
            Pose p = Robot;
            p.x += f * (complete.x - Robot.x);
            p.y += f * (complete.y - Robot.y);
            return p;
        };
        // A body that already touches what stops it goes no further into it: no search.
        double libre = 0, pris = ecart(solide, depart) - Rayon_Robot < Contact_Etabli ? 0 : 1;
        for (int i = 0; i < Dichotomies && pris > 0; ++i) {
            const double milieu = (libre + pris) / 2;
            (refus(corde(milieu), depart) < 0 ? libre : pris) = milieu;
        }
        fin = corde(libre);
        fin.cap = complete.cap;
        Bloque = true;
        glisser(&fin, complete);
    }
    fin.cap = normaliser(fin.cap);
    Robot = fin;
    noterTrainee();
    calculerCapteurs();
}

// What is left of a move cut short goes on along what the body touches, as a round body pushed
// against a wall slides along it; pushed straight against it, it stays.
void Monde::glisser(Pose* contact, const Pose& voulue) const {
    const QPointF centre(contact->x, contact->y);
    // The normal of what the body touches most.
    int touche = -1;
    double plusPres = Rayon_Robot + Marge_Contact, d = 0;
    for (int i = 0; i < nombreSolides(); ++i)
        if (proche(i, centre, &d, plusPres) && d < plusPres) {
            plusPres = d;
            touche = i;
        }
    if (touche < 0) return;
    QPointF normale;
    ecart(touche, centre, &normale);
    const QPointF reste(voulue.x - contact->x, voulue.y - contact->y);
    const double vers = reste.x() * normale.x() + reste.y() * normale.y();
    if (vers >= 0) return;
    Pose essai = *contact;
    essai.x += reste.x() - vers * normale.x();
    essai.y += reste.y() - vers * normale.y();
    if (refus(essai, centre) < 0) *contact = essai;
}

void Monde::noterTrainee() {
    const QPointF ici(Robot.x, Robot.y);
    if (!Trainee.isEmpty()) {
        const QPointF ecart = ici - Trainee.constLast();
        // Measured from the last point kept, not the last position, so short steps add up until
        // they reach the spacing.
        if (ecart.x() * ecart.x() + ecart.y() * ecart.y() < Pas_Trainee * Pas_Trainee) return;
    }
    Trainee.append(ici);
    // Dropping a quarter at once, the oldest points, spares a removal at each new point once the
    // trail is full.
    if (Trainee.size() > Points_Trainee) Trainee.remove(0, Points_Trainee / 4);
}

QPointF Monde::pointeMoustache(Capteur c) const {
    const double signe = c == CG ? 1 : -1;
    const QPointF d = tourner(std::cos(Robot.cap), std::sin(Robot.cap), CosMoustache, signe * SinMoustache);
    return QPointF(Robot.x, Robot.y) + Longueur_Moustache * d;
}

QPointF Monde::finMoustache(Capteur c) const {
    const double signe = c == CG ? 1 : -1;
    const QPointF centre(Robot.x, Robot.y);
    const QPointF d = tourner(std::cos(Robot.cap), std::sin(Robot.cap), CosMoustache, signe * SinMoustache);
    return centre + std::min(rayon(centre, d), Longueur_Moustache) * d;
}

QPointF Monde::finRadar(Capteur c) const {
    const double signe = c == RG ? 1 : -1;
    const QPointF centre(Robot.x, Robot.y);
    const QPointF d = tourner(std::cos(Robot.cap), std::sin(Robot.cap), CosRadar, signe * SinRadar);
    // The beam starts at the centre, so its reach is the body's radius plus the range, 360 mm,
    // unless something stops it sooner.
    return centre + std::min(rayon(centre, d), Rayon_Robot + Portee_Radar) * d;
}

void Monde::calculerCapteurs() {
    const QPointF centre(Robot.x, Robot.y);
    const double c = std::cos(Robot.cap);
    const double s = std::sin(Robot.cap);
    quint16 etat = 0;
    auto poser = [&etat](Capteur capteur, bool actif) {
        if (actif) etat |= quint16(1u << capteur);
    };
    poser(CD, dansSolide(centre + Longueur_Moustache * tourner(c, s, CosMoustache, -SinMoustache)));
    poser(CG, dansSolide(centre + Longueur_Moustache * tourner(c, s, CosMoustache, SinMoustache)));
    const double portee = Rayon_Robot + Portee_Radar;
    poser(RD, rayon(centre, tourner(c, s, CosRadar, -SinRadar)) <= portee);
    poser(RG, rayon(centre, tourner(c, s, CosRadar, SinRadar)) <= portee);
    // The margin makes the contact register although the search in avancer stops slightly short of
    // it.
    poser(PC, degagement(centre) <= Rayon_Robot + Marge_Contact);
    for (int i = 0; i < Nombre_Balises; ++i) {
        const QPointF b = Balises[size_t(i)] - centre;
        const double d = std::sqrt(b.x() * b.x() + b.y() * b.y());
        // Comparing the dot product with d times the cosine tests the angle without an arccosine.
        // A beacon exactly under the centre has no direction and is not seen.
        poser(Capteur(BA1 + i),
              d > 0 && b.x() * c + b.y() * s >= d * CosChampBalise && vueDegagee(centre, Balises[size_t(i)]));
    }
    // Must be stored before the byte is built, since capteur() reads it. Beacons appear only here,
    // not in the byte. With nothing detected the byte is 8; with RG and the contact active it is
    // 128.
    Etat = etat;
    Octet = (capteur(RG) ? Bit_RG : 0) | (capteur(RD) ? Bit_RD : 0) | (capteur(CG) ? Bit_CG : 0) |
            (capteur(CD) ? Bit_CD : 0) | (capteur(PC) ? 0 : Bit_Sans_Choc);
}
