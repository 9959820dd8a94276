// A load on a line that loses a tenth of the robot's echoes: every byte lands at its address,
// and each lost echo costs exactly one more line, no more.
#include "Fautes.h"
#include "app/tests/Banc.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TstFautesEchos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void dixPourCentDEchosPerdus_data() {
        QTest::addColumn<quint32>("graine");
        QTest::addColumn<QString>("fin");
        // Seeds whose drops hit both writes and address bytes, none three times running on one
        // address byte in the middle (which would rightly end the load with an unconfirmed address).
        QTest::newRow("graine 17") << quint32(17) << QString();
        QTest::newRow("graine 38") << quint32(38) << QString();
        // All three tries of the step past the last byte lose their echo: every byte is right,
        // only the pointer's end is not confirmed, and the load says so without failing.
        QTest::newRow("graine 11, adresse finale")
            << quint32(11) << u" (le robot n'a pas confirmé son adresse finale 010C)"_s;
    }
    void dixPourCentDEchosPerdus() {
        QFETCH(quint32, graine);
        QFETCH(QString, fin);
        constexpr int N = 12;
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        RobotSimule::Fautes f;
        f.graine = graine;
        f.perteEcho = 0.1;
        b.robot.definirFautes(f);
        const QByteArray avant = b.robot.eeprom();

        F->Text6->definirTexte(Fautes::codeDe(N));
        QElapsedTimer horloge;
        horloge.start();
        const BilanChargement bilan = F->chargeur->Charger(true);
        const qint64 duree = horloge.elapsed();

        QVERIFY2(bilan.reussi(), qPrintable(bilan.message));
        QCOMPARE(F->Etat->text(), u"Chargement terminé : %1 octets"_s.arg(N) + fin);
        QByteArray attendu = avant;
        attendu.replace(0x0100, N, Fautes::octetsDe(N));
        QCOMPARE(b.robot.eeprom(), attendu); // the loaded bytes, and nothing else touched

        // Without faults the load sends AH and AL once for the start address, then for each byte
        // one WD and one AL (the "+"). A lost echo means the line did not reach the robot: the
        // panel sends it once more, so every extra line stands for one lost echo.
        const int wd = Fautes::lignes(b, "WD "), ah = Fautes::lignes(b, "AH "), al = Fautes::lignes(b, "AL ");
        const int reprisesEcriture = wd - N;
        const int reprisesAdresse = (ah - 1) + (al - (N + 1));
        QVERIFY(b.robot.echosSupprimes() > 0);
        QCOMPARE(b.robot.echosCorrompus(), 0);
        // The last of three lost tries is not tried again.
        QCOMPARE(reprisesEcriture + reprisesAdresse + (fin.isEmpty() ? 0 : 1), b.robot.echosSupprimes());
        qInfo("graine %u : %d échos perdus sur %d commandes à écho ; reprises %d WD + %d AH/AL ; "
              "chargement de %d octets en %lld ms",
              graine, b.robot.echosSupprimes(), wd + ah + al, reprisesEcriture, reprisesAdresse, N, duree);
    }
};

QTEST_MAIN(TstFautesEchos)
#include "tst_fautes_echos.moc"
