// The sensor-report step on the session: "CAPTEUR" reports sent by the simulated robot, shown
// (the session's signals) and rewritten in the receive zone, once each.
#include "BancSession.h"

#include "session/Capteurs.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString Bonk = u"/Bonk.wav"_s;
const QString Bois = u"/woodblk.wav"_s;

// Runs action once, from inside whatever wait is running, as soon as a report is in its pause.
class PendantLaPause {
public:
    PendantLaPause(Session& s, std::function<void()> action) : S(s), Action(std::move(action)) {
        Guet.setInterval(2);
        QObject::connect(&Guet, &QTimer::timeout, [this] {
            if (S.capteurs().enPause() && !Fait) {
                Fait = true;
                Action();
            }
        });
        Guet.start();
    }
    bool Fait = false;

private:
    Session& S;
    std::function<void()> Action;
    QTimer Guet;
};

} // namespace

using Octets = QList<int>;
using Chocs = QList<bool>;

class TstCapteurs : public QObject {
    Q_OBJECT
private slots:
    void rapport_data() {
        QTest::addColumn<QByteArray>("recu");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<Octets>("octets");
        QTest::addColumn<Chocs>("chocs"); // the bit-8 indicator green
        QTest::addColumn<int>("bois");    // woodblock sounds
        QTest::newRow("F0") << QByteArray("CAPTEUR = $F0\r\n") << "Capteur= $F0\r\n" << Octets{0xF0}
                            << Chocs{false} << 1;
        QTest::newRow("08") << QByteArray("CAPTEUR = $08\r\n") << "Capteur= $08\r\n" << Octets{0x08}
                            << Chocs{true} << 0;
        QTest::newRow("lower-case digits a8") << QByteArray("CAPTEUR = $a8\r\n") << "Capteur= $a8\r\n"
                                              << Octets{0xA8} << Chocs{true} << 0;
        QTest::newRow("not hexadecimal reads 0") << QByteArray("CAPTEUR = $ZZ\r\n") << "Capteur= $ZZ\r\n"
                                                 << Octets{0} << Chocs{false} << 1;
        QTest::newRow("blank before the digits reads 0")
            << QByteArray("CAPTEUR = $ F\r\n") << "Capteur= $ F\r\n" << Octets{0} << Chocs{false} << 1;
        QTest::newRow("in the middle of text") << QByteArray("abCAPTEUR = $08\r\n") << "abCapteur= $08\r\n"
                                               << Octets{0x08} << Chocs{true} << 0;
        QTest::newRow("two in one read, one after the other")
            << QByteArray("CAPTEUR = $08 CAPTEUR = $F0 ") << "Capteur= $08 Capteur= $F0 " << Octets{0x08, 0xF0}
            << Chocs{true, false} << 1;
    }
    void rapport() {
        QFETCH(QByteArray, recu);
        QFETCH(QString, zone);
        QFETCH(Octets, octets);
        QFETCH(Chocs, chocs);
        QFETCH(int, bois);
        BancSession b;
        b.ligne->envoyerDuRobot(recu);
        QTRY_COMPARE(b.session.Text5.texte(), zone);
        QTRY_VERIFY(!b.session.capteurs().enPause());
        QCOMPARE(b.rapports, octets);
        QCOMPARE(b.chocs, chocs);
        QCOMPARE(b.compte(Bois), bois);
        QVERIFY(b.compte(Bonk) >= 1);
        // Handled once: the word is no longer found.
        b.sons.clear();
        b.session.capteurs().Etape();
        QCOMPARE(b.compte(Bonk), 0);
    }

    // The word cut between two reads, the first searched in vain: the search that follows takes
    // up early enough to find it whole, wherever the cut falls.
    void motCoupeEntreDeuxLectures_data() {
        QTest::addColumn<int>("coupe");
        for (int i = 1; i < 7; ++i)
            QTest::addRow("après %d lettre(s)", i) << i;
    }
    void motCoupeEntreDeuxLectures() {
        QFETCH(int, coupe);
        BancSession b;
        const QByteArray rapport = "xyCAPTEUR = $08\r\n";
        b.ligne->envoyerDuRobot(rapport.left(2 + coupe));
        QTRY_COMPARE(b.session.Text5.size(), 2 + coupe);
        b.session.capteurs().Etape();
        QVERIFY(b.rapports.isEmpty());
        b.ligne->envoyerDuRobot(rapport.mid(2 + coupe));
        QTRY_COMPARE(b.rapports, Octets{0x08});
        QCOMPARE(b.session.Text5.texte(), u"xyCapteur= $08\r\n"_s);
    }

    void motPasEnCapitales() {
        BancSession b;
        b.ligne->envoyerDuRobot("Capteur = $08\r\ncapteur = $08\r\n");
        QTRY_COMPARE(b.session.Text5.texte(), u"Capteur = $08\r\ncapteur = $08\r\n"_s);
        b.session.capteurs().Etape();
        QCOMPARE(b.session.Text5.texte(), u"Capteur = $08\r\ncapteur = $08\r\n"_s);
        QCOMPARE(b.compte(Bonk), 0);
        QVERIFY(b.rapports.isEmpty());
    }

    void incompletPuisComplet() {
        BancSession b;
        // The digits are there, nothing after them yet: a bonk on every tick, nothing else.
        b.ligne->envoyerDuRobot("CAPTEUR = $08");
        QTRY_COMPARE(b.session.Text5.texte(), u"CAPTEUR = $08"_s);
        QTRY_VERIFY(b.compte(Bonk) >= 5);
        QCOMPARE(b.session.Text5.texte(), u"CAPTEUR = $08"_s);
        QVERIFY(b.rapports.isEmpty());
        b.ligne->envoyerDuRobot("\r\n");
        QTRY_COMPARE(b.session.Text5.texte(), u"Capteur= $08\r\n"_s);
        QCOMPARE(b.rapports, Octets{0x08});
        QCOMPARE(b.compte(Bois), 0);
    }

    // The robot reports its sensor byte on its own when it changes.
    void octetDuRobot() {
        BancSession b;
        const QByteArray rapport = b.robot().changerCapteur(0xF0);
        QVERIFY(!rapport.isEmpty());
        b.ligne->envoyerDuRobot(rapport);
        QTRY_VERIFY(b.session.Text5.texte().contains(u"Capteur"_s));
        QTRY_VERIFY(!b.session.capteurs().enPause());
        QCOMPARE(b.rapports, Octets{0xF0});
        QCOMPARE(b.chocs, Chocs{false});
    }

    // The bit-8 pause lasts 300 ms, never less, and holds back nothing else: the receive path
    // goes on, and what the robot sends meanwhile shows at once.
    void receptionPendantLaPause() {
        BancSession b;
        bool vuPendantLaPause = false;
        QTimer guet;
        guet.setInterval(2);
        QObject::connect(&guet, &QTimer::timeout, [&] {
            if (b.session.capteurs().enPause() && b.session.Text5.texte().contains(u"abc"_s))
                vuPendantLaPause = true;
        });
        guet.start();
        PendantLaPause envoi(b.session, [&] { b.ligne->envoyerDuRobot("abc"); });
        QElapsedTimer chrono;
        QObject::connect(&b.session, &Session::rapportCapteur, [&] { chrono.start(); });
        qint64 pause = -1;
        QObject::connect(&b.session, &Session::choc, [&] { pause = chrono.elapsed(); });
        b.ligne->envoyerDuRobot("CAPTEUR = $00\r\n");
        QTRY_VERIFY(envoi.Fait);
        QTRY_VERIFY(!b.session.capteurs().enPause());
        QVERIFY(vuPendantLaPause);
        QCOMPARE(b.session.Text5.texte(), u"Capteur= $00\r\nabc"_s);
        QVERIFY2(pause >= EtapeCapteurs::Pause_Choc_ms, qPrintable(QString::number(pause)));
    }

    // A sequence that waits with Delay while a report pauses: its wait is not stretched by the
    // pause (the pause has a timer of its own, not the one shared by every Delay).
    void pauseNeRetientPasLesAttentes() {
        BancSession b;
        b.ligne->envoyerDuRobot("CAPTEUR = $00\r\n");
        QTRY_VERIFY(b.session.capteurs().enPause());
        // The pause does not hold the Delay timer every sequence waits on...
        QVERIFY(!b.session.Timer_Delay.isActive());
        QElapsedTimer chrono;
        chrono.start();
        // ...and a Delay started during it keeps its own duration.
        bool pendant = false;
        QTimer::singleShot(1, &b.session, [&] { pendant = b.session.Timer_Delay.interval() == 20; });
        b.session.Delay(20);
        QVERIFY(chrono.elapsed() >= 20);
        QVERIFY(pendant);
    }

    // A second report arrives while the first waits in its pause, and receive ticks fall inside
    // the pause (the real ones, and more driven by hand here). They read the second report into
    // the zone and leave both reports alone; the first is rewritten once, then the second is
    // handled once on its own.
    void rapportPendantLaPause() {
        BancSession b;
        QTimer ticks;
        ticks.setInterval(2);
        int ticksDansLaPause = 0, bonksDansLaPause = 0;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (!b.session.capteurs().enPause()) return;
            const int avant = b.compte(Bonk);
            b.session.Timer1_Timer();
            ++ticksDansLaPause;
            bonksDansLaPause += b.compte(Bonk) - avant;
        });
        PendantLaPause second(b.session, [&] {
            b.ligne->envoyerDuRobot("CAPTEUR = $50\r\n");
            ticks.start();
        });
        b.ligne->envoyerDuRobot("CAPTEUR = $F0\r\n");
        QTRY_COMPARE(b.session.Text5.texte(), u"Capteur= $F0\r\nCapteur= $50\r\n"_s);
        QTRY_VERIFY(!b.session.capteurs().enPause());
        QVERIFY(second.Fait);
        QCOMPARE(bonksDansLaPause, 0);
        QVERIFY(ticksDansLaPause > 10);
        // Two pauses, one woodblock each; the indicators show the second report last.
        QCOMPARE(b.compte(Bois), 2);
        QCOMPARE(b.rapports, (Octets{0xF0, 0x50}));
        QCOMPARE(b.chocs, (Chocs{false, false}));
    }

    // A sender empties the zone during the pause: the report has gone, nothing is written back.
    void zoneVideePendantLaPause() {
        BancSession b;
        PendantLaPause vider(b.session, [&] { b.session.Text5.vider(); });
        b.ligne->envoyerDuRobot("xyCAPTEUR = $00\r\n");
        QTRY_VERIFY(vider.Fait);
        QTRY_VERIFY(!b.session.capteurs().enPause());
        QTRY_COMPARE(b.compte(Bois), 1);
        QCOMPARE(b.session.Text5.texte(), QString());
    }
};

QTEST_GUILESS_MAIN(TstCapteurs)
#include "tst_capteurs.moc"
