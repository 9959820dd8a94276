// The program's own options, and which device a port number names.
#include "app/Demarrage.h"
#include "app/Variable.h"
#include "link/Liaison.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using Peripheriques = QMap<int, QString>;

// Two tests share settings redirected to a temporary directory: lire runs once per row of
// lire_data, and peripherique plays one scenario through Programme. The directory is a member, so
// it outlives each QSettings object the tests create and is deleted with the test object.
class TstOptionsProgramme : public QObject {
    Q_OBJECT
    QTemporaryDir reglages;

private slots:
    // Qt Test runs this once before the first test. It has to come first because setPath does not
    // affect QSettings objects that already exist, and peripherique writes a key that must not
    // land in the user's real settings.
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reglages.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages.path());
    }

    // Each row streams its values in the order of the addColumn calls, and the types must match
    // exactly, hence the explicit QString() and Peripheriques{} for fields that stay empty.
    void lire_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("simulateur");
        QTest::addColumn<QString>("magasin");
        QTest::addColumn<QString>("journal");
        QTest::addColumn<Peripheriques>("peripheriques");
        QTest::addColumn<QString>("erreur"); // the beginning of the first error; empty: none
        QTest::newRow("rien") << QStringList{} << false << QString() << QString() << Peripheriques{}
                              << QString();
        QTest::newRow("--simulateur") << QStringList{u"--simulateur"_s} << true << QString() << QString()
                                      << Peripheriques{} << QString();
        QTest::newRow("--com 1") << QStringList{u"--com"_s, u"1=/dev/ttyUSB0"_s} << false << QString()
                                 << QString() << Peripheriques{{1, u"/dev/ttyUSB0"_s}} << QString();
        QTest::newRow("--com 4") << QStringList{u"--com"_s, u"4=/dev/ttyACM0"_s} << false << QString()
                                 << QString() << Peripheriques{{4, u"/dev/ttyACM0"_s}} << QString();
        // A repeated --com adds to the map instead of replacing it: 2=/a then 3=/b leaves both
        // ports set.
        QTest::newRow("deux --com") << QStringList{u"--com"_s, u"2=/a"_s, u"--com"_s, u"3=/b"_s} << false
                                    << QString() << QString() << Peripheriques{{2, u"/a"_s}, {3, u"/b"_s}}
                                    << QString();
        // Ports 0 and 5 sit just outside the accepted range, whose ends 1 and 4 are covered above.
        // A refused port yields an error and leaves the map empty.
        QTest::newRow("--com 0") << QStringList{u"--com"_s, u"0=/dev/x"_s} << false << QString() << QString()
                                 << Peripheriques{} << u"--com attend N=PERIPHERIQUE"_s;
        QTest::newRow("--com 5") << QStringList{u"--com"_s, u"5=/dev/x"_s} << false << QString() << QString()
                                 << Peripheriques{} << u"--com attend N=PERIPHERIQUE"_s;
        QTest::newRow("--com sans peripherique") << QStringList{u"--com"_s, u"1="_s} << false << QString()
                                                 << QString() << Peripheriques{} << u"--com attend"_s;
        QTest::newRow("--com sans valeur") << QStringList{u"--com"_s} << false << QString() << QString()
                                           << Peripheriques{} << u"L'option --com attend une valeur."_s;
        QTest::newRow("--magasin") << QStringList{u"--magasin"_s, u"/tmp/p.aut"_s} << false << u"/tmp/p.aut"_s
                                   << QString() << Peripheriques{} << QString();
        QTest::newRow("--magasin sans valeur")
            << QStringList{u"--magasin"_s} << false << QString() << QString() << Peripheriques{}
            << u"L'option --magasin attend une valeur."_s;
        QTest::newRow("--journal") << QStringList{u"--journal"_s, u"/tmp/j.txt"_s} << false << QString()
                                   << u"/tmp/j.txt"_s << Peripheriques{} << QString();
        QTest::newRow("inconnue") << QStringList{u"--bidule"_s} << false << QString() << QString()
                                  << Peripheriques{} << u"Option inconnue : --bidule"_s;
    }
    void lire() {
        QFETCH(QStringList, arguments);
        // The program name goes first, as in argv, so the "--com 1" row parses {"ormel", "--com",
        // "1=/dev/ttyUSB0"}.
        const Demarrage::Options o = Demarrage::LireOptions(QStringList{u"ormel"_s} + arguments);
        QTEST(o.simulateur, "simulateur");
        QTEST(o.magasin, "magasin");
        QTEST(o.journal, "journal");
        QTEST(o.peripheriques, "peripheriques");
        QFETCH(QString, erreur);
        // Every string starts with an empty one, so a row expecting no error needs its own branch
        // that demands an empty list. The other rows check only the start of the first error, and
        // a failure prints all of them joined by '|'.
        if (erreur.isEmpty())
            QCOMPARE(o.erreurs, QStringList());
        else
            QVERIFY2(!o.erreurs.isEmpty() && o.erreurs.first().startsWith(erreur),
                     qPrintable(o.erreurs.join(u'|')));
    }

    // A port number names the command line's device first, then the store's "ComN" (whatever its
    // case), then the platform's default.
    void peripherique() {
        QSettings s(u"Ormel"_s, u"Ormel"_s);
        // The key is written in capitals to exercise the case-insensitive lookup, and synced
        // before any Programme is built.
        s.setValue(u"Settings/COM3"_s, u"/dev/ttyUSB7"_s);
        s.sync();
        Demarrage::Options o;
        o.peripheriques[2] = u"/dev/ligne"_s;
        // Port 3 is now both in the options and in the store, so the check below proves that the
        // command line wins.
        o.peripheriques[3] = u"/dev/ligne3"_s;
        Demarrage::Programme p(o);
        QCOMPARE(p.peripherique(2), u"/dev/ligne"_s);
        QCOMPARE(p.peripherique(3), u"/dev/ligne3"_s);
        // With no options, port 3 falls back to the stored device, and port 4, absent from both,
        // to the platform default.
        Demarrage::Programme sansOption{Demarrage::Options{}};
        QCOMPARE(sansOption.peripherique(3), u"/dev/ttyUSB7"_s);
        QCOMPARE(sansOption.peripherique(4), Liaison::peripheriqueParDefaut(4));
        // The settings the session opens the port with: the port number's device and its text.
        Parametres params;
        params.Port = 2;
        // Speed and flow control are given as indexes: 6 comes out as 9600 in the settings text
        // and 3 as comRTSXOnXOff. The fields left untouched supply the "N,8,1".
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

// The guiless main creates no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TstOptionsProgramme)
#include "tst_options_programme.moc"
