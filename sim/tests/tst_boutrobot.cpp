// The robot's end of the line with the time given by the test: the pace of the robot's own time
// (a window's speed, its pause and single step), and the robot's own messages, which suffer no
// fault while its answers wait for the delay asked for.
#include "sim/BoutRobot.h"

#include <QTest>

using namespace std::chrono;
using Instant = BoutRobot::Instant;
using Etat = LogiqueRobot::EtatProgramme;

namespace {

// MF 0, R 5, S, GOTO 0100 at 0100.
const QByteArray Avance_Puis_Arret("\x02\x00\x05\x05\x00\x00\x0E\x01\x0D\x00", 10);
// GOTO 0100 at 0100: a program that keeps the robot's time running.
const QByteArray Boucle("\x0E\x01\x0D\x00", 4);

struct Banc {
    LogiqueRobot logique;
    BoutRobot bout{logique};
    Instant t0 = BoutRobot::Horloge::now();

    Banc() { bout.aEmettre(t0); } // the robot's clock starts here
    Instant a(milliseconds ms) const { return t0 + ms; }
    void ligne(const QByteArray& texte, Instant t) {
        const QByteArray l = texte + '\r';
        bout.recevoir(l.constData(), l.size(), t);
    }
};

} // namespace

class TestBoutRobot : public QObject {
    Q_OBJECT

private slots:
    void facteur_data();
    void facteur();
    void auRepos();
    void suspendu();
    void unPas_data();
    void unPas();
    void messagesPropres_data();
    void messagesPropres();
};

// The robot's time runs at the pace in force while the wall clock runs: the part before a
// change keeps the old pace.
void TestBoutRobot::facteur_data() {
    QTest::addColumn<int>("avant");
    QTest::addColumn<int>("apres");
    QTest::addColumn<qint64>("tempsRobot"); // after 100 ms at "avant" then 100 ms at "apres", in µs

    QTest::newRow("x1") << 1 << 1 << 200000LL;
    QTest::newRow("x2") << 2 << 2 << 400000LL;
    QTest::newRow("x10") << 10 << 10 << 2000000LL;
    QTest::newRow("x1 puis x10") << 1 << 10 << 1100000LL;
    QTest::newRow("x10 puis x1") << 10 << 1 << 1100000LL;
    QTest::newRow("0 est pris pour x1") << 0 << 0 << 200000LL;
    QTest::newRow("au-delà de x10 : x10") << 25 << 25 << 2000000LL;
}

void TestBoutRobot::facteur() {
    QFETCH(int, avant);
    QFETCH(int, apres);
    QFETCH(qint64, tempsRobot);
    Banc b;
    b.logique.ecrireEeprom(0x100, Boucle);
    b.logique.lancer(0x100);
    b.bout.definirFacteurTemps(avant, b.t0);
    b.bout.aEmettre(b.a(50ms));
    b.bout.definirFacteurTemps(apres, b.a(100ms));
    b.bout.aEmettre(b.a(200ms));
    QCOMPARE(b.logique.temps(), tempsRobot);
}

// A robot that waits for a line does not age: the minute it stood idle before a load is no part
// of its time, which starts with its program.
void TestBoutRobot::auRepos() {
    Banc b;
    b.ligne("ADR H0100", b.a(60000ms));
    b.ligne("WD 0E", b.a(60000ms));
    b.ligne("WD 01", b.a(60000ms));
    b.ligne("WD 0D", b.a(60000ms));
    b.ligne("WD 00", b.a(60000ms));
    b.bout.aEmettre(b.a(120000ms));
    QCOMPARE(b.logique.temps(), 0);
    b.ligne("ADR H0100", b.a(120000ms));
    b.ligne("RU", b.a(120000ms));
    b.bout.aEmettre(b.a(120100ms));
    QCOMPARE(b.logique.temps(), 100000);
    b.ligne("S", b.a(120100ms));
    b.bout.aEmettre(b.a(180000ms));
    QCOMPARE(b.logique.temps(), 100000);
}

// Suspended, the program, the motors and the world wait; lines are still answered, and an edit of
// the world is still reported at once.
void TestBoutRobot::suspendu() {
    Banc b;
    b.logique.ecrireEeprom(0x100, Avance_Puis_Arret);
    b.ligne("ADR H0100", b.t0);
    b.ligne("RU", b.t0);
    b.bout.aEmettre(b.a(1ms));
    b.bout.suspendre(true, b.a(2ms));
    const qint64 temps = b.logique.temps();
    const qint64 instructions = b.logique.instructionsExecutees();
    const Pose pose = b.logique.monde().pose();

    b.ligne("PRA", b.a(10ms));
    QCOMPARE(b.bout.aEmettre(b.a(1000ms)), QByteArray("PORT A = 00\r\nOK\r\n"));
    QCOMPARE(b.logique.temps(), temps);
    QCOMPARE(b.logique.instructionsExecutees(), instructions);
    QCOMPARE(b.logique.monde().pose().x, pose.x);
    QVERIFY(!b.bout.prochaineEcheance()); // nothing to wake the robot for

    b.logique.monde().placerRobot({1930, 750, 0});
    const std::optional<Instant> echeance = b.bout.prochaineEcheance();
    QVERIFY(echeance && *echeance <= b.a(1000ms));
    QCOMPARE(b.bout.aEmettre(b.a(1001ms)), QByteArray("CAPTEUR = $F8\r\n"));

    b.bout.suspendre(false, b.a(1001ms));
    b.bout.aEmettre(b.a(1011ms));
    QCOMPARE(b.logique.temps(), temps + 10000);
}

// Each step runs the robot's time up to the program's next instruction and carries it out: the
// wait of an R is run through in one step, the motors turning meanwhile.
void TestBoutRobot::unPas_data() {
    QTest::addColumn<int>("pas");
    QTest::addColumn<int>("compteur");      // after that many steps
    QTest::addColumn<qint64>("tempsRobot"); // µs since the start
    QTest::addColumn<double>("x");

    QTest::newRow("MF 0") << 1 << 0x102 << 0LL << 300.0;
    QTest::newRow("R 5") << 2 << 0x104 << 1000LL << 300.128;
    QTest::newRow("S, après les 500 ms du R") << 3 << 0x106 << 502000LL << 300 + 0.128 * 501;
    QTest::newRow("GOTO, en deux instructions") << 5 << 0x100 << 504000LL << 300 + 0.128 * 501;
}

void TestBoutRobot::unPas() {
    QFETCH(int, pas);
    QFETCH(int, compteur);
    QFETCH(qint64, tempsRobot);
    QFETCH(double, x);
    Banc b;
    b.bout.suspendre(true, b.t0);
    b.logique.ecrireEeprom(0x100, Avance_Puis_Arret);
    b.ligne("ADR H0100", b.t0);
    b.ligne("RU", b.t0);
    QCOMPARE(b.bout.aEmettre(b.a(500ms)), QByteArray("OK\r\nOK\r\n"));
    QCOMPARE(b.logique.instructionsExecutees(), 0); // suspended since before the start
    const qint64 depart = b.logique.temps();
    for (int i = 0; i < pas; ++i)
        QVERIFY(b.bout.unPas(b.a(500ms)));
    QCOMPARE(b.logique.instructionsExecutees(), pas);
    QCOMPARE(b.logique.compteurProgramme(), compteur);
    QCOMPARE(b.logique.temps() - depart, tempsRobot);
    QCOMPARE(qRound(b.logique.monde().pose().x * 1000), qRound(x * 1000));
    QVERIFY(b.bout.suspendu());
    QCOMPARE(b.logique.etatProgramme(), Etat::EnMarche);
}

// The delay asked for holds back answers only: RESET, the sensor reports and the trace lines
// leave at their time, passing an answer still held back; a silent robot still sends them.
void TestBoutRobot::messagesPropres_data() {
    QTest::addColumn<int>("retard");
    QTest::addColumn<bool>("muet");
    QTest::addColumn<QByteArray>("a5ms");
    QTest::addColumn<QByteArray>("a400ms");

    QTest::newRow("sans retard") << 0 << false << QByteArray("RESET\r\nOK\r\nCAPTEUR = $F8\r\nPC 0100\r\n")
                                 << QByteArray("PC 0102\r\n");
    QTest::newRow("retard de 300 ms") << 300 << false << QByteArray("RESET\r\nCAPTEUR = $F8\r\nPC 0100\r\n")
                                      << QByteArray("OK\r\nPC 0102\r\n");
    QTest::newRow("muet : ni OK ni retard")
        << 300 << true << QByteArray("RESET\r\nCAPTEUR = $F8\r\nPC 0100\r\n") << QByteArray("PC 0102\r\n");
}

void TestBoutRobot::messagesPropres() {
    QFETCH(int, retard);
    QFETCH(bool, muet);
    QFETCH(QByteArray, a5ms);
    QFETCH(QByteArray, a400ms);
    Banc b;
    FautesRobot f;
    f.retardMs = retard;
    f.muet = muet;
    b.logique.definirFautes(f);
    b.logique.ecrireEeprom(0, QByteArray(1, char(LogiqueRobot::Option_Echo_Pc)));
    b.logique.ecrireEeprom(0x100, QByteArray("\x00\x00\xFF\xFF", 4)); // S, END
    b.bout.envoyer("RESET\r\n", b.t0);
    b.ligne("ADR H0100", b.a(1ms));
    b.logique.monde().placerRobot({1930, 750, 0});
    b.logique.lancer(0x100);
    QCOMPARE(b.bout.aEmettre(b.a(5ms)), a5ms);
    QCOMPARE(b.bout.aEmettre(b.a(400ms)), a400ms);
}

QTEST_GUILESS_MAIN(TestBoutRobot)
#include "tst_boutrobot.moc"
