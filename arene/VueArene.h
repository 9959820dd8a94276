// The arena seen from above: walls, obstacles, beacons, the robot with its heading, wheels,
// whiskers and radar beams, and its trail. It paints the robot's snapshots and repaints only what
// changed between two of them; obstacles, beacons and the robot are dragged with the mouse (the
// window turns a drag into an edit of the robot's world).
#pragma once

#include "sim/RobotArene.h"

#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QWidget>

#include <array>

class VueArene : public QWidget {
    Q_OBJECT
public:
    explicit VueArene(QWidget* parent = nullptr);

    // Shows this snapshot: what moved is repainted, nothing else.
    void montrer(const RobotArene::Instantane& instantane);
    const RobotArene::Instantane& instantane() const { return Courant; }
    // Paint events served so far, for the benchmark.
    int imagesPeintes() const { return Images; }

    // Millimetres of the arena (y upward) to the widget's pixels (y downward), and back.
    QPointF versEcran(QPointF mm) const;
    QPointF versMonde(QPointF pixel) const;

    QSize sizeHint() const override { return {640, 490}; }
    QSize minimumSizeHint() const override { return {240, 190}; }

    // Each mouse wheel notch turns the robot by this much.
    static constexpr double Pas_Rotation_Degres = 15;

signals:
    void obstacleDeplace(int indice, const QRectF& rectangle);
    void baliseDeplacee(int indice, const QPointF& position);
    void robotPlace(const Pose& pose);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    enum class Genre { Rien, Obstacle, Balise, Robot };
    struct Prise {
        Genre genre = Genre::Rien;
        int indice = -1;
        QPointF decalage; // mm from the grip to the object's reference point
    };

    void calculerEchelle();
    void rebatirFond();
    void calculerTrainee(qsizetype depuis = 0); // pixels of the trail's points from depuis on
    void redessinerTrainee();                   // the whole trail again on the fixed background
    void prolongerTrainee();                    // only its points not drawn yet
    Prise chercher(QPointF pixel) const;
    // Every pixel the robot's drawing may touch: its body with its whiskers, and each radar beam
    // as far as it goes.
    QRect zoneRobot(const RobotArene::Instantane& i) const;
    QRect zoneBalise(int i) const;
    void preparerImages(); // the body and the beacons at the current scale
    QRect zoneTrainee() const;
    bool baliseVue(const RobotArene::Instantane& i, int b) const;
    void dessinerRobot(class QPainter& p) const;

    RobotArene::Instantane Courant;
    bool Montre = false;
    double Echelle = 1; // pixels per millimetre
    QPointF Origine;    // the arena's bottom-left corner, in pixels
    // The pictures below are in the screen's own pixels, Ratio of them to a pixel of the widget.
    qreal Ratio = 1;
    QPixmap FondFixe; // floor, grid, walls, obstacles, the beacons' names
    QPixmap Fond;     // the same with the trail: a frame only copies from it
    // The round shapes, drawn once per scale: an antialiased circle painted on every frame cost
    // more than the rest of the robot. By state: the body free or touching, a beacon unseen or seen.
    std::array<QPixmap, 2> ImagesCorps;
    std::array<QPixmap, 2> ImagesBalise;
    QPolygonF Trainee;            // in pixels
    qsizetype PointsDessines = 0; // points of the trail already on Fond
    Prise Tenue;
    int Images = 0;
};
