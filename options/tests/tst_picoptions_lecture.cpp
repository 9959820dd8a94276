// The options window as it loads: the six bytes read from the robot, and what stops the reading.
#include "Repondeur.h"
#include "app/tests/Banc.h"
#include "options/Frm_PicOptions.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QTest>

namespace {

// The boxes of a column as a byte, bit i for box i.
int octet(const std::array<QCheckBox*, 8>& cases) {
    int v = 0;
    for (int i = 0; i < 8; ++i)
        v |= cases[i]->isChecked() ? 1 << i : 0;
    return v;
}

QByteArray lecture(int adresse, const char* octet) {
    return "R 0E" + QByteArray::number(adresse, 16).rightJustified(4, '0') + '=' + octet + "\r\nOK\r\n";
}

} // namespace

class TstPicOptionsLecture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    // Loading, hiding, showing again without reading, and unloading by the frame.
    void cycleDeVie() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        b.robot.ecrireEeprom(0, QByteArray::fromHex("A53C12ABCDEF"));
        frm_Analyse_Bas_Niveau* F = b.F();

        F->Check5->click();
        Frm_PicOptions* o = Frm_PicOptions::Instance(false);
        QVERIFY(o);
        QVERIFY(o->isVisible());
        QCOMPARE(o->windowTitle(), QStringLiteral("Pic Options"));
        // A5: Auto Run, Echo Code and the sixth and eighth boxes.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(o->Check1[i]->isChecked(), i == 0 || i == 2 || i == 5 || i == 7);
        QCOMPARE(octet(o->Check2), 0x3C);
        QCOMPARE(o->Text1->text(), QStringLiteral("12AB"));
        QCOMPARE(o->Text2->text(), QStringLiteral("CDEF"));
        QCOMPARE(b.robot.octetsRecus(), QByteArray("ADR H0000\r\n") + QByteArray("READ\r\n").repeated(6));
        QVERIFY(o->Command1->isEnabled());
        QVERIFY(F->Check5->isChecked());

        // Unticking hides; ticking again shows the same values without a word to the robot.
        b.robot.effacerHistorique();
        o->Check1[1]->setChecked(true);
        F->Check5->click();
        QVERIFY(!o->isVisible());
        QCOMPARE(Frm_PicOptions::Instance(false), o);
        F->Check5->click();
        QVERIFY(o->isVisible());
        QVERIFY(o->Check1[1]->isChecked());
        QCOMPARE(o->Text1->text(), QStringLiteral("12AB"));
        Banc::patienter(100);
        QVERIFY(b.robot.lignesRecues().isEmpty());

        // Closing by the frame unloads it and unticks "Pic Options"; the next tick reads again.
        o->close();
        QVERIFY(!F->Check5->isChecked());
        QTRY_VERIFY(!Frm_PicOptions::Instance(false));
        b.robot.ecrireEeprom(0, QByteArray::fromHex("0000"));
        F->Check5->click();
        o = Frm_PicOptions::Instance(false);
        QVERIFY(o);
        QCOMPARE(octet(o->Check1), 0);
        QCOMPARE(b.robot.lignesRecues().size(), 7);
    }

    // Answers the robot's own software might give, and the acknowledgement missing at each step.
    void reponses_data() {
        QTest::addColumn<QByteArrayList>("reponses");
        QTest::addColumn<int>("octet1");
        QTest::addColumn<int>("octet2");
        QTest::addColumn<QString>("ptrProg");
        QTest::addColumn<QString>("ptrData");
        QTest::addColumn<int>("lignes");

        const QByteArray ok = "OK\r\n";
        const QByteArrayList completes = {ok,
                                          lecture(0, "81"),
                                          lecture(1, "7e"),
                                          lecture(2, "02"),
                                          lecture(3, "00"),
                                          lecture(4, "3F"),
                                          lecture(5, "FF")};
        QTest::newRow("six octets, chiffres en minuscules")
            << completes << 0x81 << 0x7E << QStringLiteral("0200") << QStringLiteral("3FFF") << 7;
        QTest::newRow("sans 0E : les cases restent")
            << QByteArrayList{ok,
                              "R 0F0000=FF\r\nOK\r\n",
                              "R0E00001=FF\r\nOK\r\n",
                              lecture(2, "12"),
                              lecture(3, "34"),
                              lecture(4, "56"),
                              lecture(5, "78")}
            << 0 << 0 << QStringLiteral("1234") << QStringLiteral("5678") << 7;
        // Characters 10 and 11 are taken as they come, even when they are not digits.
        QTest::newRow("pointeurs sans contrôle")
            << QByteArrayList{ok,
                              lecture(0, "01"),
                              lecture(1, "02"),
                              ok,
                              "R 0E0003=7\r\nOK",
                              "abcdefghiXYZ OK\r\n",
                              lecture(5, "00")}
            << 1 << 2 << QStringLiteral("7\r") << QStringLiteral("XY00") << 7;
        QTest::newRow("muet après l'adresse")
            << QByteArrayList{ok} << 0 << 0 << QStringLiteral("0100") << QStringLiteral("0000") << 2;
        QTest::newRow("muet au deuxième octet")
            << completes.mid(0, 2) << 0x81 << 0 << QStringLiteral("0100") << QStringLiteral("0000") << 3;
        QTest::newRow("muet au bas de Ptr Prog")
            << completes.mid(0, 4) << 0x81 << 0x7E << QStringLiteral("0100") << QStringLiteral("0000") << 5;
        QTest::newRow("muet au bas de Ptr Data")
            << completes.mid(0, 6) << 0x81 << 0x7E << QStringLiteral("0200") << QStringLiteral("0000") << 7;
    }
    void reponses() {
        QFETCH(QByteArrayList, reponses);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        Repondeur r(b, reponses);
        b.F()->Check5->click();
        Frm_PicOptions* o = Frm_PicOptions::Instance(false);
        QVERIFY(o);
        QTEST(octet(o->Check1), "octet1");
        QTEST(octet(o->Check2), "octet2");
        QTEST(o->Text1->text(), "ptrProg");
        QTEST(o->Text2->text(), "ptrData");
        QTEST(int(b.robot.lignesRecues().size()), "lignes");
        QVERIFY(o->isVisible());
        QVERIFY(b.F()->Check5->isChecked());
        QVERIFY(o->Command1->isEnabled());
    }

    // No robot on the line at all: only the address line goes, the window shows its defaults.
    void sansRobot() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        RobotSimule::Fautes f;
        f.muet = true;
        b.robot.definirFautes(f);
        b.F()->Check5->click();
        Frm_PicOptions* o = Frm_PicOptions::Instance(false);
        QVERIFY(o);
        QCOMPARE(b.robot.lignesRecues(), QList<QByteArray>{"ADR H0000"});
        QCOMPARE(octet(o->Check1) | octet(o->Check2), 0);
        QCOMPARE(o->Text1->text(), QStringLiteral("0100"));
        QCOMPARE(o->Text2->text(), QStringLiteral("0000"));
    }

    // The user closes the window while it waits for the robot: the load stops there.
    void fermeePendantLaLecture() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        RobotSimule::Fautes f;
        f.retardMs = 60;
        b.robot.definirFautes(f);
        QTimer fermeture;
        fermeture.setInterval(1);
        QObject::connect(&fermeture, &QTimer::timeout, [&] {
            if (b.robot.lignesRecues().size() >= 3)
                if (Frm_PicOptions* o = Frm_PicOptions::Instance(false)) o->close();
        });
        fermeture.start();
        b.F()->Check5->click();
        fermeture.stop();
        QTRY_VERIFY(!Frm_PicOptions::Instance(false));
        QVERIFY(!b.F()->Check5->isChecked());
        Banc::patienter(150);
        QCOMPARE(b.robot.lignesRecues().size(), 3);
    }
};

QTEST_MAIN(TstPicOptionsLecture)
#include "tst_picoptions_lecture.moc"
