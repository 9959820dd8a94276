// The simulated robot running the program it holds, against its logic directly: golden traces of
// small programs, the option bytes, faults, "S" and "D" on the line, the Instant Commander's
// sensor branches, the data instructions, the sensor reports and the robot's deadlines.
#include "compiler/Compilateur.h"
#include "compiler/LigneDeCommande.h"
#include "sim/ExecutionAutonome.h"
#include "sim/ExecutionLigneDeCommande.h"
#include "sim/LogiqueRobot.h"
#include "texte/Texte.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Etat = LogiqueRobot::EtatProgramme;

namespace {

const qint64 Ms = 1000;
const qint64 S = 1000000;

QByteArray compiler(const QString& source, int depart = 0x100) {
    return Compilateur().Compiler(source, Texte::adresseHex(quint64(depart))).octets;
}

void charger(LogiqueRobot& robot, const QByteArray& octets, int depart = 0x100) {
    robot.ecrireEeprom(depart, octets);
    robot.lancer(depart);
}

// What the program's readers look for in whatever arrives; the robot's own lines hold none.
bool sansMotDuProgramme(const QByteArray& texte) {
    const QByteArray t = texte.toUpper();
    return !t.contains("OK") && !t.contains("RESET") && !t.contains("CAPTEUR") && !t.contains('(');
}

} // namespace

Q_DECLARE_METATYPE(Etat)

class TestExecution : public QObject {
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void options_data();
    void options();
    void autoRun_data();
    void autoRun();
    void fautes_data();
    void fautes();
    void arretParLaLigne();
    void pasAPas();
    void branches_data();
    void branches();
    void rapportsDuMonde();
    void donnees();
    void echeances();
    void enCours_data();
    void enCours();
    void tempsDuRobot_data();
    void tempsDuRobot();
    void quitterObstacle();
    void plageProgramme_data();
    void plageProgramme();
    void uneMinute();
};

// Each program of traces/ is compiled at 0100 and run; its trace must match the .trace beside
// it. ORMEL_REGENERER_TRACES=1 rewrites the .trace files from what the robot did: read the
// difference before committing it.
void TestExecution::golden_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<qint64>("duree");
    QTest::addColumn<bool>("placer");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");

    QTest::newRow("boucle IF CD GOTO qui se détourne du mur")
        << u"mur_demi_tour"_s << 3 * S << true << 1800.0 << 750.0;
    QTest::newRow("GOSUB imbriqués, RETURN") << u"gosub_imbrique"_s << S << false << 0.0 << 0.0;
    QTest::newRow("END arrête programme et moteurs") << u"fin"_s << S << false << 0.0 << 0.0;
    QTest::newRow("saut vers une étiquette inconnue : 0000")
        << u"etiquette_inconnue"_s << S << false << 0.0 << 0.0;
    QTest::newRow("vitesses fractionnées") << u"vitesse_fractionnee"_s << S << false << 0.0 << 0.0;
}

void TestExecution::golden() {
    QFETCH(QString, nom);
    QFETCH(qint64, duree);
    QFETCH(bool, placer);
    QFETCH(double, x);
    QFETCH(double, y);

    const QString base = QStringLiteral(DOSSIER_TRACES "/") + nom;
    QString source, raison;
    QVERIFY2(lireProgramme(base + u".prg"_s, &source, &raison), qPrintable(raison));
    LogiqueRobot robot;
    if (placer) robot.monde().placerRobot({x, y, 0});
    charger(robot, compiler(source));
    QStringList lignes;
    executerAutonome(robot, duree, true, [&lignes](const QString& l) { lignes << l; });

    QFile f(base + u".trace"_s);
    if (qEnvironmentVariableIsSet("ORMEL_REGENERER_TRACES")) {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((lignes.join(u'\n') + u'\n').toUtf8());
        f.close();
    }
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QStringList attendues = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::min(lignes.size(), attendues.size()); ++i)
        QCOMPARE(lignes[i], attendues[i]);
    QCOMPARE(lignes.size(), attendues.size());
}

// MF 0 then END, with option byte 1 set: what the robot sends, and when the second instruction
// starts. An echo leaves before its instruction at 9600 baud, and the instruction waits for it.
void TestExecution::options_data() {
    QTest::addColumn<int>("options");
    QTest::addColumn<QByteArray>("emissions");
    QTest::addColumn<qint64>("seconde");

    QTest::newRow("aucune option : une instruction par milliseconde") << 0x00 << QByteArray() << Ms;
    QTest::newRow("Delai 1 ms : deux millisecondes") << 0x08 << QByteArray() << 2 * Ms;
    QTest::newRow("Echo PCx : l'adresse, neuf caractères à la ligne")
        << 0x02 << QByteArray("PC 0100\r\nPC 0102\r\n") << Ms + 9375;
    QTest::newRow("Echo Code : les deux octets")
        << 0x04 << QByteArray("CODE 02 00\r\nCODE FF FF\r\n") << Ms + 12500;
    QTest::newRow("Echo PCx et Echo Code : une ligne pour les deux")
        << 0x06 << QByteArray("PC 0100 CODE 02 00\r\nPC 0102 CODE FF FF\r\n") << Ms + 20834;
    QTest::newRow("les trois") << 0x0E << QByteArray("PC 0100 CODE 02 00\r\nPC 0102 CODE FF FF\r\n")
                               << 2 * Ms + 20834;
}

void TestExecution::options() {
    QFETCH(int, options);
    QFETCH(QByteArray, emissions);
    QFETCH(qint64, seconde);

    LogiqueRobot robot;
    robot.ecrireEeprom(0, QByteArray(1, char(options)));
    QList<qint64> temps;
    robot.definirObservateur([&temps](const EvenementTrace& e) {
        if (e.genre == EvenementTrace::Genre::Instruction) temps << e.temps;
    });
    charger(robot, QByteArray("\x02\x00\xFF\xFF", 4));
    robot.avancer(S);
    QCOMPARE(robot.prendreEmissions(), emissions);
    QCOMPARE(temps, (QList<qint64>{0, seconde}));
    QVERIFY(sansMotDuProgramme(emissions));
}

void TestExecution::autoRun_data() {
    QTest::addColumn<int>("options");
    QTest::addColumn<QByteArray>("ligne"); // empty: a restart
    QTest::addColumn<Etat>("etat");

    QTest::newRow("Auto Run : le programme du pointeur part au redémarrage")
        << 0x01 << QByteArray() << Etat::EnMarche;
    QTest::newRow("sans Auto Run, le robot redémarré attend") << 0x00 << QByteArray() << Etat::Arrete;
    QTest::newRow("AU : le programme du pointeur part tout de suite")
        << 0x00 << QByteArray("AU") << Etat::EnMarche;
}

void TestExecution::autoRun() {
    QFETCH(int, options);
    QFETCH(QByteArray, ligne);
    QFETCH(Etat, etat);

    LogiqueRobot robot;
    robot.ecrireEeprom(0, QByteArray("\x00\x00\x02\x00", 4)); // program pointer 0200
    robot.ecrireEeprom(0, QByteArray(1, char(options)));
    robot.ecrireEeprom(0x200, QByteArray("\x02\x00\x0E\x02\x0D\x00", 6)); // MF 0, GOTO 0200
    if (ligne.isEmpty())
        robot.redemarrer();
    else
        QCOMPARE(robot.traiterLigne(ligne), QByteArray("OK\r\n"));
    QCOMPARE(robot.etatProgramme(), etat);
    robot.avancer(10 * Ms);
    if (etat == Etat::EnMarche) {
        QCOMPARE(robot.adresseMarche(), 0x200);
        QVERIFY(robot.moteursEnMarche());
        QCOMPARE(robot.instructionsExecutees(), 11);
    } else {
        QCOMPARE(robot.instructionsExecutees(), 0);
    }
}

void TestExecution::fautes_data() {
    QTest::addColumn<int>("depart");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("profondeur");

    QTest::newRow("opcode inconnu") << 0x100 << QByteArray("\x02\x00\x42\x07", 4)
                                    << QByteArray("ARRET 0102 : OPCODE 42 INCONNU") << 0;
    QTest::newRow("RETURN sans GOSUB")
        << 0x100 << QByteArray("\x13\x00", 2) << QByteArray("ARRET 0100 : RETURN SANS GOSUB") << 0;
    QTest::newRow("un neuvième appel en attente : pile pleine")
        << 0x100 << QByteArray("\x0E\x01\x0C\x00", 4) << QByteArray("ARRET 0102 : PILE PLEINE") << 8;
    QTest::newRow("le compteur passe la fin de l'EEPROM")
        << 0x7FFC << QByteArray("\x02\x00\x02\x00", 4) << QByteArray("ARRET 8000 : FIN DE L'EEPROM") << 0;
    QTest::newRow("une instruction à cheval sur la fin de l'EEPROM")
        << 0x7FFF << QByteArray("\x02", 1) << QByteArray("ARRET 7FFF : FIN DE L'EEPROM") << 0;
}

// The robot stops on a fault, says where on the line whatever the options, and its motors stop.
void TestExecution::fautes() {
    QFETCH(int, depart);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, message);
    QFETCH(int, profondeur);

    LogiqueRobot robot;
    charger(robot, code, depart);
    robot.avancer(S);
    QCOMPARE(robot.etatProgramme(), Etat::EnFaute);
    QCOMPARE(robot.messageFaute(), message);
    QCOMPARE(robot.prendreEmissions(), message + "\r\n");
    QVERIFY(!robot.moteursEnMarche());
    QCOMPARE(robot.executeur().profondeur(), profondeur);
    QVERIFY(sansMotDuProgramme(message));
    QCOMPARE(robot.prochaineEcheance(), -1);
}

void TestExecution::arretParLaLigne() {
    LogiqueRobot robot;
    charger(robot, compiler(u"BOUCLE:\r\nMF 0\r\nGOTO BOUCLE\r\n"_s));
    robot.avancer(100 * Ms);
    QVERIFY(robot.enMarche());
    QVERIFY(robot.monde().enMouvement());

    QCOMPARE(robot.traiterLigne("S"), QByteArray("OK\r\n"));
    QCOMPARE(robot.etatProgramme(), Etat::Arrete);
    const qint64 executees = robot.instructionsExecutees();
    const Pose arret = robot.monde().pose();
    robot.avancer(S);
    QCOMPARE(robot.instructionsExecutees(), executees);
    QCOMPARE(robot.monde().pose().x, arret.x);
    QCOMPARE(robot.prochaineEcheance(), -1);
    QCOMPARE(robot.adresseMarche(), 0x100);
}

// "D" carries out one instruction at once and answers with its address and code, whatever the
// options; between two "D" the program waits, while the motors it started go on.
void TestExecution::pasAPas() {
    LogiqueRobot robot;
    robot.ecrireEeprom(0x100, QByteArray("\x02\x00\x04\xFE\x04\x2E\xFF\xFF", 8)); // MF 0, V1 300, END
    QCOMPARE(robot.traiterLigne("ADR H0100"), QByteArray("OK\r\n"));
    QCOMPARE(robot.traiterLigne("D"), QByteArray("PC 0100 CODE 02 00\r\nOK\r\n"));
    QCOMPARE(robot.etatProgramme(), Etat::EnPause);
    robot.avancer(S);
    QCOMPARE(robot.instructionsExecutees(), 1);
    QVERIFY(robot.monde().pose().x > 400); // a second at 128 mm/s
    QCOMPARE(robot.traiterLigne("D"), QByteArray("PC 0102 CODE 04 FE\r\nOK\r\n"));
    QCOMPARE(robot.traiterLigne("D"), QByteArray("PC 0104 CODE 04 2E\r\nOK\r\n"));
    QCOMPARE(robot.vitesse(1), 300); // a split value adds up step by step too
    QCOMPARE(robot.traiterLigne("D"), QByteArray("PC 0106 CODE FF FF\r\nOK\r\n"));
    QCOMPARE(robot.etatProgramme(), Etat::Termine);
    QVERIFY(!robot.moteursEnMarche());

    // A program running on its own is held by "D" after one more instruction.
    QCOMPARE(robot.traiterLigne("RU"), QByteArray("OK\r\n"));
    robot.avancer(0);
    QCOMPARE(robot.traiterLigne("D"), QByteArray("PC 0102 CODE 04 FE\r\nOK\r\n"));
    robot.avancer(S);
    QCOMPARE(robot.etatProgramme(), Etat::EnPause);
    QCOMPARE(robot.compteurProgramme(), 0x104);
}

// A loop at 0100; at 0200 "F" then END (a jump) or RETURN (a call). The contact sensor on the
// right (CD, the Instant Commander's sensor 00) comes on by hand while the loop runs.
void TestExecution::branches_data() {
    QTest::addColumn<QList<QByteArray>>("lignes");
    QTest::addColumn<bool>("leveAvant");
    QTest::addColumn<int>("tirs");
    QTest::addColumn<Etat>("etat");

    QTest::newRow("0D : le robot saute à l'adresse")
        << QList<QByteArray>{"IF00 0E02 0D00"} << false << 1 << Etat::Termine;
    QTest::newRow("0C : il l'appelle, puis revient à sa boucle")
        << QList<QByteArray>{"IF00 0E02 0C00"} << false << 1 << Etat::EnMarche;
    QTest::newRow("adresse XX : la branche est retirée")
        << QList<QByteArray>{"IF00 0E02 0D00", "IF00 0EXX 0DXX"} << false << 0 << Etat::EnMarche;
    QTest::newRow("branche sur un autre capteur")
        << QList<QByteArray>{"IF01 0E02 0D00"} << false << 0 << Etat::EnMarche;
    QTest::newRow("capteur déjà levé au départ : pas de front")
        << QList<QByteArray>{"IF00 0E02 0D00"} << true << 0 << Etat::EnMarche;
}

void TestExecution::branches() {
    QFETCH(QList<QByteArray>, lignes);
    QFETCH(bool, leveAvant);
    QFETCH(int, tirs);
    QFETCH(Etat, etat);

    LogiqueRobot robot;
    robot.ecrireEeprom(0x200, QByteArray("\x0A\x00\xFF\xFF", 4));
    if (etat == Etat::EnMarche && tirs == 1) robot.ecrireEeprom(0x202, QByteArray("\x13\x00", 2));
    for (const QByteArray& l : lignes)
        QCOMPARE(robot.traiterLigne(l), QByteArray("OK\r\n"));
    if (leveAvant) robot.changerCapteur(0x18);
    charger(robot, QByteArray("\x0E\x01\x0D\x00", 4));
    robot.avancer(10 * Ms);
    robot.changerCapteur(0x18);
    robot.avancer(10 * Ms);
    QCOMPARE(robot.tirs(), tirs);
    QCOMPARE(robot.etatProgramme(), etat);
    QCOMPARE(robot.executeur().profondeur(), 0);
}

// The world's byte is reported when it changes, not at the start; it drives IF; a byte set by
// hand drives IF until the world's own byte next changes.
void TestExecution::rapportsDuMonde() {
    LogiqueRobot robot;
    robot.avancer(S);
    QCOMPARE(robot.prendreEmissions(), QByteArray()); // a robot standing still says nothing

    // IF CD GOTO 0200 at 0100, then GOTO 0100; END at 0200.
    robot.ecrireEeprom(0x200, QByteArray("\xFF\xFF", 2));
    const QByteArray boucle("\x0B\x01\x0E\x02\x0D\x00\x0E\x01\x0D\x00", 10);
    QCOMPARE(robot.changerCapteur(0x18), QByteArray("CAPTEUR = $18\r\n"));
    charger(robot, boucle);
    robot.avancer(10 * Ms);
    QCOMPARE(robot.etatProgramme(), Etat::Termine); // the contact set by hand

    // Put down 10 mm from the east wall: both whiskers and both radars. The report leaves at
    // the robot's next step, and the world's byte takes the place of the one set by hand.
    robot.monde().placerRobot({1930, 750, 0});
    QCOMPARE(robot.prochaineEcheance(), 0);
    robot.avancer(0);
    QCOMPARE(robot.prendreEmissions(), QByteArray("CAPTEUR = $F8\r\n"));
    QCOMPARE(robot.capteurs(), 0xF8);

    // Driven into the wall, the body touches: bit 8 falls.
    QCOMPARE(robot.traiterLigne("MF0"), QByteArray("OK\r\n"));
    robot.avancer(S);
    QCOMPARE(robot.prendreEmissions(), QByteArray("CAPTEUR = $F0\r\n"));
    QVERIFY(robot.monde().bloque());
}

// PH and PL set the data pointer, WR writes its operand there and RD what it reads (0 to 2: the
// ports A to C, otherwise the sensor byte), each moving the pointer on.
void TestExecution::donnees() {
    LogiqueRobot robot;
    robot.definirPort('A', 0x3F);
    charger(robot, compiler(u"PH 2\r\nPL 16\r\nWR 7\r\nRD 0\r\nRD 3\r\nEND\r\n"_s));
    robot.avancer(S);
    QCOMPARE(robot.eeprom().mid(0x210, 3), QByteArray("\x07\x3F\x08", 3));
    QCOMPARE(robot.pointeurDonnees(), 0x213);

    // The pointer starts from "Ptr Data" (0004, 0005) at each start.
    robot.ecrireEeprom(4, QByteArray("\x03\x00", 2));
    charger(robot, compiler(u"WR 1\r\nEND\r\n"_s));
    robot.avancer(S);
    QCOMPARE(robot.eeprom().at(0x300), '\x01');
}

void TestExecution::echeances() {
    LogiqueRobot robot;
    QCOMPARE(robot.prochaineEcheance(), -1);
    charger(robot, QByteArray("\x02\x00\x05\x0A\xFF\xFF", 6)); // MF 0, R 10, END
    QCOMPARE(robot.prochaineEcheance(), 0);
    robot.avancer(0);
    QCOMPARE(robot.prochaineEcheance(), LogiqueRobot::Pas_Monde); // the world moves each millisecond
    robot.avancer(2 * S);
    QCOMPARE(robot.etatProgramme(), Etat::Termine);
    QCOMPARE(robot.prochaineEcheance(), -1);
    robot.ecrireEeprom(0, QByteArray(1, char(LogiqueRobot::Option_Echo_Pc)));
    QCOMPARE(robot.traiterLigne("RU"), QByteArray("OK\r\n"));
    robot.avancer(0);
    QCOMPARE(robot.prochaineEcheance(), 0); // an echo waits to be taken
}

// The instruction the robot carries out at a moment of its time: an R all through its wait,
// whereas the counter already names the instruction after it.
void TestExecution::enCours_data() {
    QTest::addColumn<qint64>("apres");     // µs after the start
    QTest::addColumn<QByteArray>("ligne"); // sent then, when not empty
    QTest::addColumn<int>("enCours");
    QTest::addColumn<int>("compteur");

    // MF 0 at 0 ms, R 5 at 1 ms for 501 ms, MR 1 at 502, R 4 at 503 for 401, GOTO at 904 and 905.
    QTest::newRow("MF 0, sa milliseconde") << 500LL << QByteArray() << 0x100 << 0x102;
    QTest::newRow("R 5 tout au long de son attente") << 250 * Ms << QByteArray() << 0x102 << 0x104;
    QTest::newRow("R 5, à sa dernière microseconde") << 502 * Ms - 1 << QByteArray() << 0x102 << 0x104;
    QTest::newRow("MR 1 à la fin du R") << 502 * Ms << QByteArray() << 0x104 << 0x106;
    QTest::newRow("R 4") << 700 * Ms << QByteArray() << 0x106 << 0x108;
    QTest::newRow("le GOTO, avant le saut") << 905 * Ms + 500 << QByteArray() << 0x10A << 0x100;
    QTest::newRow("arrêté par S pendant le R : là où il s'est arrêté")
        << 250 * Ms << QByteArray("S") << 0x104 << 0x104;
    QTest::newRow("pas à pas : l'instruction que D a exécutée")
        << 250 * Ms << QByteArray("D") << 0x104 << 0x106;
}

void TestExecution::enCours() {
    QFETCH(qint64, apres);
    QFETCH(QByteArray, ligne);
    QFETCH(int, enCours);
    QFETCH(int, compteur);
    LogiqueRobot robot;
    charger(robot, compiler(u"DEBUT:\r\nMF 0\r\nR 5\r\nMR 1\r\nR 4\r\nGOTO DEBUT\r\n"_s));
    robot.avancer(apres);
    if (!ligne.isEmpty()) robot.traiterLigne(ligne);
    QCOMPARE(Texte::adresseHex(quint64(robot.adresseEnCours())), Texte::adresseHex(quint64(enCours)));
    QCOMPARE(Texte::adresseHex(quint64(robot.compteurProgramme())), Texte::adresseHex(quint64(compteur)));
    QCOMPARE(robot.instructionEnCours(), robot.eeprom().mid(enCours, 2));
}

// The robot's time passes while it has something of its own to do, and only then: the lines sent
// at the start, then 10 s of the robot's life on offer.
void TestExecution::tempsDuRobot_data() {
    QTest::addColumn<QByteArray>("code"); // run from 0100, when not empty
    QTest::addColumn<QList<QByteArray>>("lignes");
    QTest::addColumn<qint64>("temps");

    const QList<QByteArray> rien;
    QTest::newRow("rien à faire : le temps reste à 0") << QByteArray() << rien << 0LL;
    QTest::newRow("une ligne qui n'agit pas") << QByteArray() << QList<QByteArray>{"PRA", "V1 64"} << 0LL;
    QTest::newRow("MF0 : le temps passe tant que les moteurs tournent")
        << QByteArray() << QList<QByteArray>{"MF0"} << 10 * S;
    QTest::newRow("R 10 : une seconde de marche") << QByteArray() << QList<QByteArray>{"R 10"} << S;
    QTest::newRow("vitesses nulles : les moteurs ne font rien bouger")
        << QByteArray() << QList<QByteArray>{"V1 0", "V2 0", "MF0"} << 0LL;
    QTest::newRow("MF 0, R 3, END : jusqu'à la fin du END")
        << QByteArray("\x02\x00\x05\x03\xFF\xFF", 6) << rien << 303 * Ms;
    QTest::newRow("une faute : sa milliseconde, puis plus rien")
        << QByteArray("\x13\x00", 2) << rien << 1 * Ms;
    // The step's echo leaves at 9600 baud: 20 characters, 20.8 ms rounded up, after its millisecond.
    QTest::newRow("D : le temps de l'instruction et de son écho")
        << QByteArray() << QList<QByteArray>{"ADR H0100", "D"} << 1 * Ms + 20834;
}

void TestExecution::tempsDuRobot() {
    QFETCH(QByteArray, code);
    QFETCH(QList<QByteArray>, lignes);
    QFETCH(qint64, temps);
    LogiqueRobot robot;
    robot.ecrireEeprom(0x100, QByteArray("\x00\x00", 2));
    if (!code.isEmpty()) charger(robot, code);
    for (const QByteArray& l : lignes)
        robot.traiterLigne(l);
    for (int i = 0; i < 100; ++i)
        robot.avancer(100 * Ms);
    QCOMPARE(robot.temps(), temps);
}

// A body set down with its centre 20 mm inside an obstacle (the middle block dragged onto it) gets
// out by a program that backs off and turns while it is touched.
void TestExecution::quitterObstacle() {
    LogiqueRobot robot;
    QList<QRectF> obstacles = Monde::obstaclesDefaut();
    obstacles[0].moveLeft(Monde::poseDepart().x - 20);
    robot.monde().definirObstacles(obstacles);
    QVERIFY(robot.monde().capteur(Monde::PC));
    charger(robot, compiler(u"V1 100\r\nV2 100\r\nBOUCLE:\r\nIF PC GOTO RECULE\r\nMF 0\r\nR 1\r\n"
                            u"GOTO BOUCLE\r\nRECULE:\r\nMB 0\r\nR 3\r\nMR 1\r\nR 2\r\nGOTO BOUCLE\r\n"_s));
    bool libre = false;
    for (int i = 0; i < 100 && !libre; ++i) {
        robot.avancer(100 * Ms);
        libre = !robot.monde().capteur(Monde::PC);
    }
    QVERIFY2(libre,
             qPrintable(QStringLiteral("%1, %2").arg(robot.monde().pose().x).arg(robot.monde().pose().y)));
    QVERIFY(!obstacles[0].contains(QPointF(robot.monde().pose().x, robot.monde().pose().y)));
    QCOMPARE(robot.etatProgramme(), Etat::EnMarche);
}

// The bytes a listing shows: where the program started, the run a load wrote, or what the program
// counter reached. Writes are (address, length), filled with S (00 00); a start of -1 is none.
void TestExecution::plageProgramme_data() {
    QTest::addColumn<QList<QPoint>>("ecritures");
    QTest::addColumn<bool>("parLaLigne"); // WD lines rather than ecrireEeprom
    QTest::addColumn<int>("depart");
    QTest::addColumn<QByteArray>("apres"); // a line sent at the end ("S")
    QTest::addColumn<QByteArray>("code");  // written at 0100 before the start, when not empty
    QTest::addColumn<int>("duree");        // ms of the robot's time after the start
    QTest::addColumn<int>("debut");
    QTest::addColumn<int>("fin");

    const QList<QPoint> rien;
    QTest::newRow("rien d'écrit : 256 octets au pointeur de programme")
        << rien << false << -1 << QByteArray() << QByteArray() << 0 << 0x100 << 0x200;
    QTest::newRow("chargé par WD, pas lancé")
        << QList<QPoint>{{0x100, 10}} << true << -1 << QByteArray() << QByteArray() << 0 << 0x100 << 0x10A;
    QTest::newRow("écrit d'un bloc, pas lancé")
        << QList<QPoint>{{0x200, 10}} << false << -1 << QByteArray() << QByteArray() << 0 << 0x200 << 0x20A;
    QTest::newRow("deux chargements : le dernier") << QList<QPoint>{{0x100, 4}, {0x200, 2}} << true << -1
                                                   << QByteArray() << QByteArray() << 0 << 0x200 << 0x202;
    QTest::newRow("deux écritures qui se suivent : une seule plage")
        << QList<QPoint>{{0x100, 4}, {0x104, 4}} << false << -1 << QByteArray() << QByteArray() << 0 << 0x100
        << 0x108;
    QTest::newRow("lancé au début du chargement")
        << QList<QPoint>{{0x100, 10}} << true << 0x100 << QByteArray() << QByteArray() << 0 << 0x100 << 0x10A;
    QTest::newRow("lancé au milieu du chargement : tout le chargement")
        << QList<QPoint>{{0x100, 16}} << false << 0x104 << QByteArray() << QByteArray() << 0 << 0x100
        << 0x110;
    QTest::newRow("lancé à une distance impaire : depuis le départ")
        << QList<QPoint>{{0x100, 0x40}} << false << 0x105 << QByteArray() << QByteArray() << 0 << 0x105
        << 0x205;
    QTest::newRow("lancé hors du chargement") << QList<QPoint>{{0x100, 10}} << false << 0x300 << QByteArray()
                                              << QByteArray() << 0 << 0x300 << 0x400;
    QTest::newRow("arrêté par S : le chargement de nouveau")
        << QList<QPoint>{{0x300, 4}, {0x100, 10}} << false << 0x300 << QByteArray("S") << QByteArray() << 0
        << 0x100 << 0x10A;
    QTest::newRow("fini sur le END qui suit le chargement : la plage va jusqu'à lui")
        << QList<QPoint>{{0x100, 4}} << false << 0x100 << QByteArray() << QByteArray() << 10 << 0x100
        << 0x106;
    QTest::newRow("saut à 0000 (étiquette inconnue) : autour du compteur")
        << rien << false << 0x100 << QByteArray() << QByteArray("\x0E\x00\x0D\x00", 4) << 10 << 0x0000
        << 0x0066;
}

void TestExecution::plageProgramme() {
    QFETCH(QList<QPoint>, ecritures);
    QFETCH(bool, parLaLigne);
    QFETCH(int, depart);
    QFETCH(QByteArray, apres);
    QFETCH(QByteArray, code);
    QFETCH(int, duree);
    QFETCH(int, debut);
    QFETCH(int, fin);
    LogiqueRobot robot;
    if (!code.isEmpty()) robot.ecrireEeprom(0x100, code);
    for (const QPoint& e : ecritures) {
        if (!parLaLigne) {
            robot.ecrireEeprom(e.x(), QByteArray(e.y(), '\0'));
            continue;
        }
        QCOMPARE(robot.traiterLigne("ADR H" + Texte::adresseHex(quint64(e.x())).toLatin1()),
                 QByteArray("OK\r\n"));
        for (int i = 0; i < e.y(); ++i)
            QVERIFY(robot.traiterLigne("WD 00").startsWith("WD 00("));
    }
    if (depart >= 0) robot.lancer(depart);
    robot.avancer(duree * Ms);
    if (!apres.isEmpty()) robot.traiterLigne(apres);
    const LogiqueRobot::Plage p = robot.plageProgramme();
    QCOMPARE(Texte::adresseHex(quint64(p.debut)), Texte::adresseHex(quint64(debut)));
    QCOMPARE(Texte::adresseHex(quint64(p.fin)), Texte::adresseHex(quint64(fin)));
}

// A minute of robot time of a program that loops and moves, without a trace.
void TestExecution::uneMinute() {
    QString source, raison;
    QVERIFY2(lireProgramme(QStringLiteral(DOSSIER_TRACES "/mur_demi_tour.prg"), &source, &raison),
             qPrintable(raison));
    LogiqueRobot robot;
    charger(robot, compiler(source));
    QElapsedTimer montre;
    montre.start();
    const FinExecution fin = executerAutonome(robot, 60 * S, false, [](const QString&) {});
    const qint64 ecoule = montre.nsecsElapsed();
    qInfo("une minute de temps du robot : %.1f ms, %lld instructions", double(ecoule) / 1e6,
          robot.instructionsExecutees());
    QCOMPARE(fin, FinExecution::EnMarche);
    QCOMPARE(robot.temps(), 60 * S);
    // A generous ceiling for a loaded machine or a sanitizer build; the figure is above.
    QVERIFY2(ecoule < 1000 * 1000000LL, qPrintable(QString::number(ecoule)));
}

QTEST_GUILESS_MAIN(TestExecution)
#include "tst_execution.moc"
