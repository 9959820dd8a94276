// The built-in simulated robot as the program talks to it, in its own process: the pace it keeps
// under --vitesse-reelle (the speed of the settings each opening is handed, the EEPROM's write
// time), its program running on the event loop alone, and the program's line that puts it behind
// one device name and a real port behind any other.
#include "link/Liaison.h"
#include "sim/LigneAvecSimulateur.h"
#include "sim/LigneSimulee.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// MF 0 (forward), then GOTO 0100: the robot drives on until stopped.
const QByteArray Avance("\x02\x00\x0E\x01\x0D\x00", 6);

ReglagesLiaison reglages(const QString& texte,
                         const QString& peripherique = LigneAvecSimulateur::peripherique()) {
    ReglagesLiaison r;
    r.peripherique = peripherique;
    r.reglages = texte;
    return r;
}

// n characters on the wire, in nanoseconds.
qint64 fil(qsizetype n, int bauds, double bits) {
    return qint64(double(n) * bits * 1e9 / double(bauds));
}

} // namespace

class TstLigneSimulee : public QObject {
    Q_OBJECT
private slots:
    void vitesseDesReglages_data() {
        QTest::addColumn<bool>("suivre");
        QTest::addColumn<QString>("reglages");
        QTest::addColumn<int>("bauds");
        QTest::addColumn<double>("bits");
        QTest::newRow("4800 8N1") << true << u"4800,N,8,1"_s << 4800 << 10.0;
        // A pseudo-terminal carried 8 data bits without parity whatever was asked; this line keeps
        // what the settings say.
        QTest::newRow("9600 7E2") << true << u"9600,E,7,2"_s << 9600 << 11.0;
        QTest::newRow("1,5 bit d'arret") << true << u"110,N,8,1.5"_s << 110 << 10.5;
        QTest::newRow("sans --vitesse-reelle") << false << u"4800,N,8,1"_s << 0 << 10.0;
    }
    void vitesseDesReglages() {
        QFETCH(bool, suivre);
        QFETCH(QString, reglages);
        QFETCH(int, bauds);
        QFETCH(double, bits);
        LigneSimulee l;
        l.suivreReglagesLigne(suivre);
        QVERIFY(l.ouvrir(::reglages(reglages)));
        QCOMPARE(l.bauds(), bauds);
        QCOMPARE(l.bout().bitsParCaractere(), bits);
        // Reopened with other settings, the line follows them.
        l.fermer();
        QVERIFY(l.ouvrir(::reglages(u"19200,N,8,1"_s)));
        QCOMPARE(l.bauds(), suivre ? 19200 : 0);
    }

    // A write at 4800 8N1 with the chip's 5 ms: the echo and the OK come no earlier than the
    // line, the write and the answer take on the wire.
    void allureReelle() {
        LigneSimulee l;
        l.suivreReglagesLigne(true);
        l.definirTempsEcriture(std::chrono::milliseconds(5));
        QVERIFY(l.ouvrir(reglages(u"4800,N,8,1"_s)));
        l.ViderEntree();
        QString recu;
        QObject::connect(&l, &Ligne::donneesPretes, [&] { recu += l.Input(); });
        QElapsedTimer chrono;
        chrono.start();
        QVERIFY(l.Output(u"WD 3C\r\n"_s));
        QTRY_VERIFY_WITH_TIMEOUT(recu.contains(u"OK\r\n"_s), 10000);
        const qint64 minimum = fil(7, 4800, 10) + 5'000'000 + fil(13 + 4, 4800, 10);
        QVERIFY2(chrono.nsecsElapsed() >= minimum,
                 qPrintable(u"%1 ns pour %2 au moins"_s.arg(chrono.nsecsElapsed()).arg(minimum)));
        QCOMPARE(recu, u"WD 3C(0000)\r\nOK\r\n"_s);
    }

    // Nothing on the line: the robot's program runs on the event loop's timers alone, and tells
    // a watcher as it goes.
    void programmeSansLigne() {
        LigneSimulee l;
        QVERIFY(l.ouvrir(reglages(u"9600,N,8,1"_s)));
        int avis = 0;
        l.definirAvis([&] { ++avis; });
        l.robot().ecrireEeprom(0x100, Avance);
        l.lancer(0x100);
        const double depart = l.instantane().pose.x;
        const quint64 revision = l.revision();
        QTRY_VERIFY_WITH_TIMEOUT(l.instantane().pose.x > depart + 5, 10000);
        QVERIFY(l.revision() != revision);
        QVERIFY(avis > 0);
        // Suspended, it stands still; one step runs one instruction.
        l.suspendre(true);
        const RobotArene::Instantane arret = l.instantane();
        QTest::qWait(50);
        QCOMPARE(l.instantane().pose.x, arret.pose.x);
        QVERIFY(l.unPas());
        QCOMPARE(l.instantane().instructions, arret.instructions + 1);
        QVERIFY(l.instantane().suspendu);
        l.definirAvis({});
    }

    // The device name of the built-in robot opens it; any other device is a real port, whose
    // refusal the line says; a loss on the robot's side counts as the line's.
    void aiguillage() {
        QTemporaryDir dossier;
        LigneAvecSimulateur l;
        QSignalSpy problemes(&l, &Ligne::probleme);
        QVERIFY(l.ouvrir(reglages(u"9600,N,8,1"_s)));
        QVERIFY(l.PortOpen());
        QVERIFY(l.derniereErreur().isEmpty());
        QVERIFY(l.Output(u"AL 00\r\n"_s));
        QTRY_COMPARE(l.simulateur().lignesRecues(), QList<QByteArray>{"AL 00"});
        QString recu;
        QTRY_VERIFY((recu += l.Input()).contains(u"OK"_s));

        const QString absent = dossier.filePath(u"ttyAbsent"_s);
        QVERIFY(!l.ouvrir(reglages(u"9600,N,8,1"_s, absent)));
        QVERIFY(!l.PortOpen());
        QVERIFY(!l.simulateur().PortOpen()); // the robot's line was closed first
        QVERIFY2(l.derniereErreur().contains(absent), qPrintable(l.derniereErreur()));
        QCOMPARE(problemes.size(), 1);
        QVERIFY(!l.Output(u"AL 01\r\n"_s));
        QCOMPARE(l.simulateur().lignesRecues().size(), 1);

        QVERIFY(l.ouvrir(reglages(u"9600,N,8,1"_s)));
        QVERIFY(l.derniereErreur().isEmpty());
        QCOMPARE(l.pertes(), 0);
        l.simulateur().raccrocher();
        QCOMPARE(l.pertes(), 1);
        QVERIFY(!l.PortOpen());
        QCOMPARE(l.derniereErreur(), l.simulateur().derniereErreur());
        QCOMPARE(problemes.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TstLigneSimulee)
#include "tst_ligne_simulee.moc"
