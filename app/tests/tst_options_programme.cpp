// The program's own options, and which device a port number names.
#include "app/Demarrage.h"
#include "app/Variable.h"
#include "arguments/Arguments.h"
#include "link/Liaison.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using Peripheriques = QMap<int, QString>;

// One test goes through the command-line parser to the start-up options, the other fills the
// options by hand and asks which device a port number gives. The temporary folder is a member so
// that it outlives every test that reads or writes settings in it.
class TstOptionsProgramme : public QObject {
    Q_OBJECT
    QTemporaryDir reglages;

private slots:
    // Runs before the tests because QSettings::setPath only affects QSettings objects created
    // afterwards. Without it, the COM3 key written below would land in the user's real settings.
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reglages.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages.path());
    }

    // What the windows' start-up takes from a command line the parser accepted.
    void lire_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("simulateur");
        QTest::addColumn<bool>("vitesseReelle");
        QTest::addColumn<QString>("magasin");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<Peripheriques>("peripheriques");
        QTest::newRow("rien") << QStringList{} << false << false << QString() << QString() << Peripheriques{};
        QTest::newRow("--simulateur --vitesse-reelle")
            << QStringList{u"--simulateur"_s, u"--vitesse-reelle"_s} << true << true << QString() << QString()
            << Peripheriques{};
        QTest::newRow("--com 1") << QStringList{u"--com"_s, u"1=/dev/ttyUSB0"_s} << false << false
                                 << QString() << QString() << Peripheriques{{1, u"/dev/ttyUSB0"_s}};
        // Only the first "=" separates number from device: "4=/dev/a=b" gives port 4 and
        // "/dev/a=b".
        QTest::newRow("--com 4, un = dans le nom")
            << QStringList{u"--com"_s, u"4=/dev/a=b"_s} << false << false << QString() << QString()
            << Peripheriques{{4, u"/dev/a=b"_s}};
        // The map holds one device per port, and the last one given wins: 2=/a, 3=/b, 2=/c leaves
        // 2 with /c and 3 with /b.
        QTest::newRow("deux --com, le même port deux fois")
            << QStringList{u"--com"_s, u"2=/a"_s, u"--com"_s, u"3=/b"_s, u"--com"_s, u"2=/c"_s} << false
            << false << QString() << QString() << Peripheriques{{2, u"/c"_s}, {3, u"/b"_s}};
        QTest::newRow("--magasin --journal")
            << QStringList{u"--magasin"_s, u"/tmp/p.aut"_s, u"--journal"_s, u"/tmp/j.txt"_s} << false << false
            << u"/tmp/p.aut"_s << u"/tmp/j.txt"_s << Peripheriques{};
    }
    void lire() {
        QFETCH(QStringList, arguments);
        // The program's name goes first, as in argv, so that the row's arguments start at the
        // second place.
        const Arguments::Appel appel =
            Arguments::Appel::lire(Arguments::Executable::Ormel, QStringList{u"ormel"_s} + arguments);
        // Checked before the options are read, so a line the parser refuses fails here and not as
        // a puzzling option value.
        QCOMPARE(appel.issue(), Arguments::Appel::Issue::Mode);
        QCOMPARE(appel.mode(), Arguments::Mode::Fenetres);
        const Demarrage::Options o = Demarrage::LireOptions(appel);
        QTEST(o.simulateur, "simulateur");
        QTEST(o.vitesseReelle, "vitesseReelle");
        QTEST(o.magasin, "magasin");
        QTEST(o.journal, "journal");
        QTEST(o.peripheriques, "peripheriques");
    }

    // A port number names the command line's device first, then the store's "ComN" (whatever its
    // case), then the platform's default.
    void peripherique() {
        QSettings s(u"Ormel"_s, u"Ormel"_s);
        // Written in capitals because native keys are case-sensitive on Unix, so the lookup has to
        // match "ComN" without regard to case.
        s.setValue(u"Settings/COM3"_s, u"/dev/ttyUSB7"_s);
        s.sync();
        Demarrage::Options o;
        o.peripheriques[2] = u"/dev/ligne"_s;
        // Port 3 is also in the store, with another device, so the result shows which source comes
        // first.
        o.peripheriques[3] = u"/dev/ligne3"_s;
        Demarrage::Programme p(o);
        QCOMPARE(p.peripherique(2), u"/dev/ligne"_s);
        QCOMPARE(p.peripherique(3), u"/dev/ligne3"_s);
        // Without options, port 3 falls back to the store, and port 4, named in neither, to the
        // default.
        Demarrage::Programme sansOption{Demarrage::Options{}};
        QCOMPARE(sansOption.peripherique(3), u"/dev/ttyUSB7"_s);
        QCOMPARE(sansOption.peripherique(4), Liaison::peripheriqueParDefaut(4));
        // The settings the session opens the port with: the port number's device and its text.
        Parametres params;
        params.Port = 2;
        // A code, not a baud rate: 6 comes out as "9600" in the settings text.
        params.Vitesse = 6;
        params.Flux = 3;
        const ReglagesLiaison r = p.reglages(params);
        QCOMPARE(r.numero, 2);
        QCOMPARE(r.peripherique, u"/dev/ligne"_s);
        QCOMPARE(r.reglages, u"9600,N,8,1"_s);
        QCOMPARE(r.flux, 3);
        QCOMPARE(r.nomFlux, u"comRTSXOnXOff"_s);
    }
};

// Starts a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TstOptionsProgramme)
#include "tst_options_programme.moc"
