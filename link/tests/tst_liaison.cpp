// The port's owner against the simulated robot over a real pseudo-terminal.
#include "link/Liaison.h"
#include "sim/RobotSimule.h"
#include "texte/Texte.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TstLiaison : public QObject {
    Q_OBJECT
    QTemporaryDir reglages;

private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reglages.path());
    }

    void tousLesOctets() {
        RobotSimule robot;
        QVERIFY(robot.demarrer());
        Liaison l;
        Liaison::definirPeripherique(1, robot.chemin());
        l.setCommPort(1);
        QVERIFY(l.setSettings(QStringLiteral("9600,N,8,1")));
        QVERIFY2(l.ouvrir(), qPrintable(l.derniereErreur()));
        l.ViderEntree(); // the robot's "RESET" notice of its start
        QByteArray tous;
        for (int i = 0; i < 256; ++i)
            if (i != '\r') tous.append(char(i));
        // Sent by the robot, read by the program: every byte value arrives as its own character.
        robot.envoyer(tous);
        QString recu;
        QTRY_VERIFY((recu += l.Input()).size() >= tous.size());
        QCOMPARE(Texte::versOctets(recu), tous);
        // And the other way.
        QVERIFY(l.Output(Texte::depuisOctets(tous) + QLatin1Char('\r')));
        QTRY_VERIFY(robot.octetsRecus().size() >= tous.size() + 1);
        QCOMPARE(robot.octetsRecus().left(tous.size()), tous);
    }

    void ouvertureRefusee_data() {
        QTest::addColumn<QString>("peripherique");
        QTest::addColumn<QString>("reglages");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("pas de peripherique") << "/dev/pas-de-port-ici"
                                             << "9600,N,8,1"
                                             << "/dev/pas-de-port-ici";
        QTest::newRow("4 bits de donnees") << ""
                                           << "9600,N,4,1"
                                           << "4 bits de données";
        QTest::newRow("1,5 bit d'arret") << ""
                                         << "9600,N,8,1.5"
                                         << "1,5 bit d'arrêt";
    }
    void ouvertureRefusee() {
        QFETCH(QString, peripherique);
        QFETCH(QString, reglages);
        QFETCH(QString, attendu);
        RobotSimule robot;
        QVERIFY(robot.demarrer());
        Liaison l;
        Liaison::definirPeripherique(2, peripherique.isEmpty() ? robot.chemin() : peripherique);
        l.setCommPort(2);
        l.setSettings(reglages);
        QSignalSpy probleme(&l, &Liaison::probleme);
        QVERIFY(!l.ouvrir());
        QVERIFY(!l.PortOpen());
        QCOMPARE(probleme.count(), 1);
        const QString m = probleme.at(0).at(0).toString();
        QVERIFY2(m.contains(attendu), qPrintable(m));
        QVERIFY2(m.contains(QStringLiteral("Com 2")), qPrintable(m));
        QVERIFY2(m.contains(QStringLiteral("Ports série présents")), qPrintable(m));
        // Writing to a closed port writes nothing and says so by its result.
        QVERIFY(!l.Output(QStringLiteral("MF1\r")));
        QCOMPARE(l.InBufferCount(), 0);
    }

    void peripheriqueDuStore() {
        QSettings s(QStringLiteral("Ormel"), QStringLiteral("Ormel"));
        s.setValue(QStringLiteral("Settings/COM3"), QStringLiteral("/dev/ttyUSB0"));
        s.sync();
        Liaison l;
        QCOMPARE(l.peripherique(3), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(l.peripherique(4), Liaison::peripheriqueParDefaut(4));
    }

    void liaisonPerdueEtRetablie_data() {
        QTest::addColumn<bool>("pendantUnEnvoi");
        QTest::newRow("au repos") << false;
        QTest::newRow("en plein echange") << true;
    }
    void liaisonPerdueEtRetablie() {
        QFETCH(bool, pendantUnEnvoi);
        RobotSimule robot;
        QVERIFY(robot.demarrer());
        Liaison l;
        Liaison::definirPeripherique(1, robot.chemin());
        l.setCommPort(1);
        l.setSettings(QStringLiteral("9600,N,8,1"));
        QVERIFY(l.ouvrir());
        QSignalSpy probleme(&l, &Liaison::probleme);
        QSignalSpy retablie(&l, &Liaison::retablie);
        if (pendantUnEnvoi) robot.envoyer(QByteArray(2000, 'x'));
        robot.raccrocher();
        QTRY_VERIFY(!l.PortOpen());
        // One message, not one per failed read.
        QTest::qWait(300);
        QCOMPARE(probleme.count(), 1);
        QVERIFY(probleme.at(0).at(0).toString().contains(QStringLiteral("Liaison perdue")));
        QVERIFY(robot.revenir());
        QTRY_VERIFY(l.PortOpen());
        QCOMPARE(retablie.count(), 1);
        QVERIFY(l.Output(QStringLiteral("S\r")));
        QTRY_VERIFY(robot.lignesRecues().contains(QByteArray("S")));
    }
};

QTEST_GUILESS_MAIN(TstLiaison)
#include "tst_liaison.moc"
