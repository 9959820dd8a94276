// The robot's end of the line with the time given by the test: the robot's own messages, which
// suffer no fault while its answers wait for the delay asked for.
#include "sim/BoutRobot.h"

#include <QTest>

using namespace std::chrono;
using Instant = BoutRobot::Instant;

namespace {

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
    void messagesPropres_data();
    void messagesPropres();
};

// The delay asked for holds back answers only: RESET, the sensor reports and the trace lines
// leave at their time, passing an answer still held back.
void TestBoutRobot::messagesPropres_data() {
    QTest::addColumn<int>("retard");
    QTest::addColumn<QByteArray>("a5ms");
    QTest::addColumn<QByteArray>("a400ms");

    QTest::newRow("sans retard") << 0 << QByteArray("RESET\r\nOK\r\nCAPTEUR = $F8\r\nPC 0100\r\n")
                                 << QByteArray("PC 0102\r\n");
    QTest::newRow("retard de 300 ms")
        << 300 << QByteArray("RESET\r\nCAPTEUR = $F8\r\nPC 0100\r\n") << QByteArray("OK\r\nPC 0102\r\n");
}

void TestBoutRobot::messagesPropres() {
    QFETCH(int, retard);
    QFETCH(QByteArray, a5ms);
    QFETCH(QByteArray, a400ms);
    Banc b;
    FautesRobot f;
    f.retardMs = retard;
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
