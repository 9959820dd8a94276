// "Load", "RUN_IN", "END" and the start address field, against the simulated robot.
#include "app/Variable.h"
#include "app/tests/Banc.h"
#include "commander/frm_ICMD.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QSettings>
#include <QTest>

#include <chrono>
#include <limits>

using namespace Qt::Literals::StringLiterals;

using Lignes = QList<QByteArray>;
Q_DECLARE_METATYPE(Lignes)

class TstChargeurBoutons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    // Each byte: Write, then "+"; the address is set once at the start. The robot starts at 0000.
    void chargement_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("depart");
        QTest::addColumn<Lignes>("lignes");
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("fin"); // the address box, and the robot's pointer, at the end
        QTest::addColumn<QString>("message");

        QTest::newRow("fin de ligne au milieu")
            << u"01 02 \r\n03 04 "_s << u"0100"_s << Lignes{"AH 01", "AL 00", "WD 01", "AL 01", "WD 02",
                                                            "AL 02", "WD 03", "AL 03", "WD 04", "AL 04"}
            << "\x01\x02\x03\x04"_ba << u"0104"_s << u"Chargement terminé : 4 octets"_s;
        QTest::newRow("fin de ligne a la fin, puis deux de suite")
            << u"01 \r\n\r\n02 \r\n"_s << u"0100"_s
            << Lignes{"AH 01", "AL 00", "WD 01", "AL 01", "WD 02", "AL 02"} << "\x01\x02"_ba << u"0102"_s
            << u"Chargement terminé : 2 octets"_s;
        QTest::newRow("XX ecrit 00") << u"XX 05 "_s << u"0100"_s
                                     << Lignes{"AH 01", "AL 00", "WD 00", "AL 01", "WD 05", "AL 02"}
                                     << "\x00\x05"_ba << u"0102"_s << u"Chargement terminé : 2 octets"_s;
        QTest::newRow("fenetre de code vide: les deux octets d'adresse")
            << QString() << u"0100"_s << Lignes{"AH 01", "AL 00"} << QByteArray() << u"0100"_s
            << u"Chargement terminé : 0 octet"_s;
        // AdrH is judged on the low byte: from 0000 to 01FF it uses its three attempts, though the
        // robot took the byte, and AdrL puts the pointer right. That is not a failed load.
        QTest::newRow("changement de page")
            << u"0A 0B "_s << u"01FF"_s
            << Lignes{"AH 01", "AH 01", "AH 01", "AL FF", "WD 0A", "AH 02", "AL 00", "WD 0B", "AL 01"}
            << "\x0A\x0B"_ba << u"0201"_s << u"Chargement terminé : 2 octets"_s;
        QTest::newRow("depart en minuscules")
            << u"7E "_s << u"02ab"_s << Lignes{"AH 02", "AH 02", "AH 02", "AL AB", "WD 7E", "AL AC"}
            << "\x7E"_ba << u"02AC"_s << u"Chargement terminé : 1 octet"_s;
    }
    void chargement() {
        QFETCH(QString, code);
        QFETCH(QString, depart);
        QFETCH(Lignes, lignes);
        QFETCH(QByteArray, octets);
        QFETCH(QString, fin);
        QFETCH(QString, message);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text6->definirTexte(code);
        F->Text7->setText(depart);
        F->Command3->click();
        QCOMPARE(b.robot.lignesRecues(), lignes);
        const int a = int(Texte_valeur(depart));
        QCOMPARE(b.robot.eeprom().mid(a, octets.size()), octets);
        QCOMPARE(b.ICMD()->Text3->text(), fin);
        QCOMPARE(b.robot.adresseCourante(), int(Texte_valeur(fin)));
        QCOMPARE(F->Etat->text(), message);
        QVERIFY(b.ICMD()->isVisible());
        QCOMPARE(b.ICMD()->windowTitle(), u"Instant Commander"_s);
        QCOMPARE(F->Command3->text(), u"Load"_s);
        // The code window and the start address are left as they were.
        QCOMPARE(F->Text6->texte(), code);
        QCOMPARE(F->Text7->text(), depart);
    }

    // "Load rapide", the last box of "Extra Wins": the settings store remembers it whatever the
    // key's case, the next start shows it, Load then follows the robot's confirmations, and
    // "close All" leaves it alone.
    void chargementRapide() {
        Banc b;
        {
            QSettings s(u"Ormel"_s, u"Ormel"_s);
            s.setValue(u"Settings/chargement_rapide"_s, u"1"_s);
        }
        // The robot keeps the port's 4800 baud and a 24C256's write time.
        b.robot.suivreReglagesLigne(true);
        b.robot.definirTempsEcriture(std::chrono::milliseconds(5));
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        QCOMPARE(F->Check8->text(), u"Load rapide"_s);
        QVERIFY(F->Check8->isChecked());
        F->Text6->definirTexte(u"01 02 03 04 05 06 07 08 "_s);
        F->Text7->setText(u"0100"_s);
        F->Command3->click();
        QCOMPARE(F->Etat->text(), u"Chargement terminé : 8 octets"_s);
        QCOMPARE(b.robot.eeprom().mid(0x0100, 9), "\x01\x02\x03\x04\x05\x06\x07\x08\xFF"_ba);
        QCOMPARE(b.robot.lignesRecues().size(), 2 + 2 * 8);
        // The paced load keeps 200 ms after every write; this one did not wait that long after all.
        const QList<BoutRobot::LigneRecue> l = b.robot.lignesDatees();
        qint64 plusCourt = std::numeric_limits<qint64>::max();
        for (qsizetype i = 1; i < l.size(); ++i)
            if (l[i - 1].texte.startsWith("WD "))
                plusCourt = std::min<qint64>(
                    plusCourt,
                    std::chrono::duration_cast<std::chrono::milliseconds>(l[i].quand - l[i - 1].quand).count());
        QVERIFY2(plusCourt < 200, qPrintable(u"%1 ms au plus court après une écriture"_s.arg(plusCourt)));

        F->Command14->click();
        QVERIFY(F->Check8->isChecked());
        F->Check8->click();
        QVERIFY(!F->Check8->isChecked());
        QCOMPARE(Variable::LireCle(Variable::Cle_Chargement_Rapide, QString()), u"0"_s);
        F->Check8->click();
        QCOMPARE(Variable::LireCle(Variable::Cle_Chargement_Rapide, QString()), u"1"_s);
        QCOMPARE(QSettings(u"Ormel"_s, u"Ormel"_s).allKeys(), QStringList{u"Settings/Chargement_Rapide"_s});
    }

    // Nothing goes to the robot when the load or the start is refused.
    void refus_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("depart");
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QString>("debutMessage");
        QTest::newRow("pas encore compile")
            << u"CODE WIN\r\n"_s << u"0100"_s << u"Command3"_s << u"Rien à charger"_s;
        QTest::newRow("Load, trois chiffres")
            << u"01 "_s << u"100"_s << u"Command3"_s << u"Chargement refusé"_s;
        QTest::newRow("Load, cinq chiffres")
            << u"01 "_s << u"F0100"_s << u"Command3"_s << u"Chargement refusé"_s;
        QTest::newRow("Load, pas hexadecimal")
            << u"01 "_s << u"01G0"_s << u"Command3"_s << u"Chargement refusé"_s;
        QTest::newRow("RUN_IN, vide") << u"01 "_s << QString() << u"Command13"_s << u"« RUN_IN » refusé"_s;
        QTest::newRow("RUN_IN, blanc") << u"01 "_s << u" 100"_s << u"Command13"_s << u"« RUN_IN » refusé"_s;
        // Two bytes from 7FFF: the second would wrap onto the option bytes at 0000.
        QTest::newRow("Load, passe la fin de l'EEPROM")
            << u"01 02 "_s << u"7FFF"_s << u"Command3"_s << u"Chargement refusé"_s;
        QTest::newRow("Load, au-dela de 7FFF")
            << u"01 "_s << u"8000"_s << u"Command3"_s << u"Chargement refusé"_s;
    }
    void refus() {
        QFETCH(QString, code);
        QFETCH(QString, depart);
        QFETCH(QString, bouton);
        QFETCH(QString, debutMessage);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text6->definirTexte(code);
        F->Text7->setText(depart);
        F->findChild<QPushButton*>(bouton)->click();
        Banc::patienter(150);
        QVERIFY(b.robot.lignesRecues().isEmpty());
        QVERIFY2(F->Etat->text().startsWith(debutMessage), qPrintable(F->Etat->text()));
        QCOMPARE(F->Command3->text(), u"Load"_s);
    }

    void portFerme() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text6->definirTexte(u"01 02 "_s);
        F->Command4_Click(); // back to the settings: the port is closed
        F->Command3->click();
        QVERIFY2(F->Etat->text().startsWith(u"Chargement refusé : le port est fermé"_s),
                 qPrintable(F->Etat->text()));
        QCOMPARE(F->Command3->text(), u"Load"_s);
    }

    // RUN_IN puts the start address into the Instant Commander's address box, as a load does,
    // without showing the window.
    void lancement() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        // The robot runs what it holds: a loop on itself keeps it running.
        b.robot.ecrireEeprom(0x01F8, QByteArray("\x0E\x01\x0D\xF8", 4));
        F->Text7->setText(u"01F8"_s);
        F->Command13->click();
        // AdrH is checked against the robot's low byte, still 00: it uses its three attempts.
        QTRY_COMPARE(b.robot.lignesRecues(), (Lignes{"AH 01", "AH 01", "AH 01", "AL F8", "RU"}));
        QTRY_VERIFY(b.robot.enMarche());
        QCOMPARE(b.robot.adresseMarche(), 0x01F8);
        QVERIFY(!b.ICMD()->isVisible());
        QCOMPARE(b.ICMD()->Text3->text(), u"01F8"_s);
        QCOMPARE(F->Etat->text(), u"Programme lancé à l'adresse 01F8."_s);
    }

    // Ten stop lines; a sleep that was waiting when END began still ends (the old END switched
    // its timer off for good).
    void arret() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        bool finForcee = false;
        QTimer::singleShot(0, F, [F] { F->Command12->click(); });
        QTimer secours;
        secours.setSingleShot(true);
        connect(&secours, &QTimer::timeout, F, [&] {
            finForcee = true;
            b.session().Fin_Attente = true;
        });
        secours.start(8000);
        F->sleep(1500);
        QVERIFY(!finForcee);
        QTRY_COMPARE(b.robot.lignesRecues(), Lignes(10, "S"));
        QVERIFY(!b.robot.enMarche());
        QVERIFY(!F->session().Timer3.isActive());
    }

    // The start-address button follows the field while the Instant Commander exists; a window
    // opened later takes the field at its Load.
    void adresseDepart() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text7->setText(u"0300"_s);
        QVERIFY(!frm_ICMD::Instance(false));
        QCOMPARE(b.ICMD()->Command18->text(), u"0300"_s);
        F->Text7->setText(u"0200"_s);
        QCOMPARE(b.ICMD()->Command18->text(), u"0200"_s);
    }

private:
    static quint64 Texte_valeur(const QString& t) { return t.toULongLong(nullptr, 16); }
};

QTEST_MAIN(TstChargeurBoutons)
#include "tst_chargeur_boutons.moc"
