// The EEPROM frame's address operations: AdrH, AdrL, "+", "-", the two address buttons, and the
// check of the robot's echo that decides whether an attempt is repeated.
#include "Commandant.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

using Lignes = QList<QByteArray>;
Q_DECLARE_METATYPE(Lignes)

class TstEepromAdresse : public QObject {
    Q_OBJECT
private slots:
    // The robot starts at address 0000. Its echo "AH hh(aaaa)" carries its new address, and both
    // address commands are accepted only when the low byte of that address matches the third and
    // fourth characters of the field, exactly as typed.
    void operations_data() {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QString>("champApres");
        QTest::addColumn<Lignes>("lignes");
        QTest::addColumn<bool>("accepte");
        QTest::addColumn<int>("refusees");

        QTest::newRow("+ de 00FF: page suivante, AH puis AL")
            << u"00FF"_s << u"Command21"_s << u"0100"_s << Lignes{"AH 01", "AL 00"} << true << 0;
        QTest::newRow("+ de 0010: AL seul")
            << u"0010"_s << u"Command21"_s << u"0011"_s << Lignes{"AL 11"} << true << 0;
        QTest::newRow("+ de FFFF: retour a 0000")
            << u"FFFF"_s << u"Command21"_s << u"0000"_s << Lignes{"AH 00", "AL 00"} << true << 0;
        // AH FF leaves the robot at 7F00 (a 24C256 has 15 address bits): its low byte 00 is not
        // the field's FF, so AdrH uses its three attempts before AL FF is accepted.
        QTest::newRow("- de 0000: FFFF") << u"0000"_s << u"Command22"_s << u"FFFF"_s
                                         << Lignes{"AH FF", "AH FF", "AH FF", "AL FF"} << false << 1;
        QTest::newRow("- de 0101: AL seul")
            << u"0101"_s << u"Command22"_s << u"0100"_s << Lignes{"AL 00"} << true << 0;
        // The robot echoes capitals; the field's "ab" never matches.
        QTest::newRow("minuscules: AL AB trois fois")
            << u"01ab"_s << u"Command20"_s << u"01ab"_s << Lignes{"AL AB", "AL AB", "AL AB"} << false << 1;
        QTest::newRow("minuscules: AH 01 trois fois")
            << u"01ab"_s << u"Command19"_s << u"01ab"_s << Lignes{"AH 01", "AH 01", "AH 01"} << false << 1;
        // A field of one character has no third and fourth characters to match.
        QTest::newRow("un caractere: AdrH")
            << u"5"_s << u"Command19"_s << u"5"_s << Lignes{"AH 05", "AH 05", "AH 05"} << false << 1;
        QTest::newRow("un caractere: AdrL")
            << u"5"_s << u"Command20"_s << u"5"_s << Lignes{"AL 05", "AL 05", "AL 05"} << false << 1;
        QTest::newRow("un caractere: + donne 0006")
            << u"5"_s << u"Command21"_s << u"0006"_s << Lignes{"AH 00", "AH 00", "AH 00", "AL 06"} << false
            << 1;
        QTest::newRow("pas hexadecimal: AH 00")
            << u"zz12"_s << u"Command19"_s << u"zz12"_s << Lignes{"AH 00", "AH 00", "AH 00"} << false << 1;
        QTest::newRow("0000: AH 00, AL 00")
            << u"1234"_s << u"Command24"_s << u"0000"_s << Lignes{"AH 00", "AL 00"} << true << 0;
        QTest::newRow("bouton de depart: 0100")
            << u"1234"_s << u"Command18"_s << u"0100"_s << Lignes{"AH 01", "AL 00"} << true << 0;
    }
    void operations() {
        QFETCH(QString, champ);
        QFETCH(QString, bouton);
        QFETCH(QString, champApres);
        QFETCH(Lignes, lignes);
        QFETCH(bool, accepte);
        QFETCH(int, refusees);
        Commandant c;
        BancSession& b = c.b;
        frm_ICMD* i = c.ICMD();
        i->Text3->setText(champ);
        auto* bt = i->findChild<QPushButton*>(bouton);
        QVERIFY(bt);
        bt->click();
        QCOMPARE(i->Text3->text(), champApres);
        QCOMPARE(b.lignes(), lignes);
        QCOMPARE(i->Dernier_Accepte, accepte);
        QCOMPARE(i->Adresses_Refusees(), refusees);
        // The receive zone holds what came in since the last attempt began.
        QVERIFY(b.session.Text5.texte().contains(QLatin1String("OK")));
    }

    // "OK" without any "(": each half is sent three times and given up silently.
    void okSansParenthese() {
        Commandant c;
        BancSession& b = c.b;
        FautesRobot f;
        f.perteEcho = 1;
        b.robot().definirFautes(f);
        frm_ICMD* i = c.ICMD();
        i->Text3->setText(u"0100"_s);
        i->Command19_Click();
        i->Command20_Click();
        QCOMPARE(b.lignes(), (Lignes{"AH 01", "AH 01", "AH 01", "AL 00", "AL 00", "AL 00"}));
        QCOMPARE(i->Adresses_Refusees(), 2);
        QVERIFY(!i->Dernier_Accepte);
        QVERIFY(b.boites.isEmpty());
    }

    // An "OK" left over in the receive zone does not count: each attempt empties it first.
    void ancienOkEfface() {
        Commandant c;
        BancSession& b = c.b;
        FautesRobot f;
        f.muet = true;
        b.robot().definirFautes(f);
        frm_ICMD* i = c.ICMD();
        b.session.Text5.definir(u"AL 00(0100)\r\nOK\r\n"_s);
        i->Text3->setText(u"0100"_s);
        i->Command20_Click();
        QCOMPARE(b.lignes(), (Lignes{"AL 00", "AL 00", "AL 00"}));
        QVERIFY(!i->Dernier_Accepte);
    }

    // Closing the window while an operation waits only hides it; the attempts stop at once and
    // the window goes once the operation has returned.
    void fermetureEnCours() {
        Commandant c;
        BancSession& b = c.b;
        FautesRobot f;
        f.muet = true;
        b.robot().definirFautes(f);
        QPointer<frm_ICMD> i = c.ICMD();
        i->show();
        i->Text3->setText(u"0100"_s);
        QTimer::singleShot(100, i, [i] { i->close(); });
        i->Command19_Click();
        QVERIFY(b.lignes().size() < 3);
        QTRY_VERIFY(!i);
    }
};

QTEST_MAIN(TstEepromAdresse)
#include "tst_eeprom_adresse.moc"
