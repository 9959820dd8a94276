// "Envoie": the six bytes written back to the robot, and what a missing acknowledgement leaves.
#include "Repondeur.h"
#include "app/tests/Banc.h"
#include "options/Frm_PicOptions.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QTest>

namespace {

void cocher(const std::array<QCheckBox*, 8>& cases, int octet) {
    for (int i = 0; i < 8; ++i)
        cases[i]->setChecked((octet >> i) & 1);
}

// Ticks "Pic Options" the way the user does, and gives the loaded window.
Frm_PicOptions* ouvrir(Banc& b) {
    b.F()->Check5->click();
    return Frm_PicOptions::Instance(false);
}

} // namespace

class TstPicOptionsEcriture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void envoie_data() {
        QTest::addColumn<int>("octet1");
        QTest::addColumn<int>("octet2");
        QTest::addColumn<QString>("ptrProg");
        QTest::addColumn<QString>("ptrData");
        QTest::addColumn<QByteArray>("ecrits"); // the six bytes, as the WRT lines carry them

        QTest::newRow("Auto Run et Echo Code")
            << 0x05 << 0x00 << QStringLiteral("0100") << QStringLiteral("0000") << QByteArray("050001000000");
        QTest::newRow("cinq chiffres, champ vide")
            << 0x80 << 0x01 << QStringLiteral("1A2B3") << QString() << QByteArray("8001A2B30000");
        QTest::newRow("trois chiffres, minuscules")
            << 0xFF << 0xFF << QStringLiteral("100") << QStringLiteral("ffff") << QByteArray("FFFF0100FFFF");
        // The field is read from its first character: a blank or a letter there gives 0, and the
        // digits stop at the first other character.
        QTest::newRow("blanc en tête, fin non hexadécimale")
            << 0x10 << 0x20 << QStringLiteral(" 12") << QStringLiteral("7G9") << QByteArray("102000000007");
    }
    void envoie() {
        QFETCH(int, octet1);
        QFETCH(int, octet2);
        QFETCH(QString, ptrProg);
        QFETCH(QString, ptrData);
        QFETCH(QByteArray, ecrits);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        Frm_PicOptions* o = ouvrir(b);
        QVERIFY(o);
        cocher(o->Check1, octet1);
        cocher(o->Check2, octet2);
        o->Text1->setText(ptrProg);
        o->Text2->setText(ptrData);
        b.robot.effacerHistorique();

        o->Command1->click();

        QByteArray attendu = "ADR H0000\r\n";
        for (int i = 0; i < 6; ++i)
            attendu += "WRT H" + ecrits.mid(2 * i, 2) + "\r\n";
        QCOMPARE(b.robot.octetsRecus(), attendu);
        QCOMPARE(b.robot.eeprom().left(6), QByteArray::fromHex(ecrits));
        QVERIFY(!o->isVisible());
        QCOMPARE(Frm_PicOptions::Instance(false), o); // hidden, still loaded
        QVERIFY(!b.F()->Check5->isChecked());
    }

    // Written with "Envoie", unloaded by the frame, loaded again: the robot gives the same back.
    void allerRetour() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        Frm_PicOptions* o = ouvrir(b);
        QVERIFY(o);
        cocher(o->Check1, 0x5A);
        cocher(o->Check2, 0xC3);
        o->Text1->setText(QStringLiteral("BEEF"));
        o->Text2->setText(QStringLiteral("0123"));
        o->Command1->click();
        QVERIFY(!o->isVisible());

        // The second tick shows what was written, without a read.
        b.robot.effacerHistorique();
        o = ouvrir(b);
        QVERIFY(o && o->isVisible());
        Banc::patienter(100);
        QVERIFY(b.robot.lignesRecues().isEmpty());

        o->close();
        QVERIFY(!b.F()->Check5->isChecked());
        QTRY_VERIFY(!Frm_PicOptions::Instance(false));
        o = ouvrir(b);
        QVERIFY(o);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(o->Check1[i]->isChecked(), ((0x5A >> i) & 1) == 1);
            QCOMPARE(o->Check2[i]->isChecked(), ((0xC3 >> i) & 1) == 1);
        }
        QCOMPARE(o->Text1->text(), QStringLiteral("BEEF"));
        QCOMPARE(o->Text2->text(), QStringLiteral("0123"));
    }

    // The robot stops answering after some lines: nothing goes after the unacknowledged line,
    // the window stays shown and "Pic Options" ticked.
    void accuseManquant_data() {
        QTest::addColumn<int>("acquittees");
        QTest::newRow("adresse") << 0;
        QTest::newRow("octet 2") << 2;
        QTest::newRow("bas de Ptr Data") << 6;
    }
    void accuseManquant() {
        QFETCH(int, acquittees);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        Frm_PicOptions* o = ouvrir(b);
        QVERIFY(o);
        b.robot.effacerHistorique();
        Repondeur r(b, QByteArrayList(acquittees, "OK\r\n"));

        o->Command1->click();

        QCOMPARE(b.robot.lignesRecues().size(), acquittees + 1);
        QVERIFY(o->isVisible());
        QVERIFY(b.F()->Check5->isChecked());
        QVERIFY(o->Command1->isEnabled());
    }
};

QTEST_MAIN(TstPicOptionsEcriture)
#include "tst_picoptions_ecriture.moc"
