// Sending a line, waiting for the robot's "OK", and the two waits.
#include "app/tests/Banc.h"
#include "commander/frm_ICMD.h"
#include "interface/Sons.h"
#include "link/Journal.h"
#include "link/Liaison.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include <QFile>
#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QTest>

// Drives the main window against a simulated robot and checks both ends: the zones and flags on
// the window's side, the lines and bytes received on the robot's. Each test builds its own Banc,
// and nothing else may run before demarrer() has succeeded. Waits spin the event loop, so a test
// acts in the middle of one by arming a single-shot timer first, then calling the blocking wait.
// State is read once the wait has returned.
class TstEnvoi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void effacerApresEnvoi_data() {
        QTest::addColumn<bool>("effacer");
        QTest::newRow("case non cochee") << false;
        QTest::newRow("case cochee") << true;
    }
    void effacerApresEnvoi() {
        QFETCH(bool, effacer);
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Check2->setChecked(effacer);
        f->Text1->definirTexte(QStringLiteral("MF1\r"));
        f->Command2->click();
        QVERIFY(b.attendreLignes(1));
        QCOMPARE(f->Text1->texte(), effacer ? QString() : QStringLiteral("MF1\r"));
        // With the box clear, Text1 still holds its line, so this second click sends MF1 again and
        // the robot ends with two.
        f->Command2->click();
        if (!effacer) {
            QVERIFY(b.attendreLignes(2));
            QCOMPARE(b.robot.lignesRecues(), (QList<QByteArray>{"MF1", "MF1"}));
        }
    }

    void getAck() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        // "OK" already there: at once, without a wait.
        f->Text5->definirTexte(QStringLiteral("xxOKyy"));
        // Zeroed so that the 0 read after GetAck proves it returned without counting a wait.
        b.session().Compteur_Ack = 0;
        QCOMPARE(f->GetAck(), 1);
        QCOMPARE(int(b.session().Compteur_Ack), 0);
        // An answer: the robot says "OK" to the line.
        f->Text5->definirTexte(QString());
        f->Text1->definirTexte(QStringLiteral("MF0\r"));
        f->Command2_Click();
        QCOMPARE(f->GetAck(), 1);
        // No reply: 20 waits, then 3; a second call after the same send checks once.
        RobotSimule::Fautes muet;
        muet.muet = true;
        b.robot.definirFautes(muet);
        // GetAck accepts "OK" anywhere in Text5, as "xxOKyy" showed, so the previous reply has to
        // go or it would answer for this line.
        f->Text5->definirTexte(QString());
        f->Command2_Click();
        QCOMPARE(f->GetAck(), 3);
        // 20 waits leave 21, since the check that gives up is counted too. The next call goes on
        // from there to 22 because no line was sent in between.
        QCOMPARE(int(b.session().Compteur_Ack), 21);
        QCOMPARE(f->GetAck(), 3);
        QCOMPARE(int(b.session().Compteur_Ack), 22);
    }

    // The address is brought to four uppercase hex digits: short fields are padded with zeros on
    // the left (abc gives 0ABC, empty gives 0000) and long ones keep their last four (F0100 gives
    // 0100).
    void ligneAdresse_data() {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QByteArray>("ligne");
        QTest::newRow("0100") << "0100" << QByteArray("ADR H0100");
        QTest::newRow("100") << "100" << QByteArray("ADR H0100");
        QTest::newRow("abc") << "abc" << QByteArray("ADR H0ABC");
        QTest::newRow("F0100") << "F0100" << QByteArray("ADR H0100");
        QTest::newRow("vide") << "" << QByteArray("ADR H0000");
    }
    void ligneAdresse() {
        QFETCH(QString, champ);
        QFETCH(QByteArray, ligne);
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text7->setText(champ);
        f->Label13_Click();
        QVERIFY(b.attendreLignes(1));
        QCOMPARE(b.robot.lignesRecues().constFirst(), ligne);
        // The line ends with CR LF.
        QVERIFY(b.robot.octetsRecus().endsWith(ligne + "\r\n"));
        QVERIFY(f->Text5->texte().contains(QStringLiteral("OK")));
    }

    void sleepDansUnSleep() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        // A sleep started inside another re-arms the one timer: when it expires both end.
        bool interieurFini = false, marque = false;
        QTimer::singleShot(10, f, [&] {
            f->sleep(20);
            interieurFini = true;
        });
        // Set only if the outer sleep is still running at 1500 ms. The inner one starts at 10 ms
        // and re-arms the timer for 20, so both should end near 30 ms.
        QTimer::singleShot(1500, f, [&] { marque = true; });
        f->sleep(3000);
        QVERIFY(interieurFini);
        QVERIFY(!marque);
        QVERIFY(b.session().Fin_Attente);
        QVERIFY(!f->session().Timer3.isActive());
    }

    // A compile or an END while a step wait is pending: the wait still ends on its own.
    void compileEtEndPendantUnSleep_data() {
        QTest::addColumn<QString>("bouton");
        QTest::newRow("Compile") << "Command11";
        QTest::newRow("END") << "Command12";
    }
    void compileEtEndPendantUnSleep() {
        QFETCH(QString, bouton);
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text3->definirTexte(QStringLiteral("MR 1\r\n"));
        bool clique = false;
        QTimer::singleShot(20, f, [&] {
            // The button is found by its object name, so the data rows must hold the exact names
            // given to the controls.
            f->findChild<QPushButton*>(bouton)->click();
            clique = true;
        });
        f->sleep(300);
        QVERIFY(clique);
        QVERIFY(b.session().Fin_Attente);
        if (bouton == QLatin1String("Command11")) QCOMPARE(f->Text6->texte(), QStringLiteral("01 01 "));
    }

    void delayCreeLeCommanderCache() {
        Banc b;
        QVERIFY(b.demarrer());
        QVERIFY(!frm_ICMD::Instance(false));
        // Clears the recorded sounds so that the count of 1 below comes from Delay alone.
        Sons::Oublier();
        frm_ICMD::Instance()->Delay(300);
        frm_ICMD* i = frm_ICMD::Instance(false);
        QVERIFY(i);
        QVERIFY(!i->isVisible());
        QCOMPARE(Sons::Compte(QStringLiteral("/son1.wav")), 1);
        QVERIFY(!b.session().Attente_Delay);
        QCOMPARE(i->Command18->text(), QStringLiteral("0100"));
    }

    void fermerLeCommanderPendantUneAttente() {
        Banc b;
        QVERIFY(b.demarrer());
        // A QPointer turns null when its object is deleted, which is how the end of the test sees
        // the window go.
        QPointer<frm_ICMD> i = frm_ICMD::Instance();
        i->show();
        QTimer::singleShot(20, [&] { i->close(); });
        i->Delay(200);
        // Still there while its own wait runs; gone once it returned.
        QTRY_VERIFY(!i);
    }

    void finDuProgrammePendantUneAttente() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        // Runs inside the 30 s wait. Once sleep returns, the end flag must be set, the window
        // hidden and the port closed.
        QTimer::singleShot(20, f, [f] { f->Command5_Click(); });
        QElapsedTimer t;
        t.start();
        f->sleep(30000);
        QVERIFY(b.session().Fin_Programme);
        QVERIFY(!f->isVisible());
        QVERIFY(!f->MSComm1->PortOpen());
    }

    void journalDeSession() {
        QTemporaryDir d;
        const QString chemin = d.filePath(QStringLiteral("session.log"));
        Banc b;
        QVERIFY(b.demarrer());
        Journal j;
        QVERIFY(j.ouvrir(chemin, nullptr));
        b.F()->MSComm1->definirJournal(&j);
        b.F()->Text7->setText(QStringLiteral("0100"));
        b.F()->Label13_Click();
        // Detached while the journal still exists: j is declared after b and destroyed before it,
        // so the line would otherwise keep a dangling pointer.
        b.F()->MSComm1->definirJournal(nullptr);
        // Flushed first, because the file is read back through a separate QFile.
        QVERIFY(j.vider());
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString texte = QString::fromUtf8(f.readAll());
        QVERIFY2(texte.contains(QStringLiteral(">> ADR H0100<CR><LF>")), qPrintable(texte));
        QVERIFY2(texte.contains(QStringLiteral("<< OK<CR><LF>")), qPrintable(texte));
    }
};

QTEST_MAIN(TstEnvoi)
#include "tst_envoi.moc"
