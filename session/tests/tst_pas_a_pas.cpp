// The robot's one-step command on the session, against the simulated robot's logic: "D" carries
// out one instruction and the robot names it; the answer read among whatever else the robot
// sends; a robot whose firmware has no step, or says nothing, told apart.
#include "BancSession.h"

#include "session/PasAPas.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TstPasAPas : public QObject {
    Q_OBJECT
private slots:
    void lire_data() {
        QTest::addColumn<QString>("recu");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("issue");
        QTest::addColumn<int>("adresse");
        QTest::addColumn<QString>("arret");
        using I = PasRobot::Issue;
        QTest::newRow("trace puis OK") << u"PC 0104 CODE 0B 01\r\nOK\r\n"_s << true << int(I::Fait) << 0x104 << QString();
        QTest::newRow("parmi un rapport des capteurs")
            << u"Capteur = $18\r\nPC 7FFE CODE ff ff\r\nOK\r\n"_s << true << int(I::Fait) << 0x7FFE << QString();
        QTest::newRow("faute") << u"PC 0100 CODE 42 00\r\nARRET 0100 : OPCODE 42 INCONNU\r\nOK\r\n"_s << true
                               << int(I::Fait) << 0x100 << u"ARRET 0100 : OPCODE 42 INCONNU"_s;
        QTest::newRow("OK seul") << u"OK\r\n"_s << true << int(I::SansTrace) << -1 << QString();
        QTest::newRow("trace incomplète") << u"PC 01 CODE 0B\r\nOK\r\n"_s << true << int(I::SansTrace) << -1 << QString();
        QTest::newRow("rien") << QString() << false << int(I::SansReponse) << -1 << QString();
    }
    void lire() {
        QFETCH(QString, recu);
        QFETCH(bool, ok);
        const PasRobot p = PasAPas::Lire(recu, ok);
        QTEST(int(p.issue), "issue");
        QTEST(p.adresse, "adresse");
        QTEST(p.arret, "arret");
    }

    // Each "D" is one instruction, in order, its two bytes named; the robot then waits for the next.
    void pasDuRobotSimule() {
        BancSession b;
        b.robot().ecrireEeprom(0x100, QByteArray::fromHex("0101 0E01 0D00"));
        // Not running, the robot starts at its current address on the first "D".
        b.robot().traiterLigne("ADR H0100");
        std::unique_ptr<Exclusivite> e = b.session.reserver(u"Pas à pas"_s);
        QVERIFY(e);
        const QList<std::tuple<int, int, int>> attendu{{0x100, 0x01, 0x01}, {0x102, 0x0E, 0x01}, {0x104, 0x0D, 0x00},
                                                       {0x100, 0x01, 0x01}};
        for (const auto& [adresse, opcode, operande] : attendu) {
            const PasRobot p = PasAPas::Pas(b.session, *e);
            QVERIFY(p.fait());
            QCOMPARE(p.adresse, adresse);
            QCOMPARE(int(p.opcode), opcode);
            QCOMPARE(int(p.operande), operande);
        }
        QCOMPARE(b.robot().etatProgramme(), LogiqueRobot::EtatProgramme::EnPause);
        QCOMPARE(b.lignes().count("D"), 4);
    }

    // A firmware without a step answers "OK" alone, or nothing: told apart, nothing else sent.
    void robotSansPasAPas_data() {
        QTest::addColumn<QByteArrayList>("reponses");
        QTest::addColumn<int>("issue");
        QTest::newRow("OK seul") << QByteArrayList{"OK\r\n"} << int(PasRobot::Issue::SansTrace);
        QTest::newRow("muet") << QByteArrayList{} << int(PasRobot::Issue::SansReponse);
    }
    void robotSansPasAPas() {
        QFETCH(QByteArrayList, reponses);
        BancSession b;
        b.repondre(reponses);
        std::unique_ptr<Exclusivite> e = b.session.reserver(u"Pas à pas"_s);
        const PasRobot p = PasAPas::Pas(b.session, *e);
        QTEST(int(p.issue), "issue");
        QVERIFY(PasAPas::Explication(p).contains(u"pas à pas"_s));
        QCOMPARE(b.lignes(), QList<QByteArray>{"D"});
    }
};

QTEST_GUILESS_MAIN(TstPasAPas)
#include "tst_pas_a_pas.moc"
