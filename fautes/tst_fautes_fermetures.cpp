// Every window closed while one of its operations waits, and the program quit ("Quitter
// l'application") at the same moments: nothing crashes, every wait unwinds, and the program is
// either still usable or ended cleanly. Built twice: ORMEL_QUITTER 0 closes the operation's own
// window, 1 quits.
#include "Fautes.h"
#include "app/tests/Banc.h"
#include "commander/frm_ICMD.h"
#include "help/Frm_Aide.h"
#include "link/Liaison.h"
#include "options/Frm_PicOptions.h"
#include "session/Session.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/CadreAutomate.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QMessageBox>
#include <QTest>

#include <functional>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

enum class Operation {
    EtapeScript,         // main window: a script's step wait
    AccuseReception,     // main window: GetAck ("Adresse")
    ChargementPrincipal, // main window: a load
    Delai,               // Instant Commander: a Delay ("Vitesse", between V1 and V2)
    AdrH,                // Instant Commander: AdrH's attempts
    Ecriture,            // Instant Commander: Write's attempts
    Stop,                // Instant Commander: "Stop"'s ten lines
    ChargementICMD,      // Instant Commander: the load that drives it
    LectureOptions,      // options window: its reads as it loads
    EnvoieOptions,       // options window: "Envoie"
    Aide,                // help window: no wait of its own
};
enum class Fenetre { Principale, ICMD, Options, Aide };

Fenetre fenetreDe(Operation o) {
    switch (o) {
    case Operation::EtapeScript:
    case Operation::AccuseReception:
    case Operation::ChargementPrincipal:
        return Fenetre::Principale;
    case Operation::LectureOptions:
    case Operation::EnvoieOptions:
        return Fenetre::Options;
    case Operation::Aide:
        return Fenetre::Aide;
    default:
        return Fenetre::ICMD;
    }
}

QWidget* fenetre(Fenetre f) {
    switch (f) {
    case Fenetre::Principale:
        return frm_Analyse_Bas_Niveau::Instance();
    case Fenetre::ICMD:
        return frm_ICMD::Instance(false);
    case Fenetre::Options:
        return Frm_PicOptions::Instance(false);
    case Fenetre::Aide:
        return Frm_Aide::Instance(false);
    }
    return nullptr;
}

bool acquitte(frm_Analyse_Bas_Niveau* F) {
    F->Text5->definirTexte(QString());
    F->Text1->definirTexte(u"S\r"_s);
    F->Command2_Click();
    return F->GetAck() == 1;
}

// A window other than a message box still on screen.
QStringList fenetresVisibles() {
    QStringList l;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<QMessageBox*>(w)) l << w->objectName();
    return l;
}

} // namespace

class TstFautesFermetures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void fermeturePendantUneAttente_data() {
        QTest::addColumn<Operation>("operation");
        QTest::newRow("etape de script") << Operation::EtapeScript;
        QTest::newRow("GetAck") << Operation::AccuseReception;
        QTest::newRow("chargement, fenetre principale") << Operation::ChargementPrincipal;
        QTest::newRow("Delay") << Operation::Delai;
        QTest::newRow("AdrH") << Operation::AdrH;
        QTest::newRow("Write") << Operation::Ecriture;
        QTest::newRow("Stop") << Operation::Stop;
        QTest::newRow("chargement, Instant Commander") << Operation::ChargementICMD;
        QTest::newRow("lectures des options") << Operation::LectureOptions;
        QTest::newRow("Envoie") << Operation::EnvoieOptions;
        QTest::newRow("aide") << Operation::Aide;
    }
    void fermeturePendantUneAttente() {
        QFETCH(Operation, operation);
        constexpr bool Quitter = ORMEL_QUITTER != 0;
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        const Fenetre cible = fenetreDe(operation);
        RobotSimule::Fautes muet;
        muet.muet = true;
        RobotSimule::Fautes lent;
        lent.retardMs = 30;

        // What the robot receives once the operation waits, and the operation itself.
        QByteArray signe;
        int combien = 1;
        std::function<void()> lancer;
        switch (operation) {
        case Operation::EtapeScript:
            F->Text3->definirTexte(u"MF1\r\nMF2\r\nMF3\r\n"_s);
            F->Text4->setText(u"300"_s);
            signe = "MF1";
            lancer = [F] { F->Command8->click(); };
            break;
        case Operation::AccuseReception:
            b.robot.definirFautes(muet);
            signe = "ADR H";
            lancer = [F] { F->Label13_Click(); };
            break;
        case Operation::ChargementPrincipal:
        case Operation::ChargementICMD:
            F->Text6->definirTexte(Fautes::codeDe(4));
            signe = "WD ";
            combien = 2;
            lancer = [F] { F->Command3->click(); };
            break;
        case Operation::Delai:
            signe = "V1 ";
            lancer = [&b] { b.ICMD()->Command27_Click(); };
            break;
        case Operation::AdrH:
            b.robot.definirFautes(muet);
            signe = "AH ";
            lancer = [&b] { b.ICMD()->Command19_Click(); };
            break;
        case Operation::Ecriture:
            b.robot.definirFautes(muet);
            signe = "WD ";
            lancer = [&b] { b.ICMD()->Command17_Click(); };
            break;
        case Operation::Stop:
            signe = "S";
            combien = 3;
            lancer = [&b] { b.ICMD()->Command8_Click(); };
            break;
        case Operation::LectureOptions:
            b.robot.definirFautes(lent);
            signe = "READ";
            lancer = [] { Frm_PicOptions::Afficher(); };
            break;
        case Operation::EnvoieOptions:
            Frm_PicOptions::Afficher(); // loaded first, on a quick line
            QVERIFY(Frm_PicOptions::Instance(false));
            b.robot.definirFautes(lent);
            signe = "WRT H";
            lancer = [] { Frm_PicOptions::Instance(false)->Command1_Click(); };
            break;
        case Operation::Aide:
            lancer = [] { Frm_Aide::Ouvrir(); };
            break;
        }
        b.robot.effacerHistorique();

        qsizetype lignesAuMoment = -1;
        QString ouverteAuMoment;
        QElapsedTimer depuis;
        auto agir = [&] {
            depuis.start();
            lignesAuMoment = b.robot.lignesRecues().size();
            QWidget* w = fenetre(cible);
            ouverteAuMoment = w ? w->objectName() : QString();
            if (Quitter)
                F->Command5->click();
            else if (w)
                w->close();
        };
        auto signeRecu = [&] {
            int n = 0;
            for (const QByteArray& l : b.robot.lignesRecues())
                n += (signe == "S" ? l == signe : l.startsWith(signe)) ? 1 : 0;
            return n >= combien;
        };
        std::optional<Quand> moment;
        if (!signe.isEmpty()) moment.emplace(signeRecu, agir);
        lancer();
        if (signe.isEmpty()) agir();
        const qint64 retour = depuis.isValid() ? depuis.elapsed() : -1;
        qInfo("%s pendant « %s » : l'opération est revenue %lld ms après", Quitter ? "Quitter" : "fermeture",
              QTest::currentDataTag(), retour);
        QVERIFY(!moment || moment->Fait);
        QVERIFY2(!ouverteAuMoment.isEmpty(), "the window was not open when the operation waited");
        // Every wait has returned; deferred deletions go through.
        QCOMPARE(b.session().Profondeur, 0);
        QTRY_VERIFY(Quitter || cible == Fenetre::Principale || !fenetre(cible));
        QVERIFY(!F->chargeur->chargementEnCours());
        QCOMPARE(F->automate->Execution->Run_Flag, 0);

        if (Quitter) {
            // Ended cleanly: nothing on screen, the port closed, nothing sent after the click.
            QVERIFY(b.session().Fin_Programme);
            QCOMPARE(fenetresVisibles(), QStringList());
            QVERIFY(!F->MSComm1->PortOpen());
            Banc::patienter(100);
            QCOMPARE(b.robot.lignesRecues().size(), lignesAuMoment);
            return;
        }
        QVERIFY(!b.session().Fin_Programme);
        if (cible == Fenetre::Principale) {
            // Closing the main window ends the session with the robot: the port closes and
            // nothing more is sent. The windows left open stay (the Instant Commander a load
            // shows), and keep the program running.
            QVERIFY(!F->isVisible());
            QCOMPARE(fenetresVisibles(), operation == Operation::ChargementPrincipal
                                             ? QStringList{u"frm_ICMD"_s}
                                             : QStringList());
            QVERIFY(!F->MSComm1->PortOpen());
            Banc::patienter(100);
            QCOMPARE(b.robot.lignesRecues().size(), lignesAuMoment);
            return;
        }
        // The other windows: the program goes on, and the window opens and works again.
        b.robot.definirFautes(RobotSimule::Fautes{});
        QVERIFY(F->isVisible());
        QVERIFY(acquitte(F));
        switch (cible) {
        case Fenetre::ICMD: {
            frm_ICMD* i = frm_ICMD::Instance();
            i->Command24_Click();
            QVERIFY(i->Dernier_Accepte);
            break;
        }
        case Fenetre::Options:
            Frm_PicOptions::Afficher();
            QVERIFY(Frm_PicOptions::Instance(false));
            QCOMPARE(Frm_PicOptions::Instance(false)->Text1->text(), u"0100"_s);
            break;
        case Fenetre::Aide:
            Frm_Aide::Ouvrir();
            QVERIFY(Frm_Aide::Instance(false) && Frm_Aide::Instance(false)->isVisible());
            break;
        case Fenetre::Principale:
            break;
        }
    }
};

QTEST_MAIN(TstFautesFermetures)
#include "tst_fautes_fermetures.moc"
