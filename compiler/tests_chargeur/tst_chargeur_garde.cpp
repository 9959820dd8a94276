// A running load: what the user may not start meanwhile, how it is cancelled, and what closing
// the Instant Commander under it does.
#include "app/tests/Banc.h"
#include "commander/frm_ICMD.h"
#include "compiler/Chargeur.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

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
        connect(F->chargeur, &Chargeur::progression, F, [&](int n, int total, const QString& adresse) {
            if (n != 2) return;
            QCOMPARE(total, 6);
            QCOMPARE(adresse, u"0102"_s);
            legende = F->Command3->text();
            messages << F->Etat->text() << b.ICMD()->windowTitle();
            // Nothing else may start while the load runs.
            F->Command13->click();
            messages << F->Etat->text();
            F->Command12->click();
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
        QVERIFY2(messages.value(2).startsWith(u"Un chargement est en cours : « RUN_IN » est refusé."_s),
                 qPrintable(messages.value(2)));
        QVERIFY2(messages.value(3).startsWith(u"Un chargement est en cours : « END » est refusé."_s),
                 qPrintable(messages.value(3)));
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

    // Closing the Instant Commander under a load: the window only hides, the load stops at
    // its next step and says so, and the window goes once the load has let go of it.
    void fermeture_data() {
        QTest::addColumn<bool>("pendantUneAttente");
        QTest::newRow("avant une ecriture") << false;
        QTest::newRow("pendant une attente") << true;
    }
    void fermeture() {
        QFETCH(bool, pendantUneAttente);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text6->definirTexte(Six);
        QPointer<frm_ICMD> icmd = b.ICMD();
        if (pendantUneAttente)
            QTimer::singleShot(700, icmd, [icmd] { icmd->close(); });
        else
            connect(F->chargeur, &Chargeur::progression, F, [&](int n) {
                if (n == 1 && icmd) icmd->close();
            });
        F->Command3->click();
        QVERIFY2(F->Etat->text().startsWith(
                     u"Chargement interrompu : la fenêtre Instant Commander a été fermée avant "
                     u"l'adresse 010"_s),
                 qPrintable(F->Etat->text()));
        if (!pendantUneAttente) {
            QCOMPARE(F->Etat->text(),
                     u"Chargement interrompu : la fenêtre Instant Commander a été fermée avant "
                     u"l'adresse 0101 (1 octet sur 6 écrits)."_s);
            QCOMPARE(b.robot.lignesRecues(), (QList<QByteArray>{"AH 01", "AL 00", "WD 01", "AL 01"}));
        }
        QVERIFY(!b.robot.lignesRecues().contains("WD 06"));
        QCOMPARE(F->Command3->text(), u"Load"_s);
        QTRY_VERIFY(!icmd);
        QVERIFY(!F->chargeur->chargementEnCours());
    }
};

QTEST_MAIN(TstChargeurGarde)
#include "tst_chargeur_garde.moc"
