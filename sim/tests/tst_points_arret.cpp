// Breakpoints and steps in the simulated robot's executor: the robot running on its own stops
// before a breakpoint's instruction, its time with it, once; resumed or stepped it goes on; a
// step of a statement carries out all the bytes of its line. The robot's logic directly, and its
// end of the line, which holds its time at the stop.
#include "compiler/Compilateur.h"
#include "sim/BoutRobot.h"
#include "sim/LogiqueRobot.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Etat = LogiqueRobot::EtatProgramme;

namespace {

constexpr qint64 Ms = 1000;

QString source(const QStringList& lignes) {
    return lignes.join(u"\r\n"_s) + u"\r\n"_s;
}

// A robot that holds a compiled program and knows its statements, started at its address.
struct Banc {
    explicit Banc(const QStringList& lignes) : p(Compilateur().Compiler(source(lignes), u"0100"_s)) {
        robot.ecrireEeprom(p.depart, p.octets);
        robot.definirInstructions(Executeur::instructionsDe(p));
    }
    void arreterA(const QList<int>& lignes) {
        QList<int> a;
        for (int l : lignes)
            a.append(p.adresseDeLigne(l));
        robot.definirPointsArret(a);
    }
    int ligne() const { return p.ligneDe(robot.compteurProgramme()); }
    ProgrammeCompile p;
    LogiqueRobot robot;
};

const QStringList Boucle{u"DEBUT:"_s, u"MR 1"_s, u"V1 300"_s, u"MF 0"_s, u"GOTO DEBUT"_s};

} // namespace

class TstPointsArret : public QObject {
    Q_OBJECT
private slots:
    // Before the statement, not after: its instruction is not carried out, the robot's time stops
    // at that instant, and it is said once.
    void arretAvantLInstruction() {
        Banc b(Boucle);
        b.arreterA({3});
        b.robot.lancer(0x100);
        b.robot.avancer(60 * Ms);
        QCOMPARE(b.ligne(), 3);
        QCOMPARE(b.robot.pointAtteint(), b.p.adresseDeLigne(3));
        QCOMPARE(b.robot.instructionsExecutees(), 1); // MR 1 only
        QCOMPARE(b.robot.vitesse(1), LogiqueRobot::Vitesse_Defaut);
        QCOMPARE(b.robot.temps(), 1 * Ms); // stopped when V1 was due, not at the end of the 60 ms
        QCOMPARE(b.robot.etatProgramme(), Etat::EnMarche);
        QVERIFY(b.robot.prendreArretSurPoint());
        QVERIFY(!b.robot.prendreArretSurPoint());

        // Resumed, the statement runs, and the next round stops there again.
        b.robot.avancer(60 * Ms);
        QCOMPARE(b.robot.vitesse(1), 300);
        QCOMPARE(b.ligne(), 3);
        QCOMPARE(b.robot.instructionsExecutees(), 1 + 2 + 1 + 2 + 1);
        QCOMPARE(b.robot.temps(), 7 * Ms);
        QVERIFY(b.robot.prendreArretSurPoint());

        // Taken away, the robot runs on.
        b.robot.definirPointsArret({});
        b.robot.avancer(60 * Ms);
        QCOMPARE(b.robot.temps(), 67 * Ms);
        QCOMPARE(b.robot.pointAtteint(), -1);
        QVERIFY(!b.robot.prendreArretSurPoint());
    }

    // The first statement, and one a sensor branch leads to, stop the robot too; a restart keeps
    // the breakpoints.
    void arretAuDepartEtApresUneBranche() {
        Banc b({u"MF 0"_s, u"BOUCLE:"_s, u"GOTO BOUCLE"_s, u"CONTACT:"_s, u"S "_s, u"END"_s});
        b.arreterA({1, 5});
        b.robot.lancer(0x100);
        b.robot.avancer(5 * Ms);
        QCOMPARE(b.robot.instructionsExecutees(), 0);
        QCOMPARE(b.ligne(), 1);
        b.robot.prendreArretSurPoint();
        // The Instant Commander's branch on CD to CONTACT, the sensor set by hand.
        const int contact = b.p.adresseDeLigne(5);
        b.robot.traiterLigne(QByteArrayLiteral("IF00 0E") +
                             QByteArray::number(contact >> 8, 16).rightJustified(2, '0') + " 0D" +
                             QByteArray::number(contact & 0xFF, 16).rightJustified(2, '0').toUpper());
        b.robot.avancer(10 * Ms);
        QVERIFY(b.ligne() == 3);
        b.robot.changerCapteur(0x18); // CD on, the body free
        b.robot.avancer(10 * Ms);
        QCOMPARE(b.ligne(), 5);
        QCOMPARE(b.robot.pointAtteint(), contact);
        QVERIFY(b.robot.prendreArretSurPoint());
        b.robot.redemarrer();
        QCOMPARE(b.robot.executeur().pointsArret(), (QList<int>{0x100, contact}));
    }

    // A statement step carries out every instruction of the line at the counter and no more: a
    // split value, an IF with its jump or without it, a jump, a breakpoint where it starts passed.
    void pasDInstructionSource() {
        Banc b({u"V1 300"_s, u"IF CD GOTO LA"_s, u"IF CG GOTO LA"_s, u"R 2"_s, u"LA:"_s, u"GOTO FIN"_s,
                u"FIN:"_s, u"END"_s});
        b.arreterA({1});
        b.robot.changerCapteur(0x18); // CD on
        b.robot.lancer(0x100);
        b.robot.avancer(5 * Ms);
        QCOMPARE(b.robot.pointAtteint(), 0x100);
        const QList<std::pair<int, qint64>> attendu{
            {2, 2}, // V1 300: its two instructions
            {3, 3}, // IF CD GOTO LA, taken: the IF and the jump's two halves
        };
        for (const auto& [ligne, instructions] : attendu) {
            const qint64 avant = b.robot.instructionsExecutees();
            QVERIFY(b.robot.avancerUneInstructionSource());
            QCOMPARE(b.robot.instructionsExecutees() - avant, instructions);
            QCOMPARE(b.ligne(), ligne == 3 ? 6 : ligne);
        }
        QCOMPARE(b.robot.vitesse(1), 300);
        QVERIFY(b.robot.avancerUneInstructionSource()); // GOTO FIN
        QCOMPARE(b.ligne(), 8);
        QVERIFY(b.robot.avancerUneInstructionSource()); // END
        QCOMPARE(b.robot.etatProgramme(), Etat::Termine);
        QVERIFY(!b.robot.avancerUneInstructionSource());

        // An IF not taken is one instruction; each step runs its statement's time to its end, an
        // R's wait included: the robot stands before the next statement.
        b.robot.lancer(b.p.adresseDeLigne(3));
        const qint64 t = b.robot.temps();
        QVERIFY(b.robot.avancerUneInstructionSource());
        QCOMPARE(b.ligne(), 4);
        QCOMPARE(b.robot.temps(), t + 1 * Ms);
        QCOMPARE(b.robot.adresseEnCours(), b.robot.compteurProgramme());
        QVERIFY(b.robot.avancerUneInstructionSource());
        QCOMPARE(b.ligne(), 6);
        QCOMPARE(b.robot.temps(), t + 202 * Ms); // R 2: its millisecond and its 200 ms
        QVERIFY(b.robot.avancerUneInstructionSource());
        QCOMPARE(b.robot.temps(), t + 204 * Ms); // GOTO's two instructions

        // Without the statements known, a step is one instruction.
        b.robot.definirInstructions({});
        b.robot.lancer(0x100);
        const qint64 avant = b.robot.instructionsExecutees();
        QVERIFY(b.robot.avancerUneInstructionSource());
        QCOMPARE(b.robot.instructionsExecutees() - avant, 1);
    }

    // The robot's end of the line holds the robot's time at the stop, as the pause does; resumed,
    // the robot goes on from there.
    void leBoutSuspend() {
        Banc b(Boucle);
        BoutRobot bout(b.robot);
        b.arreterA({4});
        const BoutRobot::Instant t0 = BoutRobot::Horloge::now();
        bout.aEmettre(t0);
        b.robot.lancer(0x100);
        bout.aEmettre(t0 + std::chrono::milliseconds(20));
        QVERIFY(bout.suspendu());
        QCOMPARE(b.ligne(), 4);
        const qint64 arret = b.robot.temps();
        bout.aEmettre(t0 + std::chrono::milliseconds(40));
        QCOMPARE(b.robot.temps(), arret);
        QCOMPARE(b.ligne(), 4);
        bout.suspendre(false, t0 + std::chrono::milliseconds(40));
        bout.aEmettre(t0 + std::chrono::milliseconds(60));
        QCOMPARE(b.robot.instructionsExecutees(), 3 + 1 + 2 + 3);
        QVERIFY(bout.suspendu()); // the next round stops at the same place
        QCOMPARE(b.robot.temps(), arret + 6 * Ms);
        QCOMPARE(b.ligne(), 4);
        // A step from the breakpoint carries the statement out.
        QVERIFY(bout.unPasSource(t0 + std::chrono::milliseconds(61)));
        QCOMPARE(b.ligne(), 5);
    }
};

QTEST_GUILESS_MAIN(TstPointsArret)
#include "tst_points_arret.moc"
