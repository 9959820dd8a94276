// The built-in simulated robot in the whole program, as every system runs it (in the program's own
// process, no pseudo-terminal): where its arena opens, and one run from the main window to the
// wall and back: compile, Load, RUN_IN, the contact lights the Instant Commander, the program
// branches, END stops it; and the arena's single step on that robot.
#include "BancProgramme.h"
#include "arene/FenetreArene.h"
#include "commander/frm_ICMD.h"
#include "interface/FenetreUnique.h"
#include "interface/Interface.h"
#include "sim/LigneSimulee.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include "texte/Texte.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Etat = LogiqueRobot::EtatProgramme;

namespace {

FenetreArene* arene() {
    return FenetreUnique<FenetreArene>::Instance(false);
}

// Forward until the right whisker touches, then stop and wait there.
const QString Vers_Le_Mur = u"BOUCLE:\r\nMF 0\r\nIF CD GOTO CONTACT\r\nGOTO BOUCLE\r\n"
                            u"CONTACT:\r\nS \r\nICI:\r\nGOTO ICI\r\n"_s;

} // namespace

class TstArene : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void ouverture_data() {
        QTest::addColumn<bool>("simulateur");
        QTest::newRow("robot simulé intégré") << true;
        QTest::newRow("robot sur un port") << false;
    }
    // With the built-in robot the arena opens with the main window, and the key brings it back
    // once closed; with a robot behind a port (none here) there is no arena.
    void ouverture() {
        QFETCH(bool, simulateur);
        BancProgramme b;
        b.options.simulateur = simulateur;
        for (int n = 1; n <= 4; ++n)
            b.options.peripheriques[n] = b.dossier.filePath(u"absent"_s);
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        QVERIFY(F->isVisible());
        QCOMPARE(arene() != nullptr, simulateur);
        if (simulateur) {
            QVERIFY(arene()->isVisible());
            arene()->close();
            QTRY_VERIFY(!arene());
        }
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F));
        QTest::keyClick(F, Demarrage::Programme::Touche_Arene);
        QCOMPARE(arene() != nullptr, simulateur);
        if (simulateur) QVERIFY(arene()->isVisible());
    }

    void boutEnBout() {
        BancProgramme b;
        b.options.simulateur = true;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        LigneSimulee* robot = b.programme->simulateur();
        QVERIFY(robot);
        FenetreArene* A = arene();
        QVERIFY(A);
        frm_Analyse_Bas_Niveau* F = b.F();
        frm_ICMD* I = b.ICMD();

        // 140 mm from the east wall, facing it: the radars see it, the whiskers do not reach it
        // yet. The report of the move turns the contact indicators red.
        robot->placerRobot({1800, 750, 0});
        QTRY_COMPARE(Interface::fond(I->Label3), Interface::Rouge);
        QCOMPARE(Interface::fond(I->Label4), Interface::Rouge);
        QCOMPARE(Interface::fond(I->Label9), Interface::Vert);

        F->Text3->definirTexte(Vers_Le_Mur);
        F->Command11->click();
        F->Command3->click(); // the load returns once every byte is written
        QCOMPARE(robot->instantane().debutOctets, 0x100);
        QCOMPARE(robot->instantane().octets.size(), 18);
        QTRY_VERIFY(A->listing->model()->rowCount() > 0);
        // The program compiled: each statement numbered by its line, the labels under the numbers.
        QCOMPARE(A->listing->model()->data(A->listing->model()->index(0, 0)).toString(), u"            BOUCLE:"_s);
        F->Command13->click(); // RUN_IN

        // The right whisker ("bordure", droit: bit 16) reaches the wall.
        QTRY_COMPARE_WITH_TIMEOUT(Interface::fond(I->Label3), Interface::Vert, 30000);
        // The program took its branch: it stands in CONTACT, the motors stopped by S.
        const int contact = F->GetAdr(u"CONTACT"_s).toInt(nullptr, 16);
        QTRY_VERIFY_WITH_TIMEOUT(
            robot->instantane().compteur >= contact && robot->instantane().roueGauche == 0, 10000);
        QVERIFY(robot->instantane().compteur < contact + 6);
        QVERIFY(robot->instantane().pose.x > 1900); // it went to the wall
        QTRY_VERIFY(A->instantane().compteur >= contact && A->instantane().compteur < contact + 6);
        QCOMPARE(robot->instantane().etat, Etat::EnMarche);

        F->Command12->click(); // END: ten "S"
        QCOMPARE(robot->instantane().etat, Etat::Arrete);
        QTRY_COMPARE(A->etat->text(), u"Arrêté"_s);
    }

    // The arena's own time on the built-in robot: paused, the program loaded and started from
    // the main window stands still, and each click of the step runs one instruction, which the
    // arena shows.
    void pasAPas() {
        BancProgramme b;
        b.options.simulateur = true;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        LigneSimulee* robot = b.programme->simulateur();
        FenetreArene* A = arene();
        frm_Analyse_Bas_Niveau* F = b.F();
        QVERIFY(QTest::qWaitForWindowExposed(A));

        F->Text3->definirTexte(Vers_Le_Mur);
        F->Command11->click();
        F->Command3->click();
        A->pause->click();
        QVERIFY(robot->suspendu());
        F->Command13->click(); // RUN_IN
        QTRY_COMPARE(robot->instantane().etat, Etat::EnMarche);
        QTRY_VERIFY(A->unPas->isEnabled());
        const qint64 avant = robot->instantane().instructions;
        QTest::qWait(50);
        QCOMPARE(robot->instantane().instructions, avant); // its time stands still
        A->unPas->click();
        A->unPas->click();
        QCOMPARE(robot->instantane().instructions, avant + 2);
        // The instruction shown is the one the last step carried out, its time still under way.
        QTRY_COMPARE(A->instantane().enCours, robot->instantane().enCours);
        QVERIFY(A->compteur->text().startsWith(Texte::adresseHex(quint64(robot->instantane().enCours))));
        A->marche->click();
        QTRY_VERIFY(robot->instantane().instructions > avant + 2);
        F->Command12->click(); // END
        QCOMPARE(robot->instantane().etat, Etat::Arrete);
    }
};

QTEST_MAIN(TstArene)
#include "tst_arene.moc"
