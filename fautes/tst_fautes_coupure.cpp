// The robot's end of the line hung up, while the program is idle and in the middle of a load:
// one message, the main thread back to idle, the port open again when the device returns, and
// no byte written anywhere once the line is gone.
#include "Fautes.h"
#include "app/Configuration.h"
#include "app/tests/Banc.h"
#include "link/Liaison.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QSignalSpy>
#include <QTest>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The port answers again: a line goes out and the robot acknowledges it.
bool acquitte(frm_Analyse_Bas_Niveau* F) {
    F->Text5->definirTexte(QString());
    F->Text1->definirTexte(u"S\r"_s);
    F->Command2_Click();
    return F->GetAck() == 1;
}

} // namespace

// "Retour à l'écran de paramètrage", then "&Analyse du Port COM": how the user reopens the port.
static void reouvrir(frm_Analyse_Bas_Niveau* F) {
    F->Command4_Click();
    Configuration::Instance()->Analyse_Bas_Niveau_Click();
}

class TstFautesCoupure : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void auRepos() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        QSignalSpy probleme(F->MSComm1, &Ligne::probleme);
        QSignalSpy retablie(F->MSComm1, &Ligne::retablie);

        // What the program costs idle, port open, for comparison.
        Fautes::MesureCpu repos;
        Banc::patienter(1000);
        const double partRepos = repos.part();

        b.robot.raccrocher();
        QTRY_VERIFY(!F->MSComm1->PortOpen());
        Fautes::MesureCpu apres;
        Banc::patienter(1000);
        const double partApres = apres.part();

        QCOMPARE(probleme.count(), 1);
        QVERIFY2(F->Etat->text().startsWith(u"Liaison perdue"_s), qPrintable(F->Etat->text()));
        QCOMPARE(Fautes::boitesOuvertes(), 1);
        QVERIFY2(partApres < 0.5, qPrintable(QString::number(partApres)));

        // A pseudo-terminal never comes back by itself (its number may be another program's by
        // now): the user reopens the port, and the line works again.
        QVERIFY(b.robot.revenir());
        reouvrir(F);
        QVERIFY(F->MSComm1->PortOpen());
        QCOMPARE(retablie.count(), 0);
        QCOMPARE(probleme.count(), 1);
        QVERIFY(acquitte(F));
        qInfo("au repos : fil principal %.1f %% d'un cœur port ouvert, %.1f %% dans la seconde après la "
              "coupure",
              100 * partRepos, 100 * partApres);
    }

    // The line goes once the robot has stored the third byte. The load stops at once and says
    // where; when the device returns (a second later) and the port is opened again, nothing more
    // is written: the robot has restarted at 0000, where a retried Write would have gone over
    // the option bytes.
    void pendantUnChargement() {
        constexpr int N = 8, K = 3;
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        QSignalSpy probleme(F->MSComm1, &Ligne::probleme);
        const QByteArray avant = b.robot.eeprom();

        std::optional<Fautes::MesureCpu> mesure;
        double partApres = -1;
        qsizetype lignesAuRetour = -1;
        Quand coupure([&] { return Fautes::lignes(b, "WD ") >= K; },
                      [&] {
                          b.robot.raccrocher();
                          mesure.emplace();
                      });
        Quand retour([&] { return mesure && mesure->horloge.elapsed() >= 1000; },
                     [&] {
                         partApres = mesure->part();
                         lignesAuRetour = b.robot.lignesRecues().size();
                         b.robot.revenir();
                     });

        F->Text6->definirTexte(Fautes::codeDe(N));
        BilanChargement bilan;
        bool fini = false;
        qint64 finDuChargement = -1; // after the hang-up
        QTimer::singleShot(0, F, [&] {
            bilan = F->chargeur->Charger(true);
            finDuChargement = mesure ? mesure->horloge.elapsed() : -1;
            fini = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(fini, 30000);
        QTRY_VERIFY(retour.Fait);
        reouvrir(F);
        QVERIFY(F->MSComm1->PortOpen());

        QCOMPARE(probleme.count(), 1);
        QCOMPARE(Fautes::boitesOuvertes(), 1);
        QVERIFY(bilan.liaisonPerdue);
        QVERIFY(!bilan.reussi());
        QCOMPARE(bilan.message,
                 u"Chargement interrompu : liaison perdue avec le robot avant l'adresse 0102 (2 "
                 u"octets sur 8 écrits). Rechargez le programme une fois la liaison rétablie."_s);
        QVERIFY(!F->chargeur->chargementEnCours());
        // The load stops at its next step: the line is checked every 250 ms and a step waits at
        // most a few hundred; a busy machine gets a generous margin beyond that second.
        QVERIFY2(finDuChargement >= 0 && finDuChargement < 3000,
                 qPrintable(QString::number(finDuChargement)));
        // The third byte went in just before the hang-up; nothing went anywhere after it.
        QByteArray attendu = avant;
        attendu.replace(0x0100, K, Fautes::octetsDe(K));
        QCOMPARE(b.robot.eeprom(), attendu);
        QCOMPARE(b.robot.lignesRecues().size(), lignesAuRetour);
        QVERIFY2(partApres < 0.5, qPrintable(QString::number(partApres)));
        QVERIFY(acquitte(F));
        qInfo("pendant un chargement : chargement arrêté %lld ms après la coupure, fil principal %.1f %% "
              "d'un cœur dans la seconde après la coupure",
              finDuChargement, 100 * partApres);
    }
};

QTEST_MAIN(TstFautesCoupure)
#include "tst_fautes_coupure.moc"
