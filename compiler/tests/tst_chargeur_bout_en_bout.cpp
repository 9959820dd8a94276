// A program compiled in the main window and loaded into the simulated robot: what the robot's
// EEPROM holds afterwards, on a clean line, a lossy one and a dead one.
#include "app/tests/Banc.h"
#include "commander/frm_ICMD.h"
#include "compiler/Compilateur.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Programme = u"START:\r\nMR 1\r\nV1 300\r\nIF CD GOTO START\r\nV2 10\r\nEND\r\n"_s;

// The bytes the compiler gives, as the robot must hold them.
QByteArray octetsCompiles(const QString& programme, const QString& depart) {
    return Compilateur().Compiler(programme, depart).octets;
}

void compilerEtCharger(Banc& b, const QString& programme) {
    frm_Analyse_Bas_Niveau* F = b.F();
    F->Text3->definirTexte(programme);
    F->Command11->click();
    F->Command3->click();
}

} // namespace

class TstChargeurBoutEnBout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    // A fifth of the echoes dropped (the command then does not reach the robot): the panel's
    // attempts still put every byte in its place.
    void ligne_data() {
        QTest::addColumn<double>("perteEcho");
        QTest::newRow("ligne propre") << 0.0;
        QTest::newRow("20 % des echos perdus") << 0.2;
    }
    void ligne() {
        QFETCH(double, perteEcho);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        RobotSimule::Fautes f;
        f.graine = 7;
        f.perteEcho = perteEcho;
        b.robot.definirFautes(f);
        const QByteArray attendu = octetsCompiles(Programme, u"0100"_s);
        QVERIFY(attendu.size() > 10);
        compilerEtCharger(b, Programme);
        QCOMPARE(b.robot.eeprom().mid(0x0100, attendu.size()), attendu);
        QCOMPARE(b.robot.eeprom().at(0x0100 + attendu.size()), char(0xFF));
        QCOMPARE(b.F()->Etat->text(), u"Chargement terminé : %1 octets"_s.arg(attendu.size()));
        if (perteEcho > 0) QVERIFY(b.robot.echosSupprimes() > 0);
    }

    // A robot that says nothing: the start address is never confirmed, set again in full, still
    // not confirmed, and the load stops there, before writing anything blind, and says so.
    void robotMuet() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        RobotSimule::Fautes f;
        f.muet = true;
        b.robot.definirFautes(f);
        const QByteArray avant = b.robot.eeprom();
        compilerEtCharger(b, u"MR 1\r\n"_s);
        const QList<QByteArray> une = QList<QByteArray>(3, "AH 01") + QList<QByteArray>(3, "AL 00");
        QCOMPARE(b.robot.lignesRecues(), une + une);
        QCOMPARE(b.F()->Etat->text(), u"Chargement arrêté : le robot ne répond plus."_s);
        QVERIFY2(
            b.F()->Etat->toolTip().startsWith(
                u"Chargement arrêté : le robot ne répond plus. Premier octet non écrit : 0100 (0 octet sur 2 écrit)"_s),
            qPrintable(b.F()->Etat->toolTip()));
        QCOMPARE(b.robot.eeprom(), avant);
    }
};

QTEST_MAIN(TstChargeurBoutEnBout)
#include "tst_chargeur_bout_en_bout.moc"
