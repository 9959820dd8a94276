// The robot's end of a line, on a clock the test gives: when each line reaches the robot and
// when each part of its answer reaches the PC, at a line speed and with the EEPROM's write time.
#include "sim/BoutRobot.h"

#include <QTest>

using namespace std::chrono;
using Instant = BoutRobot::Instant;
using Instants = QList<qint64>; // nanoseconds after the PC's write

Q_DECLARE_METATYPE(Instants)

namespace {

// n characters on the wire, as the line counts them.
qint64 fil(qsizetype n, int bauds, double bits) {
    return qint64(double(n) * bits * 1e9 / double(bauds) + 0.5);
}

} // namespace

class TstBoutRobot : public QObject {
    Q_OBJECT
private slots:
    void temps_data() {
        QTest::addColumn<int>("bauds");
        QTest::addColumn<double>("bits");
        QTest::addColumn<int>("ecritureUs");
        QTest::addColumn<QByteArray>("envoi");
        QTest::addColumn<Instants>("arrivees");       // each line's CR at the robot
        QTest::addColumn<Instants>("departs");        // each part of the answers at the PC
        QTest::addColumn<QByteArrayList>("morceaux"); // what arrives then

        const int b = 4800;
        const qint64 ligne = fil(6, b, 10), echo = fil(13, b, 10), ok = fil(4, b, 10);
        QTest::newRow("4800 8N1: the echo, then its OK")
            << b << 10.0 << 0 << QByteArray("AL 00\r") << Instants{ligne}
            << Instants{ligne + echo, ligne + echo + ok} << QByteArrayList{"AL 00(0000)\r\n", "OK\r\n"};
        const qint64 l11 = fil(6, 9600, 11), e11 = fil(13, 9600, 11), o11 = fil(4, 9600, 11);
        QTest::newRow("9600 8E1: eleven bits a character")
            << 9600 << 11.0 << 0 << QByteArray("AL 00\r") << Instants{l11}
            << Instants{l11 + e11, l11 + e11 + o11} << QByteArrayList{"AL 00(0000)\r\n", "OK\r\n"};
        QTest::newRow("a write answered after the chip's 5 ms")
            << b << 10.0 << 5000 << QByteArray("WD 3C\r") << Instants{ligne}
            << Instants{ligne + 5000000 + echo, ligne + 5000000 + echo + ok}
            << QByteArrayList{"WD 3C(0000)\r\n", "OK\r\n"};
        // The second line reaches the robot at its own CR, and its answer follows the first one's.
        QTest::newRow("two lines in one write")
            << b << 10.0 << 0 << QByteArray("AL 00\rAL 01\r") << Instants{ligne, 2 * ligne}
            << Instants{ligne + echo, ligne + echo + ok, ligne + 2 * echo + ok, ligne + 2 * echo + 2 * ok}
            << QByteArrayList{"AL 00(0000)\r\n", "OK\r\n", "AL 01(0001)\r\n", "OK\r\n"};
        QTest::newRow("no speed: the whole answer at once")
            << 0 << 10.0 << 0 << QByteArray("AL 00\r") << Instants{0} << Instants{0}
            << QByteArrayList{"AL 00(0000)\r\nOK\r\n"};
        // The robot takes the next line once the chip is done with the byte.
        QTest::newRow("a line during a write waits for it")
            << 0 << 10.0 << 5000 << QByteArray("WD 3C\rAL 00\r") << Instants{0, 0} << Instants{5000000}
            << QByteArrayList{"WD 3C(0000)\r\nOK\r\nAL 00(0000)\r\nOK\r\n"};
    }
    void temps() {
        QFETCH(int, bauds);
        QFETCH(double, bits);
        QFETCH(int, ecritureUs);
        QFETCH(QByteArray, envoi);
        QFETCH(Instants, arrivees);
        QFETCH(Instants, departs);
        QFETCH(QByteArrayList, morceaux);
        LogiqueRobot logique;
        BoutRobot bout(logique);
        bout.definirVitesse(bauds, bits);
        bout.definirTempsEcriture(microseconds(ecritureUs));
        const Instant t0 = BoutRobot::Horloge::now();
        bout.recevoir(envoi.constData(), envoi.size(), t0);

        QCOMPARE(bout.lignes().size(), arrivees.size());
        for (qsizetype i = 0; i < arrivees.size(); ++i)
            QCOMPARE(duration_cast<nanoseconds>(bout.lignes()[i].quand - t0).count(), arrivees[i]);
        // Each part leaves at its instant, not a microsecond before.
        for (qsizetype i = 0; i < departs.size(); ++i) {
            const Instant quand = t0 + nanoseconds(departs[i]);
            QCOMPARE(bout.aEmettre(quand - microseconds(1)), QByteArray());
            QCOMPARE(bout.prochaineEcheance().value_or(Instant{}), quand);
            QCOMPARE(bout.aEmettre(quand), morceaux[i]);
        }
        QVERIFY(!bout.prochaineEcheance());
    }

    // A write whose echo was lost stands for a line that came garbled: the robot stored nothing
    // and its "OK" comes without the chip's write time.
    void ecritureNonFaite() {
        LogiqueRobot logique;
        FautesRobot f;
        f.perteEcho = 1;
        logique.definirFautes(f);
        BoutRobot bout(logique);
        bout.definirTempsEcriture(milliseconds(5));
        const Instant t0 = BoutRobot::Horloge::now();
        bout.recevoir("WD 3C\r", 6, t0);
        QCOMPARE(bout.aEmettre(t0), QByteArray("OK\r\n"));
        QCOMPARE(logique.adresseCourante(), 0);
    }

    // A cut line loses what was on its way, and what comes after it does not wait behind that.
    void coupure() {
        LogiqueRobot logique;
        BoutRobot bout(logique);
        bout.definirVitesse(4800, 10);
        const Instant t0 = BoutRobot::Horloge::now();
        bout.recevoir("AL 00\r", 6, t0);
        bout.couper();
        const Instant t1 = t0 + milliseconds(2);
        bout.recevoir("AL 01\r", 6, t1);
        const qint64 ligne = fil(6, 4800, 10), echo = fil(13, 4800, 10);
        QCOMPARE(duration_cast<nanoseconds>(bout.lignes().last().quand - t1).count(), ligne);
        QCOMPARE(bout.aEmettre(t1 + nanoseconds(ligne + echo)), QByteArray("AL 01(0001)\r\n"));
    }
};

QTEST_GUILESS_MAIN(TstBoutRobot)
#include "tst_bout_robot.moc"
