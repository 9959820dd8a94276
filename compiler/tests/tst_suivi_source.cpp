// The program followed at its source over the line, against the simulated robot's logic in the
// same process: "D" by "D", statement by statement and on to a breakpoint, the line the robot
// stands before found through the compiled program; code the program does not describe and a
// robot without a step told as such. And the breakpoints themselves, lines of the program.
#include "compiler/Compilateur.h"
#include "compiler/chargeur/SuiviSource.h"
#include "session/tests/BancSession.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString source(const QStringList& lignes) {
    return lignes.join(u"\r\n"_s) + u"\r\n"_s;
}

const QStringList Programme{u"DEBUT:"_s,     u"MR 1"_s, u"V1 300"_s, u"IF CD GOTO LA"_s,
                            u"GOTO DEBUT"_s, u"LA:"_s,  u"MB 0"_s,   u"END"_s};

// The session, its robot holding the program compiled (as "Load" leaves it), the follow.
struct Banc {
    explicit Banc(const QStringList& lignes = Programme, bool charger = true)
        : p(Compilateur().Compiler(source(lignes), u"0100"_s)), suivi(b.session) {
        if (charger) b.robot().ecrireEeprom(p.depart, p.octets);
        suivi.definirFournisseur([this] { return std::optional<ProgrammeCompile>(p); });
        QObject::connect(&suivi, &SuiviSource::execution, [this](int ligne, bool tenu) {
            montrees << ligne;
            tenue = tenu;
        });
    }
    int pas() const { return int(b.lignes().count("D")); }
    BancSession b;
    ProgrammeCompile p;
    SuiviSource suivi;
    QList<int> montrees; // each line shown, in order
    bool tenue = false;
};

} // namespace

class TstSuiviSource : public QObject {
    Q_OBJECT
private slots:
    // One instruction, then one statement at a time: the line shown is the one the robot stands
    // before, held; the robot is put at the start address first.
    void pasParLaLigne() {
        Banc s;
        QVERIFY(s.suivi.pasParLigne(true));
        QCOMPARE(s.b.lignes(), (QList<QByteArray>{"ADR H0100", "D"}));
        QCOMPARE(s.suivi.ligneExecution(), 3); // MR 1 done, V1 300 next
        QVERIFY(s.tenue);
        QVERIFY(s.suivi.enPasAPas());
        QVERIFY(s.suivi.pasParLigne(false)); // V1 300: its two instructions
        QCOMPARE(s.pas(), 3);
        QCOMPARE(s.suivi.ligneExecution(), 4);
        QCOMPARE(s.b.robot().vitesse(1), 300);
        // IF CD not set: only the robot knows it skipped the jump, the next "D" shows it. The
        // step then stands inside GOTO DEBUT, and says why.
        QVERIFY(s.suivi.pasParLigne(false));
        QCOMPARE(s.pas(), 5);
        QCOMPARE(s.suivi.ligneExecution(), 5);
        QVERIFY2(s.b.messages.last().contains(u"a aussi exécuté la première instruction de la ligne 5"_s),
                 qPrintable(s.b.messages.last()));
        QVERIFY(s.suivi.pasParLigne(false)); // the rest of GOTO DEBUT
        QCOMPARE(s.pas(), 6);
        QCOMPARE(s.suivi.ligneExecution(), 2);
        QCOMPARE(s.b.lignes().count("ADR H0100"), 1); // held by "D" since: never set again
    }

    // "D" after "D" until the robot stands before a breakpoint's statement; the robot's stop ends
    // it too; END ends it and the robot is no longer held.
    void marcheJusquAuPointArret() {
        Banc s;
        QCOMPARE(s.suivi.basculerPointArret(6), 7); // a label line: its statement is the next
        QCOMPARE(s.suivi.basculerPointArret(3), 3);
        QCOMPARE(s.suivi.adressesPointsArret(), (QList<int>{0x102, 0x110}));
        QVERIFY(s.suivi.marcherParLigne());
        QCOMPARE(s.suivi.ligneExecution(), 3);
        QVERIFY(s.tenue);
        QCOMPARE(s.pas(), 1); // MR 1, then the robot stands before V1 300
        QCOMPARE(s.b.robot().vitesse(1), LogiqueRobot::Vitesse_Defaut);
        QVERIFY(s.b.messages.last().startsWith(u"Point d'arrêt : le robot est arrêté avant la ligne 3"_s));
        // Round the loop: stops before V1 300 again.
        QVERIFY(s.suivi.marcherParLigne());
        QCOMPARE(s.pas(), 1 + 6);
        QCOMPARE(s.suivi.ligneExecution(), 3);

        // After an IF only the robot knows where it went: a breakpoint there is seen once its
        // first instruction is done, and said so.
        s.suivi.basculerPointArret(5);
        QVERIFY(s.suivi.marcherParLigne());
        QCOMPARE(s.pas(), 7 + 4);
        QCOMPARE(s.b.robot().compteurProgramme(), 0x10E);
        QVERIFY2(s.b.messages.last().contains(u"a exécuté la première instruction de la ligne 5"_s),
                 qPrintable(s.b.messages.last()));
        s.suivi.basculerPointArret(5);
        QVERIFY(s.suivi.marcherParLigne()); // the rest of the jump, MR 1
        QCOMPARE(s.suivi.ligneExecution(), 3);

        // CD set: the IF goes on to its jump, whose target the PC reads from the jump's bytes: the
        // robot stops before MB 0.
        s.b.robot().changerCapteur(0x18);
        QVERIFY(s.suivi.pasParLigne(false));
        QVERIFY(s.suivi.marcherParLigne());
        QCOMPARE(s.suivi.ligneExecution(), 7);
        QCOMPARE(s.b.robot().compteurProgramme(), 0x110);

        // On to END: the follow stops, the robot no longer held.
        s.suivi.effacerPointsArret();
        QVERIFY(s.suivi.marcherParLigne());
        QCOMPARE(s.b.robot().etatProgramme(), LogiqueRobot::EtatProgramme::Termine);
        QVERIFY(!s.suivi.enPasAPas());
        QCOMPARE(s.suivi.ligneExecution(), 0);
        QVERIFY(s.b.messages.last().contains(u"s'est terminé (END)"_s));
    }

    void arretDuRobotPendantLaMarche() {
        Banc s({u"BOUCLE:"_s, u"MR 1"_s, u"GOTO BOUCLE"_s});
        QTimer::singleShot(100, &s.b.session, [&] { s.b.session.arreterRobot(u"END"_s); });
        s.suivi.marcherParLigne();
        QVERIFY(s.pas() > 2);
        QVERIFY(!s.suivi.parLigneEnCours());
        QVERIFY(!s.suivi.enPasAPas());
        QTRY_COMPARE(s.b.lignes().count("S"), Session::Lignes_Arret);
        QCOMPARE(s.suivi.ligneExecution(), 0);
        // F5 again while it runs asks it to stop after the step under way.
        QTimer::singleShot(50, &s.suivi, [&] { s.suivi.arreterParLigne(); });
        const int avant = s.pas();
        QVERIFY(s.suivi.marcherParLigne());
        QVERIFY(s.pas() > avant);
        QVERIFY(s.suivi.enPasAPas());
    }

    // The robot runs bytes the program does not describe: said, and no line shown.
    void codeNonDecrit() {
        Banc s(Programme, false);
        s.b.robot().ecrireEeprom(0x100, QByteArray::fromHex("0202 FFFF"));
        QVERIFY(s.suivi.pasParLigne(true));
        QCOMPARE(s.suivi.ligneExecution(), 0);
        QVERIFY(!s.suivi.executionDecrite());
        QVERIFY2(s.b.messages.last().contains(u"du code que le programme compilé ne décrit pas"_s),
                 qPrintable(s.b.messages.last()));
    }

    // A robot whose firmware has no step: a clear message, nothing else changes.
    void robotSansPasAPas() {
        Banc s;
        s.b.repondre({"OK\r\n", "OK\r\n"});
        QVERIFY(!s.suivi.pasParLigne(false));
        QCOMPARE(s.b.lignes().mid(s.b.lignes().size() - 2), (QList<QByteArray>{"ADR H0100", "D"}));
        QVERIFY(s.montrees.isEmpty());
        QVERIFY(!s.suivi.enPasAPas());
        QVERIFY(s.b.messages.last().contains(u"son micrologiciel ne fait pas le pas à pas"_s));
    }

    // Breakpoints are lines of the program; a compile moves them to lines that still give code.
    void pointsArret() {
        Banc s;
        QCOMPARE(s.suivi.basculerPointArret(9), 0);
        QVERIFY(s.b.messages.last().contains(u"aucune instruction à partir de la ligne 9"_s));
        QCOMPARE(s.suivi.basculerPointArret(1), 2);
        QCOMPARE(s.suivi.basculerPointArret(2), 0 + 2); // the same statement: cleared
        QVERIFY(s.suivi.pointsArret().isEmpty());
        s.suivi.basculerPointArret(7);
        QList<QList<int>> changes;
        QObject::connect(&s.suivi, &SuiviSource::pointsArretChanges,
                         [&](const QList<int>& l) { changes << l; });
        s.p = Compilateur().Compiler(
            source({u"MR 1"_s, u"A:"_s, u"B:"_s, u"C:"_s, u"D:"_s, u"E:"_s, u"' 7"_s}), u"0100"_s);
        s.suivi.programmeChange();
        QCOMPARE(changes, (QList<QList<int>>{{7}}));
        s.p = Compilateur().Compiler(
            source({u"MR 1"_s, u"A:"_s, u"B:"_s, u"C:"_s, u"D:"_s, u"E:"_s, u"F:"_s, u"MB 1"_s}), u"0100"_s);
        s.suivi.programmeChange();
        QCOMPARE(s.suivi.pointsArret(), QList<int>{8});
    }
};

QTEST_GUILESS_MAIN(TstSuiviSource)
#include "tst_suivi_source.moc"
