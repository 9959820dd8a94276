// The arena window on a simulated robot of its own: it sleeps while the robot is still and
// animates while it changes, the mouse drags the world's objects, the buttons drive the robot's
// time, the listing names and highlights the program, the sensors light.
#include "arene/FenetreArene.h"
#include "arene/ModeleListing.h"
#include "arene/VueArene.h"
#include "sim/RobotSimule.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using Etat = LogiqueRobot::EtatProgramme;

namespace {

// BOUCLE: MF 0, GOTO BOUCLE, at 0100.
const QByteArray Boucle("\x02\x00\x0E\x01\x0D\x00", 6);

QStringList lignes(const FenetreArene& f) {
    QStringList t;
    const QAbstractItemModel* m = f.listing->model();
    for (int r = 0; r < m->rowCount(); ++r)
        t << m->data(m->index(r, 0)).toString();
    return t;
}

QString ligneSurlignee(const FenetreArene& f) {
    const QAbstractItemModel* m = f.listing->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, 0), Qt::BackgroundRole).isValid()) return m->data(m->index(r, 0)).toString();
    return {};
}

QColor fond(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}

} // namespace

class TestFenetreArene : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void reposEtAnimation();
    void glisser_data();
    void glisser();
    void roueTourneLeRobot();
    void tempsDuRobot();
    void listing_data();
    void listing();
    void capteurs();
    void police();
    void petiteFenetre();
    void cap_data();
    void cap();

private:
    std::unique_ptr<RobotSimule> Robot;
};

void TestFenetreArene::init() {
    Robot = std::make_unique<RobotSimule>();
    QString erreur;
    QVERIFY2(Robot->demarrer(&erreur), qPrintable(erreur));
}

void TestFenetreArene::cleanup() {
    Robot.reset();
}

// Still, the window asks nothing of the robot; a moving robot brings the frames back, and they
// stop again once it stands still.
void TestFenetreArene::reposEtAnimation() {
    FenetreArene f(*Robot);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_VERIFY(!f.anime());
    const int images = f.imagesPeintes();

    Robot->ecrireEeprom(0x100, Boucle);
    Robot->lancer(0x100);
    QTRY_VERIFY(f.anime());
    QTRY_VERIFY(f.imagesPeintes() > images + 5);
    QTRY_VERIFY(f.instantane().pose.x > Monde::poseDepart().x);

    Robot->reinitialiserArene(); // the program stops, the robot stands at its start
    QTRY_VERIFY_WITH_TIMEOUT(!f.anime(), 10000);
    QCOMPARE(f.instantane().pose.x, Monde::poseDepart().x);
}

// A drag moves the object under the mouse by as many millimetres as the mouse moved pixels.
void TestFenetreArene::glisser_data() {
    QTest::addColumn<QString>("objet");
    QTest::newRow("obstacle") << u"obstacle"_s;
    QTest::newRow("balise") << u"balise"_s;
    QTest::newRow("robot") << u"robot"_s;
}

void TestFenetreArene::glisser() {
    QFETCH(QString, objet);
    FenetreArene f(*Robot);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    VueArene* v = f.vue;
    QPointF avant;
    auto ou = [&](const RobotSimule::Instantane& i) {
        if (objet == u"obstacle") return i.obstacles[0].center();
        if (objet == u"balise") return QPointF(i.balises[2]);
        return QPointF(i.pose.x, i.pose.y);
    };
    avant = ou(Robot->instantane());
    // BA3 stands in the top-right corner: take it from inside the arena.
    const QPointF prise = objet == u"balise" ? avant + QPointF(-10, -10) : avant;
    const QPoint depart = v->versEcran(prise).toPoint();
    const QPoint arrivee = depart + QPoint(-60, 40);
    QTest::mousePress(v, Qt::LeftButton, {}, depart);
    QTest::mouseMove(v, depart + QPoint(-30, 20));
    QTest::mouseMove(v, arrivee);
    QTest::mouseRelease(v, Qt::LeftButton, {}, arrivee);
    const QPointF attendu = avant + v->versMonde(arrivee) - v->versMonde(depart);
    const QPointF apres = ou(Robot->instantane());
    QVERIFY2(std::abs(apres.x() - attendu.x()) < 0.01 && std::abs(apres.y() - attendu.y()) < 0.01,
             qPrintable(u"(%1, %2) au lieu de (%3, %4)"_s.arg(apres.x())
                            .arg(apres.y())
                            .arg(attendu.x())
                            .arg(attendu.y())));
    QCOMPARE(ou(f.instantane()), apres); // shown at once
}

void TestFenetreArene::roueTourneLeRobot() {
    FenetreArene f(*Robot);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QPointF centre = f.vue->versEcran({Monde::poseDepart().x, Monde::poseDepart().y});
    QWheelEvent molette(centre, f.vue->mapToGlobal(centre), {}, QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.vue, &molette);
    QCOMPARE(qRound(Robot->instantane().pose.cap * 180 / std::numbers::pi),
             2 * int(VueArene::Pas_Rotation_Degres));
}

// Pause, one step, run, speed and reset act on the robot's own time.
void TestFenetreArene::tempsDuRobot() {
    FenetreArene f(*Robot);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(!f.marche->isEnabled());
    QVERIFY(!f.unPas->isEnabled()); // no program runs

    Robot->ecrireEeprom(0x100, Boucle);
    f.pause->click();
    QVERIFY(Robot->suspendu());
    QVERIFY(f.marche->isEnabled() && !f.pause->isEnabled());
    Robot->lancer(0x100);
    QTRY_VERIFY(f.unPas->isEnabled());
    f.unPas->click();
    f.unPas->click();
    f.unPas->click();
    QCOMPARE(Robot->instantane().instructions, 3);
    QCOMPARE(Robot->instantane().compteur, 0x100);
    // The step's instruction is the one under way, as the robot carries it out.
    QCOMPARE(f.instantane().enCours, 0x104);
    QCOMPARE(f.compteur->text(), u"0104  0D 00  GOTO 0100"_s);

    f.vitesse->setValue(7);
    QCOMPARE(Robot->facteurTemps(), 7);
    f.marche->click();
    QVERIFY(!Robot->suspendu());
    QTRY_VERIFY(Robot->instantane().instructions > 2);

    f.reinitialiser->click();
    const RobotSimule::Instantane i = Robot->instantane();
    QCOMPARE(i.etat, Etat::Arrete);
    QCOMPARE(i.pose.x, Monde::poseDepart().x);
    QCOMPARE(i.roueGauche, 0.0);
    QCOMPARE(f.etat->text(), u"Arrêté"_s);
}

// The listing names the robot's bytes with the compiled labels only when the robot holds the
// compiled program; the current instruction is highlighted.
void TestFenetreArene::listing_data() {
    QTest::addColumn<QByteArray>("compile");
    QTest::addColumn<QStringList>("attendu");
    QTest::newRow("le programme compilé")
        << Boucle
        << QStringList{u"      BOUCLE:"_s, u"0100  02 00  MF 0"_s, u"0102  0E 01  GOTO BOUCLE (0100)"_s,
                       u"0104  0D 00  (suite)"_s};
    QTest::newRow("un autre programme compilé")
        << QByteArray("\x03\x00\x0E\x01\x0D\x00", 6)
        << QStringList{u"0100  02 00  MF 0"_s, u"0102  0E 01  GOTO 0100"_s, u"0104  0D 00  (suite)"_s};
    QTest::newRow("rien de compilé") << QByteArray()
                                     << QStringList{u"0100  02 00  MF 0"_s, u"0102  0E 01  GOTO 0100"_s,
                                                    u"0104  0D 00  (suite)"_s};
}

void TestFenetreArene::listing() {
    QFETCH(QByteArray, compile);
    QFETCH(QStringList, attendu);
    FenetreArene f(*Robot, [compile] {
        ProgrammeCompile p;
        if (compile.isEmpty()) return p;
        p.depart = 0x100;
        p.octets = compile;
        p.etiquettes = {{u"BOUCLE"_s, 0, 1}};
        return p;
    });
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Robot->ecrireEeprom(0x100, Boucle);
    QTRY_COMPARE(lignes(f), attendu);
    QCOMPARE(ligneSurlignee(f), QString()); // nothing has run
    Robot->suspendre(true);
    Robot->lancer(0x100);
    Robot->unPas();
    QTRY_COMPARE(ligneSurlignee(f), attendu.value(attendu.size() - 3)); // MF 0, under way
    Robot->unPas();
    QTRY_COMPARE(ligneSurlignee(f), attendu.value(attendu.size() - 2));
}

// The sensors the world sets light green, the others stay grey.
void TestFenetreArene::capteurs() {
    FenetreArene f(*Robot);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Robot->placerRobot({1930, 750, 0}); // 10 mm from the east wall: whiskers and radars, not the body
    QTRY_COMPARE(f.octetCapteurs->text(), u"$F8"_s);
    for (Monde::Capteur c : {Monde::CD, Monde::CG, Monde::RD, Monde::RG})
        QCOMPARE(fond(f.capteurs[size_t(c)]), QColor(0, 255, 0));
    for (Monde::Capteur c : {Monde::PC, Monde::BA1, Monde::BA2, Monde::BA3, Monde::BA4})
        QVERIFY(fond(f.capteurs[size_t(c)]) != QColor(0, 255, 0));
}

// The arena shows the same face whether the program that opens it chose a smaller font and a
// style sheet for its own windows (the program with its built-in robot) or not (ormel-sim).
void TestFenetreArene::police() {
    auto faces = [this](QStringList* vues) {
        FenetreArene f(*Robot);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        for (const QWidget* w :
             std::initializer_list<const QWidget*>{f.etat, f.temps, f.position, f.octetCapteurs,
                                                   f.capteurs[Monde::CD], f.marche, f.vitesse, f.vue}) {
            const QFontInfo i(w->font());
            *vues << w->objectName() + u' ' + i.family() + u' ' + QString::number(i.pixelSize());
        }
    };
    QStringList seule, dansLeProgramme;
    faces(&seule);
    const QFont avant = QApplication::font();
    QFont petite(u"DejaVu Serif"_s);
    petite.setPixelSize(9);
    QApplication::setFont(petite);
    qApp->setStyleSheet(u"QPushButton { padding: 0px; }"_s);
    faces(&dansLeProgramme);
    qApp->setStyleSheet(QString());
    QApplication::setFont(avant);
    QCOMPARE(dansLeProgramme, seule);
}

// A small window keeps a listing one can follow: the panel beside the arena scrolls instead,
// nothing of it is cut sideways, and its last controls are reached by scrolling.
void TestFenetreArene::petiteFenetre() {
    FenetreArene f(*Robot);
    f.resize(640, 360);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QTRY_COMPARE(f.size(), QSize(640, 360));
    const int ligne = f.listing->fontMetrics().lineSpacing();
    QVERIFY2(f.listing->viewport()->height() >= FenetreArene::Lignes_Listing_Minimum * ligne,
             qPrintable(QString::number(f.listing->viewport()->height() / ligne)));
    QVERIFY(f.defilement->verticalScrollBar()->maximum() > 0);
    QVERIFY(f.defilement->widget()->width() <= f.defilement->viewport()->width());
    QVERIFY(f.vue->width() >= f.vue->minimumSizeHint().width());
    f.defilement->ensureWidgetVisible(f.vitesse);
    const QRect vitesse(f.vitesse->mapTo(&f, QPoint()), f.vitesse->size());
    QTRY_VERIFY(f.rect().contains(vitesse));
}

// The heading as the panel writes it, in degrees from 0 to 359,9.
void TestFenetreArene::cap_data() {
    QTest::addColumn<double>("radians");
    QTest::addColumn<QString>("texte");
    const double pi = std::numbers::pi;
    QTest::newRow("droit vers l'est") << 0.0 << u"cap 0,0°"_s;
    QTest::newRow("un cheveu sous un tour : 0,0, pas 360,0") << -1e-9 << u"cap 0,0°"_s;
    QTest::newRow("vers le nord") << pi / 2 << u"cap 90,0°"_s;
    QTest::newRow("vers le sud") << -pi / 2 << u"cap 270,0°"_s;
    QTest::newRow("31,9 degrés") << 31.9 * pi / 180 << u"cap 31,9°"_s;
}

void TestFenetreArene::cap() {
    QFETCH(double, radians);
    QFETCH(QString, texte);
    FenetreArene f(*Robot);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    Robot->placerRobot({1000, 750, radians});
    QTRY_VERIFY2(f.position->text().contains(texte), qPrintable(f.position->text()));
}

QTEST_MAIN(TestFenetreArene)
#include "tst_fenetre_arene.moc"
