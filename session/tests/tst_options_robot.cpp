// The robot's option bytes and pointers, read and written on the session against the simulated
// robot's logic.
#include "BancSession.h"

#include "session/OptionsRobot.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Lignes = QList<QByteArray>;

// Every case builds its own bench and reserves the session before using the options object. The
// plain cases run against the simulated robot's EEPROM. The failure cases queue canned replies
// instead, so the exchange runs dry at a chosen line.
class TstOptionsRobot : public QObject {
    Q_OBJECT
private slots:
    void lecture() {
        BancSession b;
        // Six bytes from address 0: A5 and 03 come back as option bytes 0 and 1, then 12 34 and 56
        // 78 as two pointers, high byte first.
        b.robot().ecrireEeprom(0, QByteArray("\xA5\x03\x12\x34\x56\x78", 6));
        QList<QPair<int, int>> octets;
        QStringList pointeurs;
        OptionsRobot& o = b.session.options();
        QObject::connect(&o, &OptionsRobot::octetLu, [&](int r, int v) { octets << qMakePair(r, v); });
        QObject::connect(&o, &OptionsRobot::pointeurLu, [&](int r, const QString& t) { pointeurs << t; Q_UNUSED(r); });
        // Declared after the bench, so the reservation is released before the session it came from
        // is destroyed.
        std::unique_ptr<Exclusivite> e = b.session.reserver(u"Pic Options"_s);
        QVERIFY(o.lire(*e));
        QCOMPARE(octets, (QList<QPair<int, int>>{{0, 0xA5}, {1, 0x03}}));
        QCOMPARE(pointeurs, (QStringList{u"1234"_s, u"5678"_s}));
        // The address goes out once; the six reads that follow rely on the robot advancing it.
        QCOMPARE(b.lignes(), (Lignes{"ADR H0000"} + Lignes(6, "READ")));
    }

    // An answer without the marker leaves its byte alone; a missing "OK" stops the reading there
    // and says which line went unconfirmed.
    void lectureIncomplete() {
        BancSession b;
        // The first reply confirms ADR. The 0F answer yields no byte, but its OK lets the reading
        // go on; the 0E answer yields 07. Nothing is left for the third READ, which therefore
        // fails.
        b.repondre({"OK\r\n", "R 0F0000=FF\r\nOK\r\n", "R 0E0001=07\r\nOK\r\n"});
        QList<int> octets;
        OptionsRobot& o = b.session.options();
        QObject::connect(&o, &OptionsRobot::octetLu, [&](int, int v) { octets << v; });
        std::unique_ptr<Exclusivite> e = b.session.reserver(u"Pic Options"_s);
        QString echec;
        QVERIFY(!o.lire(*e, &echec));
        QCOMPARE(octets, QList<int>{0x07});
        QCOMPARE(echec, u"le robot n'a pas confirmé « READ »"_s);
        QCOMPARE(b.lignes(), (Lignes{"ADR H0000", "READ", "READ", "READ"}));
    }

    void ecriture_data() {
        QTest::addColumn<QString>("ptrProg");
        QTest::addColumn<QString>("ptrData");
        QTest::addColumn<QByteArray>("eeprom");
        // The explicit length 6 keeps the bytes after the first zero, where a plain C string would
        // end.
        QTest::newRow("ordinaires") << u"0100"_s << u"0000"_s << QByteArray("\x05\x00\x01\x00\x00\x00", 6);
        // Pointers are fitted to four digits: 100 is padded to 0100, and 1A2B3 keeps its last
        // four, A2B3.
        QTest::newRow("trois chiffres, cinq chiffres, vide")
            << u"100"_s << u"1A2B3"_s << QByteArray("\x05\x00\x01\x00\xA2\xB3", 6);
        QTest::newRow("vide") << QString() << QString() << QByteArray("\x05\x00\x00\x00\x00\x00", 6);
    }
    void ecriture() {
        QFETCH(QString, ptrProg);
        QFETCH(QString, ptrData);
        QFETCH(QByteArray, eeprom);
        BancSession b;
        std::unique_ptr<Exclusivite> e = b.session.reserver(u"Envoie"_s);
        QVERIFY(b.session.options().ecrire(0x05, 0x00, ptrProg, ptrData, *e));
        QCOMPARE(b.robot().eeprom().left(6), eeprom);
        QCOMPARE(b.lignes().first(), QByteArray("ADR H0000"));
        // One ADR and six writes, one per byte.
        QCOMPARE(b.lignes().size(), 7);
    }

    // The robot stops answering after two writes: no line goes after the unconfirmed one, and
    // the failure names it.
    void ecritureInterrompue() {
        BancSession b;
        // The address line uses up the first OK and WRT H01 the second, so WRT H02 is the one left
        // unconfirmed.
        b.repondre({"OK\r\n", "OK\r\n"});
        std::unique_ptr<Exclusivite> e = b.session.reserver(u"Envoie"_s);
        QString echec;
        QVERIFY(!b.session.options().ecrire(0x01, 0x02, u"0100"_s, u"0000"_s, *e, &echec));
        QCOMPARE(echec, u"le robot n'a pas confirmé « WRT H02 »"_s);
        QCOMPARE(b.lignes(), (Lignes{"ADR H0000", "WRT H01", "WRT H02"}));
    }
};

QTEST_GUILESS_MAIN(TstOptionsRobot)
#include "tst_options_robot.moc"
