// A running load: what the user may not start meanwhile, how it is cancelled, and what closing
// the Instant Commander under it does.
#include "app/tests/Banc.h"
#include "commander/frm_ICMD.h"
#include "options/Frm_PicOptions.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QMessageBox>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString Six = u"01 02 03 04 05 06 "_s;
}

class TstChargeurGarde : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    // The load runs inside the click; what the user does meanwhile runs inside its waits, here
    // from the progress signal before the third byte (at 0102).
    void annulation_data() {
        QTest::addColumn<QString>("comment");
        QTest::newRow("bouton Annuler") << u"bouton"_s;
        QTest::newRow("Echap, fenetre principale") << u"echap principal"_s;
        QTest::newRow("Echap, Instant Commander") << u"echap icmd"_s;
    }
    void annulation() {
        QFETCH(QString, comment);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text6->definirTexte(Six);
        QStringList messages;
        QString legende;
        connect(&F->chargeur->chargement(), &Chargement::progression, F,
                [&](int n, int total, const QString& adresse) {
                    if (n != 2) return;
                    QCOMPARE(total, 6);
                    QCOMPARE(adresse, u"0102"_s);
                    legende = F->Command3->text();
                    messages << F->Etat->text() << b.ICMD()->windowTitle();
                    // Nothing else may start while the load runs.
                    F->Command13->click();
                    messages << F->Etat->text();
                    if (comment == u"bouton")
                        F->Command3->click();
                    else if (comment == u"echap principal")
                        QTest::keyClick(F, Qt::Key_Escape);
                    else
                        QTest::keyClick(b.ICMD()->Text3, Qt::Key_Escape);
                });
        F->Command3->click();
        QCOMPARE(legende, u"Annuler"_s);
        QCOMPARE(messages.value(0),
                 u"Chargement : 2/6 octets écrits, adresse 0102 (Échap ou « Annuler » pour interrompre)."_s);
        QCOMPARE(messages.value(1), u"Instant Commander — chargement 2/6 octets, adresse 0102"_s);
        QVERIFY2(messages.value(2).startsWith(u"« RUN_IN » refusé : « Load » est en cours"_s),
                 qPrintable(messages.value(2)));
        // The byte under way is finished; the load stops before the next one.
        QCOMPARE(F->Etat->text(), u"Chargement annulé avant l'adresse 0103 : 3 octets sur 6 écrits."_s);
        const QList<QByteArray> lignes = b.robot.lignesRecues();
        QVERIFY(!lignes.contains("RU") && !lignes.contains("S"));
        QCOMPARE(lignes.count("WD 03"), 1);
        QVERIFY(!lignes.contains("WD 04"));
        QCOMPARE(b.robot.eeprom().mid(0x100, 4), "\x01\x02\x03\xFF"_ba);
        QCOMPARE(F->Command3->text(), u"Load"_s);
        QCOMPARE(b.ICMD()->windowTitle(), u"Instant Commander"_s);
        QVERIFY(!F->chargeur->chargementEnCours());
        // Escape means nothing once the load is over.
        QTest::keyClick(F, Qt::Key_Escape);
        QCOMPARE(F->Etat->text(), u"Chargement annulé avant l'adresse 0103 : 3 octets sur 6 écrits."_s);
    }

    // A stop is never refused: "END" or the Instant Commander's "Stop" during a load ends the
    // load, which says where it stopped, and then the ten "S" go out.
    void arretPendantUnChargement_data() {
        QTest::addColumn<QString>("bouton");
        QTest::newRow("END") << u"END"_s;
        QTest::newRow("Stop de l'Instant Commander") << u"Stop"_s;
    }
    void arretPendantUnChargement() {
        QFETCH(QString, bouton);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text6->definirTexte(Six);
        connect(&F->chargeur->chargement(), &Chargement::progression, F, [&](int n) {
            if (n != 2) return;
            if (bouton == u"END"_s)
                F->Command12->click();
            else
                b.ICMD()->Command8->click();
        });
        F->Command3->click();
        QCOMPARE(F->Etat->text(), u"Chargement arrêté par « %1 » : premier octet non confirmé 0102 (2 octets "
                                  u"sur 6 écrits) ; l'arrêt du robot suit."_s.arg(bouton));
        QCOMPARE(F->Command3->text(), u"Load"_s);
        QTRY_COMPARE(F->Etat->text(), u"Robot arrêté : « S » envoyé 10 fois."_s);
        const QList<QByteArray> lignes = b.robot.lignesRecues();
        const qsizetype premierS = lignes.indexOf("S");
        QCOMPARE(lignes.mid(premierS), QList<QByteArray>(10, "S"));
        QVERIFY(!lignes.contains("WD 04"));
        QVERIFY(!F->session().occupee());
    }

    // What used to move the robot's pointer under a load: ticking "Pic Options" (its ADR H0000
    // and READ lines), "Envoyer", a script's RUN, the Instant Commander's own buttons. Each is
    // refused with a word on the status line while the load holds the pointer; the load goes
    // on, every byte lands at its address, and the option bytes stay as they were.
    void autresOperationsPendantUnChargement_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("refus");
        QTest::newRow("Pic Options") << u"options"_s << u"« Pic Options » refusé : « Load » est en cours"_s;
        QTest::newRow("Envoyer") << u"envoyer"_s
                                 << u"L'envoi de « ADR H0000<CR><LF> » refusé : « Load » est en cours"_s;
        QTest::newRow("RUN d'un script") << u"script"_s << u"« RUN » refusé : « Load » est en cours"_s;
        QTest::newRow("MF1 de l'Instant Commander") << u"mf1"_s << u"L'envoi de « MF1<CR> » refusé"_s;
        QTest::newRow("AdrH de l'Instant Commander")
            << u"adrh"_s << u"« AdrH » refusé : « Load » est en cours"_s;
    }
    void autresOperationsPendantUnChargement() {
        QFETCH(QString, action);
        QFETCH(QString, refus);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        const QByteArray avant = b.robot.eeprom();
        F->Text6->definirTexte(Six);
        QString dit;
        connect(&F->chargeur->chargement(), &Chargement::progression, F, [&](int n) {
            if (n != 2) return;
            if (action == u"options") {
                F->Check5->click();
                QVERIFY(!F->Check5->isChecked());
            } else if (action == u"envoyer") {
                F->Text1->definirTexte(u"ADR H0000\r\n"_s);
                F->Command2->click();
            } else if (action == u"script") {
                F->Text3->definirTexte(u"ADR H0000\r\nREAD\r\n"_s);
                F->Command8->click();
            } else if (action == u"mf1") {
                b.ICMD()->Command2->click();
            } else {
                b.ICMD()->Text3->setText(u"0000"_s);
                b.ICMD()->Command19->click();
            }
            dit = F->Etat->text();
        });
        F->Command3->click();
        QVERIFY2(dit.startsWith(refus), qPrintable(dit));
        QCOMPARE(F->Etat->text(), u"Chargement terminé : 6 octets"_s);
        QByteArray attendu = avant;
        attendu.replace(0x0100, 6, "\x01\x02\x03\x04\x05\x06"_ba);
        QCOMPARE(b.robot.eeprom(), attendu);
        for (const QByteArray& l : b.robot.lignesRecues())
            QVERIFY2(l.startsWith("AH ") || l.startsWith("AL ") || l.startsWith("WD "), l.constData());
        QVERIFY(!Frm_PicOptions::Instance(false));
        // Once the load is over, the same action goes through.
        QVERIFY(F->session().reserver(u"essai"_s));
    }

    // Closing the Instant Commander under a load: the window only hides, the load stops at
    // its next step and says so, and the window goes once the load has let go of it. A RUN_IN
    // refused meanwhile, which holds the window for its own short while, leaves that so.
    void fermeture_data() {
        QTest::addColumn<bool>("pendantUneAttente");
        QTest::addColumn<bool>("apresUnLancementRefuse");
        QTest::newRow("avant une ecriture") << false << false;
        QTest::newRow("pendant une attente") << true << false;
        QTest::newRow("après un RUN_IN refusé") << false << true;
    }
    void fermeture() {
        QFETCH(bool, pendantUneAttente);
        QFETCH(bool, apresUnLancementRefuse);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text6->definirTexte(Six);
        QPointer<frm_ICMD> icmd = b.ICMD();
        if (pendantUneAttente)
            QTimer::singleShot(700, icmd, [icmd] { icmd->close(); });
        else
            connect(&F->chargeur->chargement(), &Chargement::progression, F, [&](int n) {
                if (n != 1 || !icmd) return;
                if (apresUnLancementRefuse) F->Command13->click();
                icmd->close();
            });
        F->Command3->click();
        QVERIFY2(F->Etat->text().startsWith(
                     u"Chargement interrompu : la fenêtre Instant Commander a été fermée avant "
                     u"l'adresse 010"_s),
                 qPrintable(F->Etat->text()));
        if (!pendantUneAttente) {
            QCOMPARE(F->Etat->text(),
                     u"Chargement interrompu : la fenêtre Instant Commander a été fermée avant "
                     u"l'adresse 0101 (1 octet sur 6 écrit)."_s);
            QCOMPARE(b.robot.lignesRecues(), (QList<QByteArray>{"AH 01", "AL 00", "WD 01", "AL 01"}));
        }
        QVERIFY(!b.robot.lignesRecues().contains("WD 06"));
        QCOMPARE(F->Command3->text(), u"Load"_s);
        QTRY_VERIFY(!icmd);
        QVERIFY(!F->chargeur->chargementEnCours());
    }

    // Closing the main window under a load: the load stops at its next step and says so in the
    // box (the status line went with the window); the Instant Commander it shows stays open.
    void fermetureDeLaFenetrePrincipale() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text6->definirTexte(Six);
        connect(&F->chargeur->chargement(), &Chargement::progression, F, [&](int n) {
            if (n == 2) F->close();
        });
        F->Command3->click();
        auto* boite = F->findChild<QMessageBox*>(u"Message_Liaison"_s);
        QTRY_VERIFY(boite && boite->isVisible());
        QCOMPARE(boite->text(), u"Chargement interrompu : la fenêtre principale a été fermée avant l'adresse "
                                u"0102 (2 octets sur 6 écrits)."_s);
        QVERIFY(!b.robot.lignesRecues().contains("WD 03"));
        QVERIFY(b.ICMD()->isVisible());
        QVERIFY(!F->session().occupee());
    }
};

QTEST_MAIN(TstChargeurGarde)
#include "tst_chargeur_garde.moc"
