// A robot that falls silent in the middle of a load: the load spends the attempts its
// operations allow on each remaining byte, ends, and names the address where the robot stopped.
#include "Fautes.h"
#include "app/tests/Banc.h"
#include "compiler/Chargeur.h"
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

        // Each remaining byte got its five writes and its three "+" attempts, nothing more.
        QList<QByteArray> attendu = {"AH 01", "AL 00", "WD 11", "AL 01", "WD 12"};
        attendu += QList<QByteArray>(3, "AL 02");
        for (int i = K; i < N; ++i) {
            const QByteArray octet = QByteArray::number(0x11 + i, 16).toUpper();
            const QByteArray bas = QByteArray::number(i + 1, 16).toUpper().rightJustified(2, '0');
            attendu += QList<QByteArray>(5, "WD " + octet);
            attendu += QList<QByteArray>(3, "AL " + bas);
        }
        QCOMPARE(b.robot.lignesRecues(), attendu);
        QCOMPARE(b.robot.eeprom().mid(0x0100, N + 1),
                 Fautes::octetsDe(K) + QByteArray(N + 1 - K, char(0xFF)));

        QVERIFY(!bilan.reussi());
        QCOMPARE(bilan.sansEcho.value(0), u"0102"_s); // where the robot stopped answering
        QCOMPARE(F->Etat->text(), bilan.message);
        QCOMPARE(
            bilan.message,
            u"Chargement terminé avec des erreurs : 5 octets envoyés ; 3 octets sans écho du robot (0102, "
            u"0103, 0104) ; adresse non confirmée par le robot à 0102, 0103, 0104, 0105."_s);
        QVERIFY(!F->chargeur->chargementEnCours());
        qInfo("robot muet après %d octets sur %d : %d lignes envoyées, chargement fini en %lld ms, "
              "message : %s",
              K, N, int(attendu.size()), duree, qPrintable(bilan.message));
    }
};

QTEST_MAIN(TstFautesMuet)
#include "tst_fautes_muet.moc"
