// The simulated robot seen from the program's side: a QSerialPort on its pseudo-terminal.
#include "sim/RobotSimule.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <termios.h>

using Fautes = RobotSimule::Fautes;
using Changement = std::function<void(RobotSimule&)>;
// Data columns store their cells as Qt meta types, so the function type is declared one here; the
// rows of the two tables of outside changes can then hold a lambda that edits the robot.
Q_DECLARE_METATYPE(Changement)

class TestRobotSimule : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each test function, and around each row of a
    // data-driven one, so no row inherits the address, EEPROM or faults another row left.
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the table for the slot without that ending, which then
    // runs once per row.
    void protocole_data();
    void protocole();
    void positionsLuesParLeProgramme();
    void lignes_data();
    void lignes();
    void marcheEtArret();
    void tousLesOctets();
    void rapportCapteur();
    void fautesTirees_data();
    void fautesTirees();
    void echoPerduOuAltere_data();
    void echoPerduOuAltere();
    void retardGardeLOrdre();
    void vitesseDuPort_data();
    void vitesseDuPort();
    void muet();
    void raccrocherPuisRevenir();
    void changementsDuDehors_data();
    void changementsDuDehors();
    void editionDuMondeRapportee_data();
    void editionDuMondeRapportee();
    void instantane();
    void pauseEtPas();

private:
    bool ouvrirPort(QSerialPort& port);
    QByteArray lire();
    void echanger(const QByteArray& envoi, const QByteArray& reponse);

    // Declared before Port, so that the port, destroyed in reverse order, goes first.
    std::unique_ptr<RobotSimule> Robot;
    std::unique_ptr<QSerialPort> Port;
    // What has been read since the last clear. lire() adds to it, so a test must clear it before
    // it compares the next answer.
    QByteArray Recu;
};

// Returns false when the port cannot be opened, with the reason left in port.errorString(). The
// path comes from the robot, which must have been started first.
bool TestRobotSimule::ouvrirPort(QSerialPort& port) {
    port.setPortName(Robot->chemin());
    // A pty takes 8 data bits and no parity only when they are set before the port opens.
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    return port.open(QIODevice::ReadWrite);
}

// Made to be polled: the QTRY macros evaluate it again and again while they run the event loop,
// which is what fills the port's buffer. readAll() does not wait and may return half an answer,
// hence the accumulation in Recu.
QByteArray TestRobotSimule::lire() {
    Recu += Port->readAll();
    return Recu;
}

// Sends bytes and waits until everything received equals the expected answer, so stray bytes ahead
// of it make the comparison fail. A failed check returns from this helper alone: the test is
// marked failed, but its caller goes on.
void TestRobotSimule::echanger(const QByteArray& envoi, const QByteArray& reponse) {
    Recu.clear();
    // write() puts the bytes in the port's buffer; they leave while the QTRY below runs the event
    // loop.
    QVERIFY(Port->write(envoi) == envoi.size());
    QTRY_COMPARE(lire(), reponse);
    Recu.clear();
}

void TestRobotSimule::init() {
    Robot = std::make_unique<RobotSimule>();
    QString erreur;
    QVERIFY2(Robot->demarrer(&erreur), qPrintable(erreur));
    // Ports A and C get different values and port B is left alone, so an answer that names the
    // wrong port shows up in the tests.
    Robot->definirPort('A', 0x3F);
    Robot->definirPort('C', 0xC4);
    Port = std::make_unique<QSerialPort>();
    QVERIFY2(ouvrirPort(*Port), qPrintable(Port->errorString()));
    // The notice sent at start waits in the line until the port is opened and read.
    QTRY_COMPARE(lire(), QByteArrayLiteral("RESET\r\n"));
    // Without this the start notice would stand in front of the first answer each test compares.
    Recu.clear();
}

void TestRobotSimule::cleanup() {
    // The program's end is closed while the robot's pseudo-terminal still exists.
    Port.reset();
    Robot.reset();
    Recu.clear();
}

// Each row gives the bytes sent, the current EEPROM address before, the exact answer and the
// address after. A row that writes also names the EEPROM byte to look at.
void TestRobotSimule::protocole_data() {
    QTest::addColumn<QByteArray>("envoi");
    QTest::addColumn<int>("adresseAvant");
    QTest::addColumn<QByteArray>("reponse");
    QTest::addColumn<int>("adresseApres");
    QTest::addColumn<int>("adresseLue"); // EEPROM byte checked afterwards, -1 for none
    QTest::addColumn<int>("octetAttendu");

    QTest::newRow("ADR H, CR LF") << QByteArray("ADR H0123\r\n") << 0 << QByteArray("OK\r\n") << 0x0123 << -1
                                  << 0;
    // The chip's addresses have 15 bits, so 0x8123 becomes 0x0123.
    QTest::newRow("ADR H, bit 15 outside the 24C256")
        << QByteArray("ADR H8123\r\n") << 0 << QByteArray("OK\r\n") << 0x0123 << -1 << 0;
    // READ answers for the current address, then moves on by one: byte 2 is shown and the address
    // becomes 3.
    QTest::newRow("READ of an option byte")
        << QByteArray("READ\r\n") << 2 << QByteArray("R 0E0002=01\r\nOK\r\n") << 3 << -1 << 0;
    // 0x7FFF is the last byte of the 32 KB chip; the step after it leads back to 0.
    QTest::newRow("READ at the last address wraps")
        << QByteArray("READ\r\n") << 0x7FFF << QByteArray("R 0E7FFF=FF\r\nOK\r\n") << 0 << -1 << 0;
    // WRT H stores at the current address and moves on as WD does, but it is answered by a bare
    // OK, without an echo.
    QTest::newRow("WRT H") << QByteArray("WRT H5A\r\n") << 0x10 << QByteArray("OK\r\n") << 0x11 << 0x10
                           << 0x5A;
    // The high byte is replaced and the low one stays: 0x0034 becomes 0x1234. The echo shows the
    // address after the change.
    QTest::newRow("AH keeps the low byte")
        << QByteArray("AH 12\r") << 0x0034 << QByteArray("AH 12(1234)\r\nOK\r\n") << 0x1234 << -1 << 0;
    QTest::newRow("AL with lower-case digits")
        << QByteArray("AL ab\r") << 0x1200 << QByteArray("AL AB(12AB)\r\nOK\r\n") << 0x12AB << -1 << 0;
    // 0x8056 would lie past 0x7FFF. The echo repeats the 80 that was sent, but the address in
    // brackets is 0056.
    QTest::newRow("AH beyond the 24C256")
        << QByteArray("AH 80\r") << 0x0056 << QByteArray("AH 80(0056)\r\nOK\r\n") << 0x0056 << -1 << 0;
    // Unlike AH and AL, the echo of WD shows the address before it moves: the byte goes to 0x0100,
    // which is echoed, and the address is then 0x0101.
    QTest::newRow("WD") << QByteArray("WD A5\r") << 0x0100 << QByteArray("WD A5(0100)\r\nOK\r\n") << 0x0101
                        << 0x0100 << 0xA5;
    QTest::newRow("WD at the last address wraps")
        << QByteArray("WD 00\r") << 0x7FFF << QByteArray("WD 00(7FFF)\r\nOK\r\n") << 0 << 0x7FFF << 0x00;
    // The high byte comes from the current address and the low byte from the command: 0x0010 with
    // 02 reads 0x0002. The address is 0x0010 afterwards as well.
    QTest::newRow("RD reads in the current page and keeps the address")
        << QByteArray("RD 02\r") << 0x0010 << QByteArray("RD 02(0002)=01\r\nOK\r\n") << 0x0010 << -1 << 0;
    QTest::newRow("PRA, CR LF") << QByteArray("PRA\r\n") << 0 << QByteArray("PORT A = 3F\r\nOK\r\n") << 0
                                << -1 << 0;
    QTest::newRow("PRC, CR") << QByteArray("PRC\r") << 0 << QByteArray("PORT C = C4\r\nOK\r\n") << 0 << -1
                             << 0;
    QTest::newRow("PRB followed by more text")
        << QByteArray("PRB 7\r\n") << 0 << QByteArray("PORT B = 00\r\nOK\r\n") << 0 << -1 << 0;
    QTest::newRow("motor command") << QByteArray("MF1\r") << 0x20 << QByteArray("OK\r\n") << 0x20 << -1 << 0;
    QTest::newRow("empty line") << QByteArray("\r\n") << 0x20 << QByteArray("OK\r\n") << 0x20 << -1 << 0;
    // Commands are case-sensitive although hexadecimal digits are not: the line gets its OK, but
    // byte 0x20 stays at FF and the address does not move.
    QTest::newRow("lower-case wd is not a write")
        << QByteArray("wd 12\r") << 0x20 << QByteArray("OK\r\n") << 0x20 << 0x20 << 0xFF;
    QTest::newRow("RU with a trailing blank")
        << QByteArray("RU \r") << 0x20 << QByteArray("OK\r\n") << 0x20 << -1 << 0;
    // Answers are counted by line, not by write: two carriage returns give two OKs.
    QTest::newRow("two lines in one write")
        << QByteArray("MF1\r\nV1 80\r") << 0x20 << QByteArray("OK\r\nOK\r\n") << 0x20 << -1 << 0;
}

void TestRobotSimule::protocole() {
    QFETCH(QByteArray, envoi);
    QFETCH(int, adresseAvant);
    QFETCH(QByteArray, reponse);
    QFETCH(int, adresseApres);
    QFETCH(int, adresseLue);
    QFETCH(int, octetAttendu);

    // The starting address is set through the protocol itself, as four hexadecimal digits: 16 is
    // sent as "0010".
    echanger("ADR H" + QByteArray::number(adresseAvant, 16).rightJustified(4, '0') + "\r", "OK\r\n");
    echanger(envoi, reponse);
    // The robot's state can be read without waiting here, because the answer to the line has
    // already arrived.
    QCOMPARE(Robot->adresseCourante(), adresseApres);
    // The cast to quint8 matters where char is signed: a stored 0xA5 would otherwise compare as a
    // negative number.
    if (adresseLue >= 0) QCOMPARE(int(quint8(Robot->eeprom().at(adresseLue))), octetAttendu);
}

// The characters the program reads in each answer, counted from 1 as it counts them.
void TestRobotSimule::positionsLuesParLeProgramme() {
    // The value is one no other field of the answer contains, so finding it at the expected place
    // proves the position.
    Robot->ecrireEeprom(0, QByteArray("\xA5", 1));
    echanger("ADR H0000\r\n", "OK\r\n");
    Port->write("READ\r\n");
    QTRY_VERIFY(lire().endsWith("OK\r\n"));
    // In "R 0E0000=A5" index 2 is the third character, where the 0E begins; the data byte begins
    // at index 9, after the equals sign.
    QCOMPARE(Recu.mid(2, 2), QByteArray("0E"));
    QCOMPARE(Recu.mid(9, 2), QByteArray("A5"));

    Recu.clear();
    Port->write("PRA\r\n");
    QTRY_VERIFY(lire().endsWith("OK\r\n"));
    QCOMPARE(Recu.mid(9, 2), QByteArray("3F"));

    Recu.clear();
    Port->write("AL 7C\r");
    QTRY_VERIFY(lire().endsWith("OK\r\n"));
    // The bracket holds four address digits. In "AL 7C(007C)" it stands at index 5, so the low
    // byte begins at index 8.
    QCOMPARE(Recu.mid(Recu.indexOf('(') + 3, 2), QByteArray("7C"));

    Recu.clear();
    Robot->definirCapteur(0x5E);
    QTRY_VERIFY(lire().endsWith("\r\n"));
    const qsizetype p = Recu.indexOf("CAPTEUR");
    // "CAPTEUR = $" is 11 characters long, so the two digits start 11 places after its beginning.
    QCOMPARE(Recu.mid(p + 11, 2), QByteArray("5E"));
    // At least one character must follow the digits, at p + 13.
    QVERIFY(Recu.size() > p + 13);
}

// A carriage return ends a line. A line feed is dropped right after one or ahead of the first
// line, and is ordinary text elsewhere. Empty lines count as lines.
void TestRobotSimule::lignes_data() {
    QTest::addColumn<QByteArray>("envoi");
    QTest::addColumn<QList<QByteArray>>("lignes");

    QTest::newRow("CR LF line ends") << QByteArray("MF1\r\nMB2\r\n") << QList<QByteArray>{"MF1", "MB2"};
    QTest::newRow("LF before the first line") << QByteArray("\nMF1\r") << QList<QByteArray>{"MF1"};
    QTest::newRow("LF inside a line is kept") << QByteArray("A\nB\r") << QList<QByteArray>{"A\nB"};
    QTest::newRow("two empty lines") << QByteArray("\r\r\n") << QList<QByteArray>{"", ""};
    // The surplus is thrown away and does not start a second line: 5000 characters give one line
    // of the maximum length.
    QTest::newRow("a line longer than the robot's buffer is cut")
        << (QByteArray(5000, 'x') + '\r')
        << QList<QByteArray>{QByteArray(RobotSimule::Longueur_Ligne_Max, 'x')};
}

void TestRobotSimule::lignes() {
    QFETCH(QByteArray, envoi);
    QFETCH(QList<QByteArray>, lignes);
    Port->write(envoi);
    QTRY_COMPARE(Robot->lignesRecues(), lignes);
    // The raw history keeps what the line splitting drops: carriage returns, line feeds and the
    // end of a line that is too long.
    QCOMPARE(Robot->octetsRecus(), envoi);
    // One OK is expected per line, the empty and the shortened ones included.
    QTRY_COMPARE(lire().count("OK\r\n"), lignes.size());
    Robot->effacerHistorique();
    QVERIFY(Robot->lignesRecues().isEmpty());
    QVERIFY(Robot->octetsRecus().isEmpty());
}

void TestRobotSimule::marcheEtArret() {
    QVERIFY(!Robot->enMarche());
    // The robot runs what it holds: a loop on itself keeps it running.
    Robot->ecrireEeprom(0x0100, QByteArray("\x0E\x01\x0D\x00", 4));
    // RU takes no address of its own: it starts at the current one, which therefore has to be set
    // first.
    echanger("ADR H0100\r\n", "OK\r\n");
    echanger("RU\r", "OK\r\n");
    QVERIFY(Robot->enMarche());
    QCOMPARE(Robot->adresseMarche(), 0x0100);
    echanger("S\r", "OK\r\n");
    QVERIFY(!Robot->enMarche());
    // The start address is still reported after the stop; enMarche() alone tells whether the
    // program runs.
    QCOMPARE(Robot->adresseMarche(), 0x0100);
}

// Checks both directions for bytes a terminal might swallow or translate, such as NUL, line ends
// and flow control characters.
void TestRobotSimule::tousLesOctets() {
    QByteArray tous;
    for (int i = 0; i < 256; ++i)
        tous += char(i);

    Robot->envoyer(tous);
    QTRY_COMPARE(lire(), tous);
    Recu.clear();

    // Byte 13 ends the first line; the LF at 10 stands inside it and is kept.
    Port->write(tous + '\r');
    QTRY_COMPARE(Robot->octetsRecus(), tous + '\r');
    // left(13) takes bytes 0 to 12 and mid(14) takes 14 to 255; byte 13, the carriage return,
    // belongs to neither line.
    QCOMPARE(Robot->lignesRecues(), (QList<QByteArray>{tous.left(13), tous.mid(14)}));
    QTRY_COMPARE(lire(), QByteArray("OK\r\nOK\r\n"));
}

void TestRobotSimule::rapportCapteur() {
    Robot->definirCapteur(0xF0);
    Robot->definirCapteur(0xF0); // unchanged: no report
    Robot->definirCapteur(0x08);
    // Three calls and two reports. The reports come unasked, without a line from the program.
    QTRY_COMPARE(lire(), QByteArray("CAPTEUR = $F0\r\nCAPTEUR = $08\r\n"));
}

// A batch of identical writes under seeded faults, seen as the program sees it: lost OKs, lost
// echoes, echoes with a wrong digit, and the EEPROM holding exactly the writes that got through.
void TestRobotSimule::fautesTirees_data() {
    // The three columns are probabilities between 0 and 1, drawn while the batch is answered. With
    // 200 lines, 0.2 means about 40 faults of a kind.
    QTest::addColumn<double>("perteOk");
    QTest::addColumn<double>("perteEcho");
    QTest::addColumn<double>("corruptionEcho");
    QTest::newRow("OK lost") << 0.2 << 0.0 << 0.0;
    QTest::newRow("echo lost") << 0.0 << 0.2 << 0.0;
    QTest::newRow("echo altered") << 0.0 << 0.0 << 0.2;
    QTest::newRow("all three") << 0.2 << 0.2 << 0.2;
}

void TestRobotSimule::fautesTirees() {
    QFETCH(double, perteOk);
    QFETCH(double, perteEcho);
    QFETCH(double, corruptionEcho);
    constexpr int N = 200;
    const QByteArray sentinelle = "PORT A = 3F\r\nOK\r\n";

    QByteArray premiereFois;
    // The same batch is played twice from the same state and seed, and the second round must give
    // the same answers byte for byte.
    for (int tour = 0; tour < 2; ++tour) {
        // Sent while no faults are set, so that both rounds surely start at 0x0100.
        echanger("ADR H0100\r", "OK\r\n");
        // Wipes what the previous round wrote; the count of bytes at the end relies on the rest
        // being FF.
        Robot->ecrireEeprom(0x100, QByteArray(N, char(0xFF)));
        // The wait below counts received lines up to N, so earlier ones must be gone.
        Robot->effacerHistorique();
        Fautes f;
        f.graine = 7;
        f.perteOk = perteOk;
        f.perteEcho = perteEcho;
        f.corruptionEcho = corruptionEcho;
        Robot->definirFautes(f);

        QByteArray lot;
        for (int i = 0; i < N; ++i)
            lot += "WD 5A\r";
        Port->write(lot);
        QTRY_COMPARE(Robot->lignesRecues().size(), N);
        // Every answer of the batch is made by now; one clean line behind it marks its end.
        const int okSupprimes = Robot->okSupprimes();
        const int echosSupprimes = Robot->echosSupprimes();
        const int echosCorrompus = Robot->echosCorrompus();
        // The closing line must get through whole, so the faults go off before it is sent.
        Robot->definirFautes({});
        Port->write("PRA\r");
        QTRY_VERIFY(lire().endsWith(sentinelle));
        // The closing answer contains an OK of its own, which would otherwise be counted as one of
        // the batch.
        const QByteArray reponses = Recu.chopped(sentinelle.size());
        Recu.clear();

        // Splitting at the line feed leaves the carriage return on each piece, hence the "OK\r"
        // below.
        const QList<QByteArray> lignesReponse = reponses.split('\n');
        int oks = 0, echos = 0, echosFaux = 0, executes = 0;
        for (const QByteArray& l : lignesReponse) {
            if (l == "OK\r") ++oks;
            if (!l.startsWith("WD ")) continue;
            ++echos;
            // An altered echo does not begin with the value that was sent. Such a line was not
            // carried out, so it does not count towards the address.
            if (!l.startsWith("WD 5A(")) {
                ++echosFaux;
                continue;
            }
            // Only the lines that were carried out move the address on.
            QCOMPARE(l.mid(6, 4), QByteArray::number(0x100 + executes, 16).toUpper().rightJustified(4, '0'));
            // The prefix "WD 5A(" has six characters, so the four digits compared above start at
            // index 6: 0100 for the first line carried out, 0102 for the third, however many lines
            // failed in between.
            ++executes;
        }
        if (tour == 0)
            premiereFois = reponses;
        else
            QCOMPARE(reponses, premiereFois); // same seed, same faults

        QCOMPARE(Robot->adresseCourante(), 0x100 + executes);
        // A line that fails leaves no gap, since the address stays where it was. With 160 lines
        // carried out, 0x0100 to 0x019F hold 5A and the remaining 40 bytes FF.
        QCOMPARE(Robot->eeprom().mid(0x100, N),
                 QByteArray(executes, char(0x5A)) + QByteArray(N - executes, char(0xFF)));
        // With a fault rate above zero, some but not all lines must be hit; the exact number is
        // compared with the robot's own counters further down.
        QVERIFY(perteOk == 0 ? oks == N : (oks > 0 && oks < N));
        QVERIFY(perteEcho == 0 ? echos == N : (echos > 0 && echos < N));
        QVERIFY(corruptionEcho == 0 ? echosFaux == 0 : (echosFaux > 0 && echosFaux < echos));
        // Lost echoes also mean lines not carried out, while a lost OK changes nothing: of 200
        // lines with 40 echoes lost and 30 altered, 160 echoes arrive and 130 bytes are written.
        QCOMPARE(executes, echos - echosFaux);
        QCOMPARE(oks, N - okSupprimes);
        QCOMPARE(echos, N - echosSupprimes);
        QCOMPARE(echosFaux, echosCorrompus);
    }
}

void TestRobotSimule::echoPerduOuAltere_data() {
    QTest::addColumn<bool>("perdu");
    QTest::addColumn<QByteArray>("commande");
    QTest::newRow("AH, echo lost") << true << QByteArray("AH 12");
    QTest::newRow("AL, echo lost") << true << QByteArray("AL 34");
    QTest::newRow("WD, echo lost") << true << QByteArray("WD 56");
    QTest::newRow("AH, echo altered") << false << QByteArray("AH 12");
    QTest::newRow("AL, echo altered") << false << QByteArray("AL 34");
    QTest::newRow("WD, echo altered") << false << QByteArray("WD 56");
}

// The echo of a line the robot did not get intact fails the program's check, and the robot did
// nothing with that line, so the retry finds it as it was.
void TestRobotSimule::echoPerduOuAltere() {
    QFETCH(bool, perdu);
    QFETCH(QByteArray, commande);
    echanger("ADR H0200\r", "OK\r\n");
    // A probability of 1 makes the chosen fault certain, so this test does not depend on the draw.
    Fautes f;
    (perdu ? f.perteEcho : f.corruptionEcho) = 1;
    Robot->definirFautes(f);

    Port->write(commande + '\r');
    // The OK still comes, so it cannot tell the program that the line failed; the echo has to.
    QTRY_VERIFY(lire().endsWith("OK\r\n"));
    if (perdu) {
        QCOMPARE(Recu, QByteArray("OK\r\n"));
        QCOMPARE(Robot->echosSupprimes(), 1);
    } else {
        QCOMPARE(Robot->echosCorrompus(), 1);
        const QByteArray valeur = commande.mid(3, 2);
        // The wrong digit sits where the program looks: in the value for WD, in the bracketed
        // address for AH and AL.
        if (commande.startsWith("WD")) {
            QVERIFY(Recu.startsWith("WD "));
            QVERIFY(!Recu.startsWith(commande + '('));
        } else {
            // What the address operations check: the low byte after "(".
            QVERIFY(Recu.startsWith(commande + '('));
            // From 0x0200, an intact AL 34 would end in 34, and an intact AH 12 would give 1200,
            // so its low byte would be 00. The altered echo must show something else.
            QVERIFY(Recu.mid(Recu.indexOf('(') + 3, 2) !=
                    (commande.startsWith("AL") ? valeur : QByteArray("00")));
        }
    }
    // Neither the address nor the byte under it has changed, whichever command was sent.
    QCOMPARE(Robot->adresseCourante(), 0x0200);
    QCOMPARE(int(quint8(Robot->eeprom().at(0x0200))), 0xFF);

    Recu.clear();
    Robot->definirFautes({});
    Port->write(commande + '\r');
    QTRY_VERIFY(lire().endsWith("OK\r\n"));
    QVERIFY(Recu.startsWith(commande + '('));
}

void TestRobotSimule::retardGardeLOrdre() {
    Fautes f;
    f.retardMs = 300;
    Robot->definirFautes(f);
    Port->write("PRA\r");
    // The first line must have been received under the delay before the faults are reset, or there
    // would be no late answer to overtake.
    QTRY_COMPARE(Robot->lignesRecues().size(), 1);
    Robot->definirFautes({}); // the next answer is due at once, yet leaves after the first
    Port->write("PRC\r");
    QTRY_COMPARE(lire(), QByteArray("PORT A = 3F\r\nOK\r\nPORT C = C4\r\nOK\r\n"));
}

// The robot holds its answers to the speed the program set on the port, stop bits included, and
// takes the EEPROM's write time: an answer never comes before the wire and the chip allow.
void TestRobotSimule::vitesseDuPort_data() {
    // The last column is the length of one byte on the wire: a start bit, eight data bits and one
    // or two stop bits, so 10 or 11.
    QTest::addColumn<int>("bauds");
    QTest::addColumn<QSerialPort::StopBits>("arret");
    QTest::addColumn<int>("ecritureMs");
    QTest::addColumn<double>("bits");
    QTest::newRow("4800 8N1, 5 ms a byte") << 4800 << QSerialPort::OneStop << 5 << 10.0;
    QTest::newRow("9600 8N2, no write time") << 9600 << QSerialPort::TwoStop << 0 << 11.0;
}

void TestRobotSimule::vitesseDuPort() {
    QFETCH(int, bauds);
    QFETCH(QSerialPort::StopBits, arret);
    QFETCH(int, ecritureMs);
    QFETCH(double, bits);
    // From here the robot takes its speed from the settings of the line, so the calls on the open
    // port below reach it.
    Robot->suivreReglagesLigne(true);
    Robot->definirTempsEcriture(std::chrono::milliseconds(ecritureMs));
    QVERIFY(Port->setBaudRate(bauds));
    QVERIFY(Port->setStopBits(arret));
    const QByteArray envoi = "WD 3C\r", reponse = "WD 3C(0000)\r\nOK\r\n";
    QElapsedTimer chrono;
    // Started before the write, so the measured time covers both directions.
    chrono.start();
    QVERIFY(Port->write(envoi) == envoi.size());
    QTRY_COMPARE(lire(), reponse);
    // Command and answer are 6 + 17 = 23 bytes. At 4800 baud that is 23 * 10 * 1000 / 4800, about
    // 47.9 ms, plus 5 ms of writing; at 9600 with two stop bits, about 26.4 ms.
    const double minimum = double(envoi.size() + reponse.size()) * bits * 1000.0 / bauds + ecritureMs;
    // A lower bound alone is checked, so a slow machine cannot make the test fail here.
    QVERIFY2(
        double(chrono.nsecsElapsed()) / 1e6 >= minimum,
        qPrintable(
            QStringLiteral("%1 ms, au moins %2 attendues").arg(chrono.nsecsElapsed() / 1e6).arg(minimum)));
    QCOMPARE(Robot->bauds(), bauds);
    // Not following any more, the robot keeps the speed it had.
    Robot->suivreReglagesLigne(false);
    QVERIFY(Port->setBaudRate(115200));
    // The two ends now have different speeds, yet the bytes still pass: a pseudo-terminal has no
    // real wire to garble them.
    echanger("PRA\r", "PORT A = 3F\r\nOK\r\n");
    QCOMPARE(Robot->bauds(), bauds);
}

void TestRobotSimule::muet() {
    Fautes f;
    f.muet = true;
    Robot->definirFautes(f);
    // Nothing comes back and nothing is done: checked behind a clean answer.
    Port->write("ADR H0300\rWD 77\rPRA\r");
    // A mute robot still records what it receives. Waiting for all three lines keeps them from
    // being answered once the fault is lifted.
    QTRY_COMPARE(Robot->lignesRecues().size(), 3);
    Robot->definirFautes({});
    Port->write("PRC\r");
    QTRY_COMPARE(lire(), QByteArray("PORT C = C4\r\nOK\r\n"));
    // Had the first line been obeyed, the address would be 0x0300 or beyond; had WD alone been, it
    // would be 1 and byte 0 would hold 77.
    QCOMPARE(Robot->adresseCourante(), 0);
    QCOMPARE(int(quint8(Robot->eeprom().at(0))), 0x00);
}

void TestRobotSimule::raccrocherPuisRevenir() {
    const QString chemin = Robot->chemin();
    // The robot's path is a symbolic link to the pseudo-terminal. Programs use the link, whose
    // name must survive a reconnection even if the device behind it changes.
    const QString avant = QFileInfo(chemin).symLinkTarget();
    Robot->ecrireEeprom(0x0400, "\x42");
    // Leaves the address away from 0, so that the 0 found after the return shows a restart.
    echanger("ADR H0401\r", "OK\r\n");

    Robot->raccrocher();
    QVERIFY(!QFileInfo::exists(chemin));
    termios t{};
    QVERIFY(::tcgetattr(int(Port->handle()), &t) != 0); // the program's end is hung up
    Robot->envoyer("perdu");                            // nothing to send it on: no harm
    // The old port object is tied to the device that was hung up; a new one is opened after the
    // return.
    Port.reset();

    QVERIFY(Robot->revenir());
    QCOMPARE(Robot->chemin(), chemin);
    QVERIFY(QFileInfo::exists(chemin));
    QVERIFY(avant.startsWith(u"/dev/pts/"));
    QVERIFY(QFileInfo(chemin).symLinkTarget().startsWith(u"/dev/pts/"));
    Port = std::make_unique<QSerialPort>();
    QVERIFY2(ouvrirPort(*Port), qPrintable(Port->errorString()));
    QTRY_COMPARE(lire(), QByteArrayLiteral("RESET\r\n"));
    Recu.clear();
    QCOMPARE(Robot->adresseCourante(), 0); // the robot started afresh, its EEPROM kept
    echanger("ADR H0400\r\n", "OK\r\n");
    echanger("READ\r\n", "R 0E0400=42\r\nOK\r\n");

    // Closes the port, then destroys the robot by hand, to check that its end removes the link and
    // the directory that held it. cleanup() then resets empty pointers, which is harmless.
    Port.reset();
    Robot.reset();
    QVERIFY(!QFileInfo::exists(chemin));
    QVERIFY(!QFileInfo::exists(QFileInfo(chemin).path()));
}

// Whatever changes the robot from outside tells its watcher (a window redraws then) and gives a
// new revision.
void TestRobotSimule::changementsDuDehors_data() {
    QTest::addColumn<Changement>("changer");
    QTest::newRow("ecrireEeprom") << Changement([](RobotSimule& r) { r.ecrireEeprom(0x100, "\x02\x00"); });
    QTest::newRow("definirCapteur") << Changement([](RobotSimule& r) { r.definirCapteur(0x18); });
    QTest::newRow("lancer") << Changement([](RobotSimule& r) { r.lancer(0x100); });
    QTest::newRow("deplacerObstacle")
        << Changement([](RobotSimule& r) { r.deplacerObstacle(0, QRectF(100, 100, 50, 50)); });
    QTest::newRow("deplacerBalise") << Changement(
        [](RobotSimule& r) { r.deplacerBalise(1, QPointF(1000, 0)); });
    QTest::newRow("placerRobot") << Changement([](RobotSimule& r) { r.placerRobot({1000, 300, 1}); });
    QTest::newRow("reinitialiserArene") << Changement([](RobotSimule& r) { r.reinitialiserArene(); });
    QTest::newRow("suspendre") << Changement([](RobotSimule& r) { r.suspendre(true); });
    QTest::newRow("definirFacteurTemps") << Changement([](RobotSimule& r) { r.definirFacteurTemps(4); });
}

void TestRobotSimule::changementsDuDehors() {
    QFETCH(Changement, changer);
    // The callback shares ownership of the counter, so the counter lives as long as any copy of
    // the callback. It is atomic because a notice may come from another thread.
    auto avis = std::make_shared<std::atomic<int>>(0);
    Robot->definirAvis([avis] { ++*avis; });
    const quint64 avant = Robot->instantane().revision;
    // Taken just before the change, so that notices from before it do not count.
    const int avisAvant = *avis;
    changer(*Robot);
    // More than one notice is accepted, and the new revision need only differ from the old one.
    QVERIFY(*avis > avisAvant);
    QVERIFY(Robot->instantane().revision != avant);
    Robot->definirAvis({});
}

// A robot asleep (no program, nothing moving) still reports at once what an edit of its world did
// to its sensors.
void TestRobotSimule::editionDuMondeRapportee_data() {
    QTest::addColumn<Changement>("changer");
    QTest::addColumn<QByteArray>("rapport");
    QTest::newRow("robot posé contre le mur est") << Changement([](RobotSimule& r) {
        r.placerRobot({1930, 750, 0});
    }) << QByteArray("CAPTEUR = $F8\r\n");
    // This obstacle and the next have the same size and height and differ in their left edge, 370
    // against 500; the nearer one gives another report than the farther one.
    QTest::newRow("obstacle posé devant les moustaches")
        << Changement([](RobotSimule& r) { r.deplacerObstacle(0, QRectF(370, 650, 100, 200)); })
        << QByteArray("CAPTEUR = $F8\r\n");
    QTest::newRow("obstacle posé à portée des radars")
        << Changement([](RobotSimule& r) { r.deplacerObstacle(0, QRectF(500, 650, 100, 200)); })
        << QByteArray("CAPTEUR = $C8\r\n");
}

void TestRobotSimule::editionDuMondeRapportee() {
    QFETCH(Changement, changer);
    QFETCH(QByteArray, rapport);
    changer(*Robot);
    // Waits up to 10 seconds instead of the usual 5, and sends nothing: the report has to come
    // from the edit itself.
    QTRY_COMPARE_WITH_TIMEOUT(lire(), rapport, 10000);
}

void TestRobotSimule::instantane() {
    // The length is given because the bytes contain zeros, at which a plain C string would end.
    Robot->ecrireEeprom(0x0100, QByteArray("\x02\x00\x0E\x01\x0D\x00", 6)); // MF 0, GOTO 0100
    Robot->placerRobot({1000, 300, 0});
    Robot->lancer(0x0100);
    QTRY_VERIFY(Robot->instantane().pose.x > 1000);
    // The checks below read one copy, since the robot goes on moving and two calls would show two
    // moments.
    const RobotSimule::Instantane i = Robot->instantane();
    QCOMPARE(i.etat, LogiqueRobot::EtatProgramme::EnMarche);
    QCOMPARE(i.debutOctets, 0x0100);
    QCOMPARE(i.octets, QByteArray("\x02\x00\x0E\x01\x0D\x00", 6));
    // The program is three two-byte words, at 0x100, 0x102 and 0x104; the jump takes the last two.
    // The robot may be at any of them when the snapshot is taken.
    QVERIFY(i.compteur >= 0x100 && i.compteur <= 0x104 && i.compteur % 2 == 0);
    QVERIFY(i.enCours >= 0x100 && i.enCours <= 0x104 && i.enCours % 2 == 0);
    // The instruction shown must be the pair of bytes at its own address: for 0x102, the bytes at
    // offsets 2 and 3, 0E 01.
    QCOMPARE(i.instruction, i.octets.mid(i.enCours - 0x100, 2));
    QCOMPARE(i.roueGauche, 128.0);
    QCOMPARE(i.obstacles, Monde::obstaclesDefaut());
    QVERIFY(i.trainee.size() >= 1);
    // The trail starts where the robot was placed, not at its default position.
    QCOMPARE(i.trainee.constFirst(), QPointF(1000, 300));
    QVERIFY(i.temps > 0);
    QVERIFY(!i.suspendu);
    QCOMPARE(i.facteur, 1);
}

// Suspended, the robot's time stands still until a step carries out one instruction.
void TestRobotSimule::pauseEtPas() {
    Robot->ecrireEeprom(0x0100, QByteArray("\x02\x00\x0E\x01\x0D\x00", 6));
    // Suspended before the launch, so that no instruction can slip through before the count is
    // checked.
    Robot->suspendre(true);
    Robot->lancer(0x0100);
    echanger("PRA\r", "PORT A = 3F\r\nOK\r\n"); // answered all the same
    RobotSimule::Instantane i = Robot->instantane();
    QCOMPARE(i.instructions, 0);
    QVERIFY(i.suspendu);
    QVERIFY(Robot->unPas());
    QVERIFY(Robot->unPas());
    i = Robot->instantane();
    QCOMPARE(i.instructions, 2);
    // Two steps of two bytes lead from 0x0100 to 0x0104: the motor command, then the first half of
    // the jump, which counts as an instruction by itself.
    QCOMPARE(i.compteur, 0x0104);
    QCOMPARE(i.pose.x, Monde::poseDepart().x + 0.128); // 1 ms at 128 mm/s between the two
    Robot->suspendre(false);
    // Any count above the two manual steps shows that time runs again.
    QTRY_VERIFY(Robot->instantane().instructions > 2);
    // Called while the program runs: it must stop it, put the robot back at its starting pose and
    // halt the wheels.
    Robot->reinitialiserArene();
    i = Robot->instantane();
    QCOMPARE(i.etat, LogiqueRobot::EtatProgramme::Arrete);
    QCOMPARE(i.pose.x, Monde::poseDepart().x);
    QCOMPARE(i.roueGauche, 0.0);
}

// Gives the tests an event loop, which the serial port needs, without requiring a display.
QTEST_GUILESS_MAIN(TestRobotSimule)
#include "tst_robotsimule.moc"
