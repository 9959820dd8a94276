// The run of a script: which lines reach the robot, jumps, calls, labels, the end of a run, the
// selection of each line in the editor and the faults that stop a run.
#include "EssaiAutomate.h"
#include "texte/Texte.h"

#include <QPair>

using namespace EssaiAutomate;
using Plage = QPair<int, int>; // first and last line of a selection, 1-based

class TstInterpreteurA : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void lignesEnvoyees_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("attendu");
        QTest::addColumn<QString>("envoiFinal"); // the send zone at the end (null: not looked at)
        QTest::addColumn<QString>("etat");       // the status line at the end (null: not looked at)

        const QString vide;
        QTest::newRow("editeur vide") << QString() << QStringList() << vide << QString();
        QTest::newRow("derniere ligne sans fin")
            << u"MF1\r\nMF2"_s << QStringList{u"MF1"_s} << vide << QString();
        QTest::newRow("ligne vide envoyee seule")
            << u"MF1\r\n\r\nMF2\r\n"_s << QStringList{u"MF1"_s, QString(), u"MF2"_s} << u"MF2\r\n"_s
            << QString();
        QTest::newRow("END suivi d'un blanc, GOTO sans espace")
            << u"END \r\nGOTOX\r\nIFBIT\r\n"_s << QStringList{u"END "_s, u"GOTOX"_s, u"IFBIT"_s} << vide
            << QString();
        QTest::newRow("END arrete le script")
            << u"MF1\r\nEND\r\nMF2\r\n"_s << QStringList{u"MF1"_s} << vide << QString();
        QTest::newRow("commentaire avec deux-points")
            << u"'NOTE: MF9\r\nMF1\r\n"_s << QStringList{u"MF1"_s} << vide << QString();
        QTest::newRow("etiquettes non envoyees")
            << u"A:\r\n:B\r\nX:Y\r\nMF1\r\n"_s << QStringList{u"MF1"_s} << vide << QString();
        QTest::newRow("deux etiquettes du meme nom: la premiere")
            << u"GOTO L\r\nMF0\r\nL:\r\nMF1\r\nEND\r\nL:\r\nMF2\r\n"_s << QStringList{u"MF1"_s} << vide
            << QString();
        QTest::newRow("nom avec blanc")
            << u"GOTO  L\r\nMF1\r\n L:\r\nMF2\r\n"_s << QStringList{u"MF2"_s} << vide << QString();
        QTest::newRow("etiquette absente: ligne suivante")
            << u"GOTO NULLE\r\nMF1\r\n"_s << QStringList{u"MF1"_s} << vide << QString();
        QTest::newRow("GOSUB et RETURN") << u"GOSUB SP\r\nMF2\r\nEND\r\nSP:\r\nMF1\r\nRETURN\r\n"_s
                                         << QStringList{u"MF1"_s, u"MF2"_s} << vide << QString();
        QTest::newRow("GOSUB imbriques")
            << u"GOSUB A\r\nMF3\r\nEND\r\nA:\r\nGOSUB B\r\nMF2\r\nRETURN\r\nB:\r\nMF1\r\nRETURN\r\n"_s
            << QStringList{u"MF1"_s, u"MF2"_s, u"MF3"_s} << vide << QString();
        // The call to a missing label leaves its return pending: RETURN comes back after the
        // GOSUB line, and the second RETURN finds none pending.
        QTest::newRow("GOSUB absent puis RETURN")
            << u"GOSUB NULLE\r\nMF1\r\nRETURN\r\nMF2\r\n"_s << QStringList{u"MF1"_s, u"MF1"_s} << u""_s
            << Interpreteur::MessageRetourSansAppel();
        QTest::newRow("RETURN sans GOSUB")
            << u"RETURN\r\nMF1\r\n"_s << QStringList() << u""_s << Interpreteur::MessageRetourSansAppel();
        QTest::newRow("douzieme GOSUB, etiquette en premiere ligne")
            << u"S:\r\nMF1\r\nGOSUB S\r\n"_s << QStringList(11 + 1, u"MF1"_s) << u""_s
            << Interpreteur::MessageTropDAppels();
        QTest::newRow("IFBIT 0 avant toute requete") << u"IFBIT 0\r\nMF1\r\nMF2\r\nIFNBIT 0\r\nMF3\r\n"_s
                                                     << QStringList{u"MF2"_s, u"MF3"_s} << vide << QString();
        QTest::newRow("test de bit en derniere ligne")
            << u"MF1\r\nIFBIT 0\r\n"_s << QStringList{u"MF1"_s} << u"IFBIT 0"_s << QString();
        QTest::newRow("test inverse en derniere ligne")
            << u"IFNBIT 3\r\n"_s << QStringList() << u"IFNBIT 3"_s << QString();
        // A test whose bit cannot be read never lets its line run.
        QTest::newRow("numero de bit absent")
            << u"IFNBIT \r\nMF1\r\nMF2\r\n"_s << QStringList{u"MF2"_s} << u"MF2\r\n"_s << QString();
        QTest::newRow("numero de bit non chiffre")
            << u"IFNBIT X\r\nMF1\r\n"_s << QStringList() << u"IFNBIT X"_s
            << Texte::premierePhrase(
                   Interpreteur::MessageFin(Interpreteur::MessageBitInvalide(u"IFNBIT X"_s)));
        QTest::newRow("chiffres suivants ignores")
            << u"IFNBIT 12\r\nMF1\r\n"_s << QStringList{u"MF1"_s} << vide << QString();
    }

    void lignesEnvoyees() {
        QFETCH(QString, script);
        QFETCH(QStringList, attendu);
        QFETCH(QString, envoiFinal);
        QFETCH(QString, etat);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        lancer(f, script);
        QVERIFY(auRepos(f));
        if (!envoiFinal.isNull()) QCOMPARE(f->Text1->texte(), envoiFinal);
        if (!etat.isNull()) QCOMPARE(f->Etat->text(), etat);
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, attendu);
    }

    void douzeAppelsRestentDansLaPile() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        lancer(f, u"S:\r\nGOSUB S\r\n"_s);
        QVERIFY(auRepos(f));
        QCOMPARE(f->automate->Execution->Ret_Depth, qint16(11));
        // Each pending return is the LF ending the GOSUB line (position 13).
        for (qint16 r : f->automate->Execution->Ret_Stack)
            QCOMPARE(r, qint16(13));
        QCOMPARE(f->Etat->text(), Interpreteur::MessageTropDAppels());
        // A new run starts with no return pending.
        lancer(f, u"MF1\r\nRETURN\r\n"_s);
        QCOMPARE(f->automate->Execution->Ret_Depth, qint16(0));
        QCOMPARE(f->Text1->texte(), QString());
        QCOMPARE(f->Etat->text(), Interpreteur::MessageRetourSansAppel());
    }

    // Each run leaves its own outcome: a fault, then a clean run that says it ended.
    void chaqueRunDitSonIssue() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        lancer(f, u"RETURN\r\n"_s);
        QVERIFY(auRepos(f));
        QCOMPARE(f->Etat->text(), Interpreteur::MessageRetourSansAppel());
        lancer(f, u"MF1\r\n"_s);
        QVERIFY(auRepos(f));
        QCOMPARE(f->Etat->text(), Interpreteur::MessageFin());
        // "STOP" during a step: the run says it was stopped, not that it ended. The step's wait
        // ends on its own (its timer is not cut short), then the run stops before its next line.
        Quand stop([&] { return f->Etat->text() == Interpreteur::MessageDebut(); },
                   [&] { f->Command8->click(); });
        lancer(f, u"MF1\r\nMF2\r\n"_s, u"1500"_s);
        QVERIFY(stop.Fait);
        QVERIFY(auRepos(f));
        QCOMPARE(f->Etat->text(), Interpreteur::MessageArret());
    }

    void etiquettesDuCommentaire() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        // The label scan takes the comment for a label whose name begins with the apostrophe, so
        // a jump to that name lands on the comment and goes on after it.
        lancer(f, u"GOTO 'ICI\r\nMF1\r\n'ICI: COMMENTAIRE\r\nMF2\r\n"_s);
        QCOMPARE(f->automate->Execution->AutoEtiquettes.NbAutoLabs, qint16(1));
        QCOMPARE(f->automate->Execution->AutoEtiquettes.AutoLabs[0], u"'ICI"_s);
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, QStringList{u"MF2"_s});
    }

    void finPuisNouveauRun() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        lancer(f, u"MF1\r\nEND\r\nMF2\r\n"_s);
        QVERIFY(auRepos(f));
        lancer(f, u"MF1\r\nEND\r\nMF2\r\n"_s);
        QVERIFY(auRepos(f));
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, (QStringList{u"MF1"_s, u"MF1"_s}));
    }

    void etiquetteDUnScriptPrecedent() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        lancer(f, u"GOTO X\r\nA:\r\nB:\r\nC:\r\nX:\r\nMF9\r\n"_s);
        QCOMPARE(f->automate->Execution->AutoEtiquettes.NbAutoLabs, qint16(4));
        // The first run's last line may still be on its way: wait for it before forgetting it.
        QVERIFY(toutesRecues(b));
        b.robot.effacerHistorique();
        lancer(f, u"Y:\r\nMF1\r\nGOTO X\r\nMF2\r\n"_s);
        QCOMPARE(f->automate->Execution->AutoEtiquettes.NbAutoLabs, qint16(1));
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, (QStringList{u"MF1"_s, u"MF2"_s}));
    }

    void boucleArreteeParStop() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        bool vertPendantLeRun = false;
        Quand stop([&] { return b.robot.lignesRecues().size() >= 3; },
                   [&] {
                       vertPendantLeRun = f->automate->Execution->Run_Flag == 1 &&
                                          f->Command8->text() == u"STOP"_s &&
                                          Interface::fond(f->Label12) == Interface::Vert;
                       f->Command8->click();
                   });
        lancer(f, u"B:\r\nMF1\r\nGOTO B\r\n"_s);
        QVERIFY(stop.Fait);
        QVERIFY(vertPendantLeRun);
        QVERIFY(auRepos(f));
        QCOMPARE(f->Text1->texte(), QString());
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QVERIFY(l->size() >= 3);
        QCOMPARE(l->count(u"MF1"_s), l->size());
        // The stopped run sends nothing more.
        const qsizetype n = b.robot.lignesRecues().size();
        Banc::patienter(50);
        QCOMPARE(b.robot.lignesRecues().size(), n);
    }

    // "STOP" then "RUN" again while the first run waits: the new run runs inside that wait, and
    // the first one, when its wait ends, goes no further.
    void nouveauRunPendantUneAttente() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        Quand relancer([&] { return b.robot.lignesRecues().size() >= 2; },
                       [&] {
                           f->Command8->click();
                           f->Text3->definirTexte(u"MF5\r\nMF6\r\nMF7\r\n"_s);
                           f->Command8->click();
                       });
        lancer(f, u"B:\r\nMF1\r\nGOTO B\r\n"_s);
        QVERIFY(relancer.Fait);
        QVERIFY(auRepos(f));
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QVERIFY(l->size() >= 5);
        QCOMPARE(l->mid(l->size() - 3), (QStringList{u"MF5"_s, u"MF6"_s, u"MF7"_s}));
        QCOMPARE(l->first(l->size() - 3).count(u"MF1"_s), l->size() - 3);
    }

    // The editor is read afresh at every character; its length is the one taken at the start.
    void editeurModifiePendantLeRun() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.effacerHistorique();
        Quand changer([&] { return f->Text1->texte() == u"MF1\r\n"_s; },
                      [&] { f->Text3->definirTexte(u"MF1\r\nMX9\r\nMF3\r\nMF4\r\n"_s); });
        lancer(f, u"MF1\r\nMF2\r\nMF3\r\n"_s, u"100"_s);
        QVERIFY(changer.Fait);
        const auto l = toutesRecues(b);
        QVERIFY(l);
        QCOMPARE(*l, (QStringList{u"MF1"_s, u"MX9"_s, u"MF3"_s}));
    }

    // Each line is selected as it runs; after a forward jump the selection also covers the lines
    // passed over, after a backward jump it is the line alone.
    void selectionDesLignes() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        const QStringList lignes = {u"GOTO M"_s,  u"S:"_s,      u"MF2"_s, u"RETURN"_s, u"M:"_s,
                                    u"GOSUB S"_s, u"IFBIT 0"_s, u"MF9"_s, u"END"_s};
        const QString script = crlf(lignes) + u"\r\n"_s;
        // Where each line starts and where its CR stands, 0-based.
        QList<int> debut, cr;
        for (int i = 0, p = 0; i < lignes.size(); ++i) {
            debut << p;
            cr << p + int(lignes[i].size());
            p = cr.last() + 2;
        }
        QList<Plage> vues;
        connect(f->Text3, &QPlainTextEdit::selectionChanged, this, [&] {
            const QTextCursor c = f->Text3->textCursor();
            if (!c.hasSelection()) return;
            const int a = f->Text3->depuisPositionAffichage(c.selectionStart());
            const int z = f->Text3->depuisPositionAffichage(c.selectionEnd());
            const int premiere = int(debut.indexOf(a)) + 1, derniere = int(cr.indexOf(z - 2)) + 1;
            vues << Plage(premiere, derniere);
        });
        lancer(f, script);
        const QList<Plage> attendu = {{1, 1}, {2, 5}, {6, 6}, {2, 2}, {3, 3}, {4, 4}, {5, 7}, {8, 9}};
        QCOMPARE(vues, attendu);
    }
};

QTEST_MAIN(TstInterpreteurA)
#include "tst_interpreteur_a.moc"
