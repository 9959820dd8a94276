// The run of a script against the robot's answers and the rest of the window: port queries and
// bit tests, pauses and steps, clearing, the buttons that stop a run, and the window or the
// program going away while a run waits.
#include "EssaiAutomate.h"
#include "automaton/Magasin.h"
#include "link/Liaison.h"
#include "session/Session.h"

#include <QFile>

#include <QPointer>
#include <chrono>

using namespace EssaiAutomate;

namespace {
const QString Boucle = QStringLiteral("B:\r\nMF1\r\nGOTO B\r\n");
}

class TstInterpreteurB : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void requetePort_data() {
        QTest::addColumn<char>("lettre");
        QTest::addColumn<int>("valeur");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("attendu");
        QTest::addColumn<int>("Port_Val");

        QTest::newRow("PRA 3F: bits 0 et 5 poses, bit 7 clair")
            << 'A' << 0x3F
            << u"PRA\r\nIFBIT 0\r\nMF1\r\nIFNBIT 0\r\nMF2\r\nIFBIT 7\r\nMF3\r\nIFNBIT 7\r\nMF4\r\nIFBIT 5\r\nMF5\r\n"_s
            << QStringList{u"PRA"_s, u"MF1"_s, u"MF4"_s, u"MF5"_s} << 63;
        QTest::newRow("PRB 80: bit 7 pose, bits 8 et 9 toujours clairs")
            << 'B' << 0x80
            << u"PRB\r\nIFBIT 7\r\nMF1\r\nIFNBIT 0\r\nMF2\r\nIFBIT 8\r\nMF3\r\nIFNBIT 9\r\nMF4\r\n"_s
            << QStringList{u"PRB"_s, u"MF1"_s, u"MF2"_s, u"MF4"_s} << 128;
        QTest::newRow("PRC suivi d'autres caracteres")
            << 'C' << 0x0A << u"PRC 12\r\nIFBIT 1\r\nMF1\r\nIFBIT 0\r\nMF2\r\n"_s
            << QStringList{u"PRC 12"_s, u"MF1"_s} << 10;
    }

    void requetePort() {
        QFETCH(char, lettre);
        QFETCH(int, valeur);
        QFETCH(QString, script);
        QFETCH(QStringList, attendu);
        QFETCH(int, Port_Val);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.definirPort(lettre, valeur);
        b.robot.effacerHistorique();
        // The answer has to arrive within the step.
        lancer(f, script, u"80"_s);
        QCOMPARE(f->automate->Execution->Port_Val, qint16(Port_Val));
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, attendu);
    }

    void valeurDePortGardeeEntreLesRuns() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.definirPort('A', 0x3F);
        lancer(f, u"PRA\r\n"_s, u"80"_s);
        QCOMPARE(f->automate->Execution->Port_Val, qint16(63));
        b.robot.effacerHistorique();
        lancer(f, u"IFBIT 0\r\nMF1\r\n"_s);
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, QStringList{u"MF1"_s});
        // A query that gets no answer within the step reads 0.
        FautesRobot muet;
        muet.muet = true;
        b.robot.definirFautes(muet);
        lancer(f, u"PRA\r\n"_s, u"80"_s);
        QCOMPARE(f->automate->Execution->Port_Val, qint16(0));
    }

    void effacement() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text5->definirTexte(u"XYZ\r\n"_s);
        f->Text2->definirTexte(u" 88  89  90 "_s);
        b.robot.effacerHistorique();
        // The pause leaves its line in the send zone; CLS empties it with the receive zones.
        f->Text3->definirTexte(u"DELAYPC 1\r\nCLS\r\n"_s);
        f->Command8->click();
        QCOMPARE(f->Text5->texte(), QString());
        QCOMPARE(f->Text2->texte(), QString());
        QCOMPARE(f->Text1->texte(), QString());
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, QStringList());
    }

    // The last wait of a run is its pause or step, so the wait timer still holds its length.
    void pause_data() {
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<int>("ms");
        QTest::newRow("500") << u"DELAYPC 500"_s << 500;
        QTest::newRow("sans nombre") << u"DELAYPC"_s << 1;
        QTest::newRow("negatif") << u"DELAYPC -5"_s << 1;
        QTest::newRow("fraction, arrondi pair") << u"DELAYPC 2.5"_s << 2;
        QTest::newRow("separateur quelconque") << u"DELAYPC:40"_s << 40;
    }

    void pause() {
        QFETCH(QString, ligne);
        QFETCH(int, ms);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        bool montree = false;
        Quand pendant([&] { return f->Text1->texte() == ligne; },
                      [&] { montree = f->session().Timer3.isActive() && f->session().Timer3.interval() == ms; });
        lancer(f, ligne + u"\r\n"_s, u"7"_s);
        QCOMPARE(f->session().Timer3.interval(), ms);
        QCOMPARE(f->Text1->texte(), ligne);
        if (ms >= 40) QVERIFY(montree);
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, QStringList());
    }

    void pasModifiePendantLeRun() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        QList<int> attentes;
        Quand premier([&] { return f->Text1->texte() == u"MF1\r\n"_s; },
                      [&] {
                          attentes << f->session().Timer3.interval();
                          f->Text4->setText(u"200"_s);
                      });
        Quand second([&] { return f->Text1->texte() == u"MF2\r\n"_s; },
                     [&] { attentes << f->session().Timer3.interval(); });
        lancer(f, u"MF1\r\nMF2\r\n"_s, u"60"_s);
        QCOMPARE(attentes, (QList<int>{60, 200}));
        QCOMPARE(f->session().Timer3.interval(), 200);
    }

    void arretParUnBouton_data() {
        QTest::addColumn<QString>("bouton");
        QTest::newRow("prog3") << u"Cmd_prog(2)"_s;
        QTest::newRow("MEM") << u"Com_mem(0)"_s;
        QTest::newRow("Sauve") << u"Command10"_s;
        QTest::newRow("STOP") << u"Command8"_s;
        QTest::newRow("Retour") << u"Command4"_s;
    }

    void arretParUnBouton() {
        QFETCH(QString, bouton);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        f->automate->Prog_Text[2] = u"MF7\r\nMF7\r\n"_s;
        auto* cible = f->findChild<QPushButton*>(bouton);
        QVERIFY(cible);
        b.robot.effacerHistorique();
        Quand clic([&] { return b.robot.lignesRecues().size() >= 2; }, [&] { cible->click(); });
        lancer(f, Boucle);
        QVERIFY(clic.Fait);
        QVERIFY(auRepos(f));
        QCOMPARE(f->Text1->texte(), QString());
        if (bouton == u"Cmd_prog(2)"_s) QCOMPARE(f->Text3->texte(), u"MF7\r\nMF7\r\n"_s);
        if (bouton == u"Com_mem(0)"_s) QCOMPARE(f->automate->Prog_Text[0], Boucle);
        if (bouton == u"Command10"_s) {
            QCOMPARE(Interface::fond(f->Label10), Interface::Vert);
            QVERIFY(QFile::exists(b.cheminMagasin()));
        }
        if (bouton == u"Command4"_s) QVERIFY(!f->isVisible() && !f->MSComm1->PortOpen());
        // Nothing more is sent once the run stopped, and never a line of the new editor text.
        // While the port is open a marker line shows where the run's lines end (a line sent just
        // before the stop may still be on its way); "Retour" closed the port, so nothing can follow.
        QStringList l;
        if (f->MSComm1->PortOpen()) {
            const auto avant = toutesRecues(b);
            QVERIFY(avant);
            l = *avant;
            Banc::patienter(60);
            QCOMPARE(recues(b).size(), l.size() + 1); // the marker alone came after
        } else {
            Banc::patienter(60);
            l = recues(b);
        }
        QVERIFY(!l.isEmpty());
        QCOMPARE(l.count(u"MF1"_s), l.size());
    }

    void masquerLeCadreNArretePasLeRun() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        f->automate->Command7_Click();
        QCOMPARE(f->Command7->text(), u"CMD"_s);
        b.robot.effacerHistorique();
        Quand masquer([&] { return b.robot.lignesRecues().size() >= 1; }, [&] { f->Command7->click(); });
        Quand stop([&] { return b.robot.lignesRecues().size() >= 4; }, [&] { f->Command8->click(); });
        lancer(f, Boucle);
        QVERIFY(masquer.Fait && stop.Fait);
        QCOMPARE(f->Command7->text(), u"COM"_s);
        QVERIFY(!f->Frame2->isVisible());
    }

    void quitterPendantUnRun() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        Quand quitter([&] { return b.robot.lignesRecues().size() >= 1; }, [&] { f->Command5->click(); });
        // A step of 30 s: the run can only have come back because the wait ended at once.
        lancer(f, u"MF1\r\nMF2\r\n"_s, u"30000"_s);
        QVERIFY(quitter.Fait);
        QVERIFY(b.session().Fin_Programme);
        QCOMPARE(f->automate->Execution->Run_Flag, qint16(0));
        QVERIFY(!f->isVisible());
        QCOMPARE(recues(b), QStringList{u"MF1"_s});
    }

    void fermerLaFenetrePendantUnRun() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        Quand fermer([&] { return b.robot.lignesRecues().size() >= 1; }, [&] { f->close(); });
        lancer(f, Boucle, u"50"_s);
        QVERIFY(fermer.Fait);
        QVERIFY(!f->isVisible());
        QVERIFY(auRepos(f));
    }

    void detruireLaFenetrePendantUnRun() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        QPointer<frm_Analyse_Bas_Niveau> f = b.F();
        b.robot.effacerHistorique();
        Quand detruire([&] { return b.robot.lignesRecues().size() >= 1; }, [&] { delete f.data(); });
        lancer(f, Boucle, u"50"_s);
        QVERIFY(detruire.Fait);
        QVERIFY(!f);
    }

    void scriptTropLong_data() {
        QTest::addColumn<int>("longueur");
        QTest::addColumn<bool>("execute");
        QTest::newRow("32767 caracteres") << 32767 << true;
        QTest::newRow("32768 caracteres") << 32768 << false;
    }

    void scriptTropLong() {
        QFETCH(int, longueur);
        QFETCH(bool, execute);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        // A long comment, then one command line: "'" + x… + CR LF + "MF1" CR LF.
        const QString script = u"'"_s + QString(longueur - 8, u'X') + u"\r\nMF1\r\n"_s;
        QCOMPARE(script.size(), longueur);
        lancer(f, script);
        QVERIFY(auRepos(f));
        // The refusal is said on the status line; the send zone holds nothing the next
        // "Envoyer" would send to the robot.
        QCOMPARE(f->Text1->texte(), execute ? u"MF1\r\n"_s : QString());
        if (!execute) QCOMPARE(f->Etat->text(), Interpreteur::MessageTropLong(longueur));
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, execute ? QStringList{u"MF1"_s} : QStringList());
    }
};

QTEST_MAIN(TstInterpreteurB)
#include "tst_interpreteur_b.moc"
