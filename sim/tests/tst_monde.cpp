// The simulated robot's world and motors: how far and where the robot goes for its speeds and
// motor commands, what each sensor sees from where, and what happens at a contact.
#include "compiler/Instructions.h"
#include "sim/LogiqueRobot.h"
#include "sim/Monde.h"

#include <QTest>

#include <cmath>

namespace {

constexpr double Degre = std::numbers::pi / 180;

QString nomsActifs(const Monde& m) {
    QStringList noms;
    for (int c = 0; c < Monde::Nombre_Capteurs; ++c)
        if (m.capteur(Monde::Capteur(c)))
            noms << Instructions::vue(Monde::NomsCapteurs[size_t(c)]).toString();
    return noms.join(u' ');
}

} // namespace

class TestMonde : public QObject {
    Q_OBJECT

private slots:
    void mouvement_data();
    void mouvement();
    void pasIndifferent();
    void capteurs_data();
    void capteurs();
    void contact_data();
    void contact();
    void fins_data();
    void fins();
};

// The lines of the Instant Commander, then one second (or the time given) of the robot's time,
// in an arena large enough that nothing is met.
void TestMonde::mouvement_data() {
    QTest::addColumn<QList<QByteArray>>("lignes");
    QTest::addColumn<qint64>("duree");
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("dy");
    QTest::addColumn<double>("cap"); // degrees

    const qint64 s = 1000000;
    // One wheel at 100 mm/s, the other still: an arc of radius 50 mm at 1 rad/s.
    const double ax = 50 * std::sin(1.0), ay = 50 * (1 - std::cos(1.0)), a = 1 / Degre;
    QTest::newRow("MF0, 100 et 100 : 100 mm tout droit")
        << QList<QByteArray>{"V1 64", "V2 64", "MF0"} << s << 100.0 << 0.0 << 0.0;
    QTest::newRow("MB0 : 100 mm en arrière")
        << QList<QByteArray>{"V1 64", "V2 64", "MB0"} << s << -100.0 << 0.0 << 0.0;
    QTest::newRow("MF1 : roue gauche seule, virage à droite")
        << QList<QByteArray>{"V1 64", "V2 64", "MF1"} << s << ax << -ay << -a;
    QTest::newRow("MF2 : roue droite seule, virage à gauche")
        << QList<QByteArray>{"V1 64", "V2 64", "MF2"} << s << ax << ay << a;
    QTest::newRow("MB1 : roue gauche seule en arrière")
        << QList<QByteArray>{"V1 64", "V2 64", "MB1"} << s << -ax << -ay << a;
    QTest::newRow("MR1 : sur place vers la droite, 1 rad/s")
        << QList<QByteArray>{"V1 32", "V2 32", "MR1"} << s << 0.0 << 0.0 << -a;
    QTest::newRow("MR2 : sur place vers la gauche")
        << QList<QByteArray>{"V1 32", "V2 32", "MR2"} << s << 0.0 << 0.0 << a;
    QTest::newRow("200 et 100 : virage à droite de 150 mm de rayon")
        << QList<QByteArray>{"V1 C8", "V2 64", "MF0"} << s << 3 * ax << -3 * ay << -a;
    QTest::newRow("2000 mm/s demandés, 1000 tenus")
        << QList<QByteArray>{"V1 7D0", "V2 7D0", "MF0"} << s << 1000.0 << 0.0 << 0.0;
    QTest::newRow("R 10 : une seconde de marche, puis arrêt")
        << QList<QByteArray>{"V1 64", "V2 64", "R 10"} << 2 * s << 100.0 << 0.0 << 0.0;
    QTest::newRow("S arrête les moteurs") << QList<QByteArray>{"MF0", "S"} << s << 0.0 << 0.0 << 0.0;
    QTest::newRow("vitesses à 0 : immobile")
        << QList<QByteArray>{"V1 0", "V2 0", "MF0"} << s << 0.0 << 0.0 << 0.0;
}

void TestMonde::mouvement() {
    QFETCH(QList<QByteArray>, lignes);
    QFETCH(qint64, duree);
    QFETCH(double, dx);
    QFETCH(double, dy);
    QFETCH(double, cap);

    LogiqueRobot robot;
    robot.monde().definirObstacles({});
    robot.monde().definirArene(10000, 10000);
    robot.monde().placerRobot({5000, 5000, 0});
    for (const QByteArray& l : lignes)
        QCOMPARE(robot.traiterLigne(l), QByteArray("OK\r\n"));
    robot.avancer(duree);
    const Pose& p = robot.monde().pose();
    QVERIFY2(std::abs(p.x - 5000 - dx) < 0.01 && std::abs(p.y - 5000 - dy) < 0.01,
             qPrintable(QStringLiteral("%1, %2").arg(p.x - 5000).arg(p.y - 5000)));
    QVERIFY2(std::abs(p.cap / Degre - cap) < 0.01, qPrintable(QString::number(p.cap / Degre)));
}

// The motion is integrated exactly: the same second in one step or in a thousand lands on the
// same pose, so how the robot's time is cut does not change where it goes.
void TestMonde::pasIndifferent() {
    Monde un, mille;
    for (Monde* m : {&un, &mille}) {
        m->definirObstacles({});
        m->placerRobot({1000, 750, 0.3});
        m->definirRoues(130, 70);
    }
    un.avancer(1.0);
    for (int i = 0; i < 1000; ++i)
        mille.avancer(0.001);
    QVERIFY(std::abs(un.pose().x - mille.pose().x) < 1e-6);
    QVERIFY(std::abs(un.pose().y - mille.pose().y) < 1e-6);
    QVERIFY(std::abs(un.pose().cap - mille.pose().cap) < 1e-9);
    QVERIFY(mille.trainee().size() > 10); // a point every 5 mm of the way
}

// The default arena (2000 x 1500, beacons in its corners) with a single block from (1000, 600)
// to (1200, 900). Whiskers reach 85 mm at 30 degrees, radars 300 mm past the body at 20 degrees,
// beacons are seen within 15 degrees of the heading when no obstacle hides them.
void TestMonde::capteurs_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("cap"); // degrees
    QTest::addColumn<QString>("actifs");
    QTest::addColumn<int>("octet");

    QTest::newRow("rien en vue : seul le bit 8 est levé") << 500.0 << 300.0 << 90.0 << QString() << 0x08;
    QTest::newRow("moustache droite dans le coin de l'obstacle, radar droit dessus")
        << 931.4 << 937.5 << 0.0 << QStringLiteral("CD RD") << 0x58;
    QTest::newRow("moustaches dans le mur, corps à 10 mm")
        << 1930.0 << 750.0 << 0.0 << QStringLiteral("CD CG RD RG") << 0xF8;
    QTest::newRow("corps contre le mur : choc, bit 8 à 0")
        << 1940.0 << 750.0 << 0.0 << QStringLiteral("CD CG RD RG PC") << 0xF0;
    QTest::newRow("mur à 340 mm le long des faisceaux : les deux radars")
        << 1680.0 << 750.0 << 0.0 << QStringLiteral("RD RG") << 0xC8;
    QTest::newRow("mur à 380 mm : hors de portée") << 1643.0 << 750.0 << 0.0 << QString() << 0x08;
    QTest::newRow("le long d'un mur à droite : radar droit, choc, balise 2 devant")
        << 1000.0 << 60.0 << 0.0 << QStringLiteral("RD BA2 PC") << 0x40;
    QTest::newRow("balise 4 à 14 degrés du cap : vue")
        << 500.0 << 1000.0 << 121.0 << QStringLiteral("BA4") << 0x08;
    QTest::newRow("balise 4 à 16 degrés : hors du champ") << 500.0 << 1000.0 << 119.0 << QString() << 0x08;
    QTest::newRow("balise 1 derrière l'obstacle : cachée") << 1800.0 << 1100.0 << 211.4 << QString() << 0x08;
    QTest::newRow("balise 1 à côté de l'obstacle : vue")
        << 1800.0 << 300.0 << 189.5 << QStringLiteral("BA1") << 0x08;
}

void TestMonde::capteurs() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, cap);
    QFETCH(QString, actifs);
    QFETCH(int, octet);

    Monde m;
    m.definirObstacles({QRectF(1000, 600, 200, 300)});
    m.placerRobot({x, y, cap * Degre});
    QCOMPARE(nomsActifs(m), actifs);
    QCOMPARE(m.octetCapteurs(), octet);
}

// A second of motion in steps of 1 ms, as the robot moves.
void TestMonde::contact_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("cap"); // degrees
    QTest::addColumn<QRectF>("obstacle");
    QTest::addColumn<double>("roues");
    QTest::addColumn<double>("xFinal");
    QTest::addColumn<double>("yFinal");

    QTest::newRow("droit dans le mur : arrêté au contact")
        << 1800.0 << 750.0 << 0.0 << QRectF() << 500.0 << 1940.0 << 750.0;
    // The part of the motion along the wall is kept: 141 mm/s north for the whole second.
    QTest::newRow("en biais : glisse le long du mur")
        << 1850.0 << 750.0 << 45.0 << QRectF() << 200.0 << 1940.0 << 750 + 200 * std::sqrt(0.5);
    QTest::newRow("posé à cheval sur un obstacle : n'y entre pas davantage")
        << 1000.0 << 750.0 << 0.0 << QRectF(1030, 600, 200, 300) << 100.0 << 1000.0 << 750.0;
    QTest::newRow("posé à cheval sur un obstacle : peut en sortir")
        << 1000.0 << 750.0 << 0.0 << QRectF(1030, 600, 200, 300) << -100.0 << 900.0 << 750.0;
    // The centre 20 mm inside the obstacle's left side: backing out is moving away from it.
    QTest::newRow("centre dans l'obstacle : en arrière, en sort")
        << 300.0 << 750.0 << 0.0 << QRectF(280, 650, 200, 200) << -100.0 << 200.0 << 750.0;
    QTest::newRow("centre dans l'obstacle : en avant, y reste")
        << 300.0 << 750.0 << 0.0 << QRectF(280, 650, 200, 200) << 100.0 << 300.0 << 750.0;
    // Nearest side below: heading down and away, the body leaves across it.
    QTest::newRow("centre dans l'obstacle : par le côté le plus proche")
        << 400.0 << 670.0 << -90.0 << QRectF(280, 650, 200, 200) << 100.0 << 400.0 << 570.0;
    // Leaving one obstacle does not take the body into another.
    QTest::newRow("en sortant d'un obstacle, s'arrête contre le mur")
        << 100.0 << 750.0 << 0.0 << QRectF(80, 650, 200, 200) << -100.0 << 60.0 << 750.0;
}

void TestMonde::contact() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, cap);
    QFETCH(QRectF, obstacle);
    QFETCH(double, roues);
    QFETCH(double, xFinal);
    QFETCH(double, yFinal);

    Monde m;
    m.definirObstacles(obstacle.isNull() ? QList<QRectF>{} : QList<QRectF>{obstacle});
    m.placerRobot({x, y, cap * Degre});
    const double depart = m.degagement(QPointF(x, y));
    m.definirRoues(roues, roues);
    for (int i = 0; i < 1000; ++i)
        m.avancer(0.001);
    QVERIFY2(std::abs(m.pose().x - xFinal) < 0.05 && std::abs(m.pose().y - yFinal) < 0.05,
             qPrintable(QStringLiteral("%1, %2").arg(m.pose().x).arg(m.pose().y)));
    // Nothing ever overlaps more than it did.
    QVERIFY(m.degagement(QPointF(m.pose().x, m.pose().y)) >= std::min(Monde::Rayon_Robot, depart) - 1e-9);
}

// Where the radar beams and the whiskers stop, as the window draws them: at their range, or on
// the first wall or obstacle they meet, never beyond it. The same world as capteurs().
void TestMonde::fins_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("cap"); // degrees
    QTest::addColumn<QPointF>("radarDroit");
    QTest::addColumn<QPointF>("radarGauche");
    QTest::addColumn<QPointF>("moustacheDroite");

    auto vers = [](QPointF depuis, double angle, double longueur) {
        return depuis + longueur * QPointF(std::cos(angle * Degre), std::sin(angle * Degre));
    };
    const double portee = Monde::Rayon_Robot + Monde::Portee_Radar;
    const QPointF libre(500, 300);
    QTest::newRow("rien devant : toute la portée")
        << libre.x() << libre.y() << 90.0 << vers(libre, 70, portee) << vers(libre, 110, portee)
        << vers(libre, 60, Monde::Longueur_Moustache);
    // 200 mm from the east wall: the beams stop on it, 200 / cos 20° from the centre.
    const QPointF mur(1800, 750);
    QTest::newRow("le mur : sur le mur, pas au-delà")
        << mur.x() << mur.y() << 0.0 << QPointF(2000, 750 - 200 * std::tan(20 * Degre))
        << QPointF(2000, 750 + 200 * std::tan(20 * Degre)) << vers(mur, -30, Monde::Longueur_Moustache);
    const QPointF obstacle(850, 750);
    QTest::newRow("l'obstacle : sur sa face")
        << obstacle.x() << obstacle.y() << 0.0 << QPointF(1000, 750 - 150 * std::tan(20 * Degre))
        << QPointF(1000, 750 + 150 * std::tan(20 * Degre)) << vers(obstacle, -30, Monde::Longueur_Moustache);
    // Facing the north-east corner: one beam on each wall.
    const QPointF coin(1900, 1400);
    QTest::newRow("le coin : un faisceau sur chaque mur")
        << coin.x() << coin.y() << 45.0 << QPointF(2000, 1400 + 100 * std::tan(25 * Degre))
        << QPointF(1900 + 100 / std::tan(65 * Degre), 1500) << vers(coin, 15, Monde::Longueur_Moustache);
    // Against the east wall, the whiskers are pressed short onto it.
    QTest::newRow("contre le mur : moustache arrêtée sur le mur")
        << 1940.0 << 750.0 << 0.0 << QPointF(2000, 750 - 60 * std::tan(20 * Degre))
        << QPointF(2000, 750 + 60 * std::tan(20 * Degre)) << QPointF(2000, 750 - 60 * std::tan(30 * Degre));
    QTest::newRow("centre dans l'obstacle : au centre")
        << 1100.0 << 750.0 << 0.0 << QPointF(1100, 750) << QPointF(1100, 750) << QPointF(1100, 750);
}

void TestMonde::fins() {
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, cap);
    QFETCH(QPointF, radarDroit);
    QFETCH(QPointF, radarGauche);
    QFETCH(QPointF, moustacheDroite);

    Monde m;
    m.definirObstacles({QRectF(1000, 600, 200, 300)});
    m.placerRobot({x, y, cap * Degre});
    auto proche = [](QPointF a, QPointF b) {
        return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6
                   ? QString()
                   : QStringLiteral("(%1, %2) au lieu de (%3, %4)")
                         .arg(a.x())
                         .arg(a.y())
                         .arg(b.x())
                         .arg(b.y());
    };
    QCOMPARE(proche(m.finRadar(Monde::RD), radarDroit), QString());
    QCOMPARE(proche(m.finRadar(Monde::RG), radarGauche), QString());
    QCOMPARE(proche(m.finMoustache(Monde::CD), moustacheDroite), QString());
    // Never past the arena's frame.
    for (QPointF fin :
         {m.finRadar(Monde::RD), m.finRadar(Monde::RG), m.finMoustache(Monde::CD), m.finMoustache(Monde::CG)})
        QVERIFY(fin.x() >= 0 && fin.x() <= m.largeur() && fin.y() >= 0 && fin.y() <= m.hauteur());
}

QTEST_GUILESS_MAIN(TestMonde)
#include "tst_monde.moc"
