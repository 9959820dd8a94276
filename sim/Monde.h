// The simulated robot's world: a flat rectangular arena closed by walls, with obstacles and
// beacons, and the robot's round body on two wheels in it. It reads no clock: it moves on by the
// time it is given, so the robot's own time drives it and a run is the same every time.
//
// Units: millimetres, seconds, radians. x runs to the right and y upward from the arena's
// bottom-left corner (a window draws it flipped); the heading is counted counterclockwise
// from the x axis. Obstacles are rectangles with sides along the axes; QRectF's top() is their
// lowest y and bottom() their highest.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

#include <array>
#include <numbers>
#include <string_view>

struct Pose {
    double x = 0;
    double y = 0;
    double cap = 0; // radians, counterclockwise from the x axis
};

class Monde {
public:
    static constexpr double Largeur_Defaut = 2000;
    static constexpr double Hauteur_Defaut = 1500;
    static constexpr double Rayon_Robot = 60;
    static constexpr double Voie = 100; // distance between the two wheels
    // A contact whisker's tip, from the body's centre: far enough forward to touch a wall met
    // head-on before the body does.
    static constexpr double Longueur_Moustache = 85;
    static constexpr double Angle_Moustache = std::numbers::pi / 6;    // 30 degrees each side
    static constexpr double Portee_Radar = 300;                        // beyond the body's edge
    static constexpr double Angle_Radar = std::numbers::pi / 9;        // 20 degrees each side
    static constexpr double Demi_Champ_Balise = std::numbers::pi / 12; // 15 degrees each side
    // The body touches when it stands this close; a move that would go further is cut short.
    static constexpr double Marge_Contact = 0.5;
    static constexpr int Nombre_Balises = 4;
    // The trail keeps one point each time the robot has moved this far, and this many points.
    static constexpr double Pas_Trainee = 5;
    static constexpr int Points_Trainee = 4096;

    // The sensors, in the order of their codes in the robot language (CD is code 01).
    enum Capteur { CD, CG, RD, RG, BA1, BA2, BA3, BA4, PC, Nombre_Capteurs };
    static constexpr std::array<std::u16string_view, Nombre_Capteurs> NomsCapteurs{
        u"CD", u"CG", u"RD", u"RG", u"BA1", u"BA2", u"BA3", u"BA4", u"PC"};

    // Bits of the sensor report byte. The contact is reported the other way round: bit 8 is
    // set while nothing presses on the body.
    static constexpr int Bit_RG = 128;
    static constexpr int Bit_RD = 64;
    static constexpr int Bit_CG = 32;
    static constexpr int Bit_CD = 16;
    static constexpr int Bit_Sans_Choc = 8;

    Monde(); // the default layout, the robot at its starting pose

    // Back to the default layout and starting pose; the trail is cleared.
    void reinitialiser();
    static Pose poseDepart();
    static QList<QRectF> obstaclesDefaut();
    static std::array<QPointF, Nombre_Balises> balisesDefaut();

    // Every edit takes effect at once: the sensors are computed again.
    double largeur() const { return Largeur; }
    double hauteur() const { return Hauteur; }
    void definirArene(double largeur, double hauteur); // the robot is kept inside
    const QList<QRectF>& obstacles() const { return Obstacles; }
    void definirObstacles(const QList<QRectF>& obstacles);
    void deplacerObstacle(int i, const QRectF& rectangle);
    int ajouterObstacle(const QRectF& rectangle);
    void retirerObstacle(int i);
    const std::array<QPointF, Nombre_Balises>& balises() const { return Balises; }
    void deplacerBalise(int i, const QPointF& position);
    // The robot is put down there, kept inside the walls; the trail starts again from it.
    void placerRobot(const Pose& pose);
    const Pose& pose() const { return Robot; }

    // Speeds of the left and right wheels, mm/s, positive forward.
    void definirRoues(double gauche, double droite);
    double roueGauche() const { return Gauche; }
    double roueDroite() const { return Droite; }
    bool enMouvement() const { return Gauche != 0 || Droite != 0; }

    // Moves the robot on for a time at the current wheel speeds. A move that would push the body
    // into a wall or an obstacle goes as far as the contact, then slides along what it touches
    // with what is left of the move across it; the body still turns as far as its wheels turn
    // it. A body that overlaps something (an obstacle put down on it) may only move away from it.
    void avancer(double secondes);
    bool bloque() const { return Bloque; } // the last move was cut short

    bool capteur(Capteur c) const { return (Etat >> c) & 1; }
    quint16 etatCapteurs() const { return Etat; } // bit c set while sensor c is active
    int octetCapteurs() const { return Octet; }   // the report byte
    // The sensor of a code of the robot language, -1 when none has it.
    static int capteurDuCode(quint8 code);

    // Where each sensor looks, for a window to draw: the two whisker tips; where each whisker
    // and each radar beam stops, at its length or range or at the first wall or obstacle on its
    // way (at the centre when the centre is inside one).
    QPointF pointeMoustache(Capteur c) const; // CD or CG
    QPointF finMoustache(Capteur c) const;    // CD or CG
    QPointF finRadar(Capteur c) const;        // RD or RG

    const QList<QPointF>& trainee() const { return Trainee; }
    void effacerTrainee();

    // Geometry, public for the tests and the window.
    // Distance to the nearest wall or obstacle; inside one, minus the depth to its nearest side.
    double degagement(QPointF p) const;
    bool dansSolide(QPointF p) const; // beyond a wall or inside an obstacle
    // Distance along a ray (direction of length 1) from a point inside the walls to the first
    // wall or obstacle it meets; the walls always stop it.
    double rayon(QPointF depart, QPointF direction) const;
    bool vueDegagee(QPointF a, QPointF b) const; // no obstacle crosses the segment

private:
    Pose poseApres(double secondes) const;
    // The four walls, then the obstacles.
    int nombreSolides() const { return 4 + int(Obstacles.size()); }
    // The distance from p to solid i, negative inside it by the depth to its nearest side; the
    // normal, when asked for, points away from the solid.
    double ecart(int i, QPointF p, QPointF* normale = nullptr) const;
    // Whether solid i stands closer to p than portee, and then how far (ecart()).
    bool proche(int i, QPointF p, double* d, double portee = Rayon_Robot) const;
    void glisser(Pose* contact, const Pose& voulue) const;
    // The first solid that keeps the body from standing there, -1 for none.
    int refus(const Pose& p, QPointF avant) const; // avant: where the body stood before
    void calculerCapteurs();
    void noterTrainee();
    Pose dansArene(Pose p) const;

    double Largeur = Largeur_Defaut;
    double Hauteur = Hauteur_Defaut;
    QList<QRectF> Obstacles;
    std::array<QPointF, Nombre_Balises> Balises{};
    Pose Robot;
    double Gauche = 0;
    double Droite = 0;
    bool Bloque = false;
    quint16 Etat = 0;
    int Octet = Bit_Sans_Choc;
    QList<QPointF> Trainee;
};
