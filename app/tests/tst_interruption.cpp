// Ctrl+C and the end of the terminal during a command-line load: the signal heard through the
// event loop, with its exit status and its name, the system's own handling given back after;
// then ormel --load stopped by each signal, against the simulated robot, saying where it stopped.
#include "app/Interruption.h"
#include "sim/RobotSimule.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

using namespace Qt::Literals::StringLiterals;
using Cause = Interruption::Cause;

namespace {

qsizetype ecritures(const RobotSimule& robot) {
    const QList<QByteArray> lignes = robot.lignesRecues();
    return std::count_if(lignes.cbegin(), lignes.cend(),
                         [](const QByteArray& l) { return l.startsWith("WD "); });
}

} // namespace

Q_DECLARE_METATYPE(Interruption::Cause)

class TstInterruption : public QObject {
    Q_OBJECT
private slots:
    void signaux_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<int>("statut");
        QTest::addColumn<QString>("nom");
        QTest::newRow("Ctrl+C") << SIGINT << Cause::Clavier << 130 << u"SIGINT"_s;
        QTest::newRow("terminal ferme") << SIGHUP << Cause::Raccrochage << 129 << u"SIGHUP"_s;
        QTest::newRow("fin demandee") << SIGTERM << Cause::Fin << 143 << u"SIGTERM"_s;
    }
    void signaux() {
        QFETCH(int, signal);
        QFETCH(Cause, cause);
        QFETCH(int, statut);
        QFETCH(QString, nom);
        {
            Interruption i;
            QSignalSpy demandes(&i, &Interruption::demandee);
            QCOMPARE(i.cause(), Cause::Aucune);
            QCOMPARE(std::raise(signal), 0);
            QTRY_COMPARE(demandes.size(), 1);
            QCOMPARE(demandes.first().first().value<Cause>(), cause);
            // A second signal is heard too, the first one stays the cause.
            QCOMPARE(std::raise(signal == SIGINT ? SIGTERM : SIGINT), 0);
            QTRY_COMPARE(demandes.size(), 2);
            QCOMPARE(i.cause(), cause);
            QCOMPARE(Interruption::statut(i.cause()), statut);
            QCOMPARE(Interruption::nom(i.cause()), nom);
        }
        // Given back: the signal would end the program again.
        struct sigaction a {};
        QCOMPARE(::sigaction(signal, nullptr, &a), 0);
        QVERIFY(a.sa_handler == SIG_DFL);
    }

    // The whole program, stopped by each signal mid-load: the summary names the signal and the
    // first address not written, the status is the shell's for that signal.
    void chargementArrete_data() { signaux_data(); }
    void chargementArrete() {
        QFETCH(int, signal);
        QFETCH(int, statut);
        QFETCH(QString, nom);
        RobotSimule robot;
        QString e;
        QVERIFY2(robot.demarrer(&e), qPrintable(e));
        QTemporaryDir dossier;
        QFile f(dossier.filePath(u"p.txt"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 20; ++i)
            f.write("MR 1\n");
        f.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CONFIG_HOME"_s, dossier.filePath(u"config"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORMEL_PROGRAMME), {u"--load"_s, f.fileName(), u"--port"_s, robot.chemin()});
        QVERIFY(p.waitForStarted());
        // The paced load writes a byte every 0.3 s or so: stopped after the second.
        QVERIFY(QTest::qWaitFor([&] { return ecritures(robot) >= 2; }, 60000));
        QCOMPARE(::kill(pid_t(p.processId()), signal), 0);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        const QString erreurs = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(p.exitCode() == statut, qPrintable(u"sortie %1 : "_s.arg(p.exitCode()) + erreurs));
        static const QRegularExpression resume(
            u"ormel : chargement arrêté par (\\w+) avant l'adresse ([0-9A-F]{4}) \\((\\d+) octets? sur 40 écrits?\\)\\.\n"_s);
        const QRegularExpressionMatch m = resume.match(erreurs);
        QVERIFY2(m.hasMatch(), qPrintable(erreurs));
        QCOMPARE(m.captured(1), nom);
        const int ecrits = m.captured(3).toInt();
        QVERIFY2(ecrits >= 1 && ecrits < 40, qPrintable(erreurs));
        QCOMPARE(m.captured(2).toInt(nullptr, 16), 0x0100 + ecrits);
        QVERIFY(ecritures(robot) < 40);
    }
};

QTEST_GUILESS_MAIN(TstInterruption)
#include "tst_interruption.moc"
