// The arena seen from above: walls, obstacles, beacons, the robot with its heading, wheels,
// whiskers and radar beams, and its trail. It paints the robot's snapshots and repaints only what
// changed between two of them; obstacles, beacons and the robot are dragged with the mouse (the
// window turns a drag into an edit of the robot's world).
#pragma once

#include "sim/RobotArene.h"

#include <QPixmap>
#include <QPolygonF>
#include <QWidget>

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
    QRect zoneRobot(const Pose& p) const; // every pixel the robot's drawing may touch
    QRect zoneBalise(int i) const;
    QRect zoneTrainee() const;
    bool baliseVue(const RobotArene::Instantane& i, int b) const;
    void dessinerRobot(class QPainter& p) const;

    RobotArene::Instantane Courant;
    bool Montre = false;
    double Echelle = 1;           // pixels per millimetre
    QPointF Origine;              // the arena's bottom-left corner, in pixels
    QPixmap FondFixe;             // floor, grid, walls, obstacles, the beacons' names
    QPixmap Fond;                 // the same with the trail: a frame only copies from it
    QPolygonF Trainee;            // in pixels
    qsizetype PointsDessines = 0; // points of the trail already on Fond
    Prise Tenue;
    int Images = 0;
};
