// A robot that falls silent in the middle of a load: the step after the last byte it stored is
// never confirmed, the address is set again in full, still unconfirmed, and the load stops there
// (nothing is written while the robot's pointer is not known) and names the first byte not
// written.
#include "Fautes.h"
#include "app/tests/Banc.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QTest>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

class TstFautesMuet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void robotMuetEnCoursDeChargement() {
        constexpr int N = 5, K = 2; // silent once the second byte is stored
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        // The robot's own thread sees each line as it is executed: the k-th write is the last.
        std::atomic<int> ecritures = 0;
        b.robot.definirJournal([&](const QByteArray& ligne) {
            if (ligne.startsWith("WD ") && ++ecritures == K) {
                RobotSimule::Fautes muet;
                muet.muet = true;
                b.robot.definirFautes(muet);
            }
        });

        F->Text6->definirTexte(Fautes::codeDe(N));
        BilanChargement bilan;
        bool fini = false;
        QElapsedTimer horloge;
        horloge.start();
        QTimer::singleShot(0, F, [&] {
            bilan = F->chargeur->Charger(true);
            fini = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(fini, 60000);
        const qint64 duree = horloge.elapsed();
        b.robot.definirJournal({});

        // The "+" after the last byte stored gets its three attempts, then both halves of the
        // address get theirs again, and nothing more is sent: the attempt budget, exactly.
        QList<QByteArray> attendu = {"AH 01", "AL 00", "WD 11", "AL 01", "WD 12"};
        attendu +=
            QList<QByteArray>(3, "AL 02") + QList<QByteArray>(3, "AH 01") + QList<QByteArray>(3, "AL 02");
        QCOMPARE(b.robot.lignesRecues(), attendu);
        QCOMPARE(b.robot.eeprom().mid(0x0100, N + 1),
                 Fautes::octetsDe(K) + QByteArray(N + 1 - K, char(0xFF)));
        // Nine unanswered address attempts: each waits GetAck's budget (20 polls of 10 ms) and
        // 50 ms after it. A wait may be late on a busy machine, never early.
        QVERIFY2(duree >= 9 * (200 + 50), qPrintable(QString::number(duree)));

        QVERIFY(!bilan.reussi());
        QVERIFY(bilan.adresseIncertaine && bilan.robotMuet);
        QCOMPARE(bilan.ecrits, K);
        QCOMPARE(F->Etat->text(), u"Chargement arrêté : le robot ne répond plus."_s);
        QCOMPARE(F->Etat->toolTip(), bilan.message);
        QCOMPARE(
            bilan.message,
            u"Chargement arrêté : le robot ne répond plus. Premier octet non écrit : 0102 (2 octets sur 5 "
            u"écrits). Vérifiez la liaison et le robot, puis rechargez le programme."_s);
        QVERIFY(!F->chargeur->chargementEnCours());
        qInfo("robot muet après %d octets sur %d : %d lignes envoyées, chargement fini en %lld ms, "
              "message : %s",
              K, N, int(attendu.size()), duree, qPrintable(bilan.message));
    }
};

QTEST_MAIN(TstFautesMuet)
#include "tst_fautes_muet.moc"
