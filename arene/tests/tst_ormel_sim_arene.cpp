// ormel-sim --arene: the robot on its pseudo-terminal answers with its arena window open, and
// the program ends on SIGTERM as without it.
#include <QProcess>
#include <QSerialPort>
#include <QTest>

class TestOrmelSimArene : public QObject {
    Q_OBJECT

private slots:
    void repondAvecSaFenetre() {
        QProcess sim;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the window open on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        sim.setProcessEnvironment(env);
        sim.start(QStringLiteral(ORMEL_SIM),
                  {QStringLiteral("--arene"), QStringLiteral("--port"), QStringLiteral("A=3F")});
        QVERIFY(sim.waitForStarted());
        // The first line printed is the pseudo-terminal's path; waiting for a whole line avoids
        // opening a truncated name.
        QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 20000);
        const QString chemin = QString::fromLocal8Bit(sim.readLine()).trimmed();

        QSerialPort port;
        port.setPortName(chemin);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        QByteArray recu;
        // The macro evaluates its condition repeatedly, so each pass appends what has arrived and
        // an answer split over several reads is still found.
        QTRY_VERIFY((recu += port.readAll()).contains("RESET\r\n"));
        port.write("PRA\r");
        // 3F is the value given to port A on the command line.
        QTRY_VERIFY((recu += port.readAll()).contains("PORT A = 3F\r\nOK\r\n"));
        port.close();

        sim.terminate();
        QVERIFY(sim.waitForFinished(20000));
        // A process killed by the signal itself would report CrashExit, so this requires an
        // orderly exit.
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestOrmelSimArene)
#include "tst_ormel_sim_arene.moc"
