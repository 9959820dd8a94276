// The EEPROM frame's Write, Read and runProg, and what the robot's EEPROM holds afterwards.
#include "Commandant.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

using Lignes = QList<QByteArray>;

class TstEepromEcriture : public QObject {
    Q_OBJECT
private slots:
    // The last two characters of the data field, read as hexadecimal; anything else is 00.
    void donnee_data() {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QByteArray>("ligne");
        QTest::addColumn<int>("octet");
        QTest::newRow("A5") << u"A5"_s << "WD A5"_ba << 0xA5;
        QTest::newRow("minuscules") << u"1f"_s << "WD 1F"_ba << 0x1F;
        QTest::newRow("vide") << QString() << "WD 00"_ba << 0x00;
        QTest::newRow("pas hexadecimal") << u"zz"_s << "WD 00"_ba << 0x00;
        QTest::newRow("XX") << u"XX"_s << "WD 00"_ba << 0x00;
        QTest::newRow("trois caracteres") << u"123"_s << "WD 23"_ba << 0x23;
        QTest::newRow("un caractere") << u"7"_s << "WD 07"_ba << 0x07;
        QTest::newRow("blanc devant") << u" 7"_s << "WD 00"_ba << 0x00;
    }
    void donnee() {
        QFETCH(QString, champ);
        QFETCH(QByteArray, ligne);
        QFETCH(int, octet);
        Commandant c;
        BancSession& b = c.b;
        frm_ICMD* i = c.ICMD();
        i->Text4->setText(champ);
        i->Command17->click();
        QCOMPARE(b.lignes(), Lignes{ligne});
        QVERIFY(i->Dernier_Accepte);
        QCOMPARE(int(quint8(b.robot().eeprom().at(0))), octet);
        QCOMPARE(b.robot().adresseCourante(), 1);
    }

    // The echo alone accepts a write: without "OK" it goes through once GetAck has given up.
    // Without the echo, all five attempts go out and the robot's EEPROM is left alone.
    void reprises_data() {
        QTest::addColumn<double>("perteOk");
        QTest::addColumn<double>("perteEcho");
        QTest::addColumn<int>("envois");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("echo sans OK") << 1.0 << 0.0 << 1 << true;
        QTest::newRow("OK sans echo") << 0.0 << 1.0 << 5 << false;
    }
    void reprises() {
        QFETCH(double, perteOk);
        QFETCH(double, perteEcho);
        QFETCH(int, envois);
        QFETCH(bool, accepte);
        Commandant c;
        BancSession& b = c.b;
        FautesRobot f;
        f.perteOk = perteOk;
        f.perteEcho = perteEcho;
        b.robot().definirFautes(f);
        frm_ICMD* i = c.ICMD();
        i->Text4->setText(u"3C"_s);
        i->Command17_Click();
        QCOMPARE(b.lignes(), Lignes(envois, "WD 3C"));
        QCOMPARE(i->Dernier_Accepte, accepte);
        QCOMPARE(b.robot().eeprom().at(0) == char(0x3C), accepte);
        QVERIFY(b.boites.isEmpty());
    }

    // Read asks for the byte at the low byte of the field, in the robot's current page; its
    // answer only shows in the receive zone.
    void lecture() {
        Commandant c;
        BancSession& b = c.b;
        b.robot().ecrireEeprom(0x0034, "\x5A");
        frm_ICMD* i = c.ICMD();
        i->Text3->setText(u"1234"_s);
        i->Text4->setText(u"11"_s);
        i->Command16->click();
        QVERIFY(b.attendreLignes(1));
        QCOMPARE(b.lignes(), Lignes{"RD 34"});
        QTRY_VERIFY(b.session.Text5.texte().contains(u"RD 34(0034)=5A"_s));
        QCOMPARE(i->Text4->text(), u"11"_s);
    }

    void lancement() {
        Commandant c;
        BancSession& b = c.b;
        frm_ICMD* i = c.ICMD();
        // The robot runs what it holds from its address, 0000 here: a loop on itself.
        b.robot().ecrireEeprom(0x0000, QByteArray("\x0E\x00\x0D\x00", 4));
        i->Command23->click();
        QVERIFY(b.attendreLignes(1));
        QCOMPARE(b.lignes(), Lignes{"RU"});
        QTRY_VERIFY(b.robot().enMarche());
    }

    // A write cut short by the window's closing: no further attempt, no crash, the window goes.
    void fermetureEnCours() {
        Commandant c;
        BancSession& b = c.b;
        FautesRobot f;
        f.perteEcho = 1;
        b.robot().definirFautes(f);
        QPointer<frm_ICMD> i = c.ICMD();
        i->show();
        QTimer::singleShot(150, i, [i] { i->close(); });
        i->Command17_Click();
        QVERIFY(b.lignes().size() < 5);
        QTRY_VERIFY(!i);
        // The next use opens a fresh window.
        QVERIFY(c.ICMD());
        QCOMPARE(c.ICMD()->Text4->text(), u"00"_s);
    }
};

QTEST_MAIN(TstEepromEcriture)
#include "tst_eeprom_ecriture.moc"
