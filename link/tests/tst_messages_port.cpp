// The advice given with a port that will not open: a device the user may not have (the dialout
// group on Debian) and one that another program holds, which Qt reports the same way.
#include "link/Liaison.h"
#include "link/MessagesPort.h"
#include "sim/RobotSimule.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TstMessagesPort : public QObject {
    Q_OBJECT
    QTemporaryDir reglages;

private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reglages.path());
    }

    // What a user needs to get the port: which device, which group, the command, and that the
    // group only counts after logging in again.
    void permissionRefusee_data() {
        QTest::addColumn<QString>("attendu");
        QTest::newRow("le périphérique") << u"/dev/ttyUSB0"_s;
        QTest::newRow("le groupe") << u"groupe dialout"_s;
        QTest::newRow("la commande") << u"« sudo adduser $USER dialout »"_s;
        QTest::newRow("se reconnecter") << u"fermez votre session et reconnectez-vous"_s;
    }
    void permissionRefusee() {
        QFETCH(QString, attendu);
        const QString m = MessagesPort::permissionRefusee(u"/dev/ttyUSB0"_s);
        QVERIFY2(m.contains(attendu), qPrintable(m));
    }

    void conseil_data() {
        QTest::addColumn<int>("erreur");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("pas d'erreur") << int(QSerialPort::NoError) << QString();
        QTest::newRow("périphérique absent") << int(QSerialPort::DeviceNotFoundError) << QString();
        QTest::newRow("autre échec d'ouverture") << int(QSerialPort::OpenError) << QString();
        // The device can be read and written by this user: someone else holds it.
        QTest::newRow("accessible mais refusé") << int(QSerialPort::PermissionError) << u"déjà utilisé"_s;
    }
    void conseil() {
        QFETCH(int, erreur);
        QFETCH(QString, attendu);
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"ttyFAUX"_s);
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QString c = MessagesPort::conseil(QSerialPort::SerialPortError(erreur), chemin);
        if (attendu.isEmpty())
            QCOMPARE(c, QString());
        else
            QVERIFY2(c.contains(attendu) && c.contains(chemin) && !c.contains(u"dialout"_s), qPrintable(c));
    }

    // A second opener of the same line finds its lock taken: it is told the device is in use,
    // not to join a group it may already be in.
    void portDejaOuvert() {
        RobotSimule robot;
        QVERIFY(robot.demarrer());
        ReglagesLiaison r;
        r.peripherique = robot.chemin();
        Liaison premiere, seconde;
        QVERIFY2(premiere.ouvrir(r), qPrintable(premiere.derniereErreur()));
        QSignalSpy probleme(&seconde, &Ligne::probleme);
        QVERIFY(!seconde.ouvrir(r));
        QCOMPARE(probleme.count(), 1);
        const QString m = probleme.at(0).at(0).toString();
        QVERIFY2(m.contains(MessagesPort::occupe(robot.chemin())), qPrintable(m));
        QVERIFY2(!m.contains(u"dialout"_s), qPrintable(m));
        QCOMPARE(seconde.derniereErreur(), m);
    }
};

QTEST_GUILESS_MAIN(TstMessagesPort)
#include "tst_messages_port.moc"
