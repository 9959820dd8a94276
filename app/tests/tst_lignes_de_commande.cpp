// Both programs' command lines, run as programs without any display: the same bad lines against
// every mode, each refused with the same French message, the usage and exit status 2, before it
// opens a window, a file or a port; the same help and version in every mode; file names that
// reach the modes byte for byte.
#include "arguments/Arguments.h"
#include "texte/tests/SortiesDeProgramme.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace Arguments;

Q_DECLARE_METATYPE(Arguments::Executable)

namespace {

struct Fin {
    int code = -1;
    QString sortie, erreurs;
};

// A mode of a program and the line that chooses it; its file does not exist and its port leads
// nowhere, so a line that got past the parser would fail another way.
struct ModeEssaye {
    const char* nom;
    Executable executable;
    QStringList ligne;
};

const ModeEssaye Modes[] = {
    {"fenêtres", Executable::Ormel, {}},
    {"--compile", Executable::Ormel, {u"--compile"_s, u"/nulle/part.txt"_s}},
    {"--load", Executable::Ormel, {u"--load"_s, u"/nulle/part.txt"_s, u"--port"_s, u"/dev/nulle-part"_s}},
    {"pseudo-terminal", Executable::OrmelSim, {}},
    {"--arene", Executable::OrmelSim, {u"--arene"_s}},
    {"--executer", Executable::OrmelSim, {u"--executer"_s, u"/nulle/part.txt"_s}},
};

bool aStart(const ModeEssaye& m) {
    return m.ligne.contains(u"--compile"_s) || m.ligne.contains(u"--load"_s) ||
           m.ligne.contains(u"--executer"_s);
}

} // namespace

class TstLignesDeCommande : public QObject {
    Q_OBJECT
    QTemporaryDir dossier;

    Fin lancer(Executable e, const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& v : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            env.remove(v);
        env.insert(u"XDG_CONFIG_HOME"_s, dossier.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, dossier.filePath(u"donnees"_s));
        p.setProcessEnvironment(env);
        p.start(e == Executable::Ormel ? QStringLiteral(ORMEL_PROGRAMME) : QStringLiteral(ORMEL_SIM),
                arguments);
        Fin f;
        if (!p.waitForStarted(60000)) return f;
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return f;
        }
        f.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        f.sortie = QString::fromUtf8(p.readAllStandardOutput());
        f.erreurs = QString::fromUtf8(p.readAllStandardError());
        return f;
    }

private slots:
    void refus_data() {
        QTest::addColumn<Executable>("executable");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        for (const ModeEssaye& m : Modes) {
            const bool ormel = m.executable == Executable::Ormel;
            auto ligne = [&](const char* cas, const QStringList& ajout, const QString& message) {
                QTest::addRow("%s, %s", m.nom, cas) << m.executable << m.ligne + ajout << message;
            };
            ligne("valeur manquante", {u"--start"_s}, u"l'option --start attend une valeur : HHHH"_s);
            ligne("option inconnue", {u"--bidule"_s}, u"option inconnue : --bidule"_s);
            ligne("argument de trop", {u"en-trop"_s}, u"argument inattendu : « en-trop »"_s);
            ligne("valeur à une option qui n'en prend pas", {u"--help=1"_s},
                  u"l'option --help ne prend pas de valeur"_s);
            // The mode's line with another mode's option, or both other modes for the default.
            QStringList autre = ormel ? QStringList{u"--compile"_s, u"p"_s, u"--load"_s, u"p"_s}
                                      : QStringList{u"--arene"_s, u"--executer"_s, u"p"_s};
            if (!m.ligne.isEmpty()) {
                const qsizetype ici = autre.indexOf(m.ligne.constFirst());
                autre.remove(ici, autre.value(ici + 1) == u"p" ? 2 : 1);
            }
            ligne("deux modes", autre,
                  ormel ? u"--compile et --load ne vont pas ensemble"_s
                        : u"--arene et --executer ne vont pas ensemble"_s);
            const QString startAilleurs = ormel ? u"l'option --start ne vaut qu'avec --compile ou --load"_s
                                                : u"l'option --start ne vaut qu'avec --executer"_s;
            const QString startInvalide =
                u"adresse de départ invalide : « 12345 » (1 à 4 chiffres hexadécimaux)"_s;
            ligne("--start invalide", {u"--start"_s, u"12345"_s}, aStart(m) ? startInvalide : startAilleurs);
            ligne("--start non hexadécimal", {u"--start"_s, u"0G00"_s},
                  aStart(m) ? u"adresse de départ invalide : « 0G00 » (1 à 4 chiffres hexadécimaux)"_s
                            : startAilleurs);
            QString com = u"option inconnue : --com"_s;
            if (m.ligne.isEmpty() && ormel)
                com =
                    u"l'option --com attend N=PERIPHERIQUE avec N de 1 à 4, par exemple --com 1=/dev/ttyUSB0 "
                    u"(reçu « 9=/dev/ttyS0 »)"_s;
            else if (ormel)
                com = u"l'option --com ne vaut pas avec %1"_s.arg(m.ligne.constFirst());
            ligne("--com invalide", {u"--com"_s, u"9=/dev/ttyS0"_s}, com);
        }
    }
    void refus() {
        QFETCH(Executable, executable);
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Fin f = lancer(executable, arguments);
        QVERIFY2(f.code == Sortie_Refus, qPrintable(u"code %1 : %2"_s.arg(f.code).arg(f.erreurs)));
        QCOMPARE(f.sortie, QString());
        QCOMPARE(f.erreurs, nom(executable) + u" : "_s + message + u'\n' + usage(executable) +
                                u"Le détail de chaque option : %1 --help\n"_s.arg(nom(executable)));
    }

    // -h, --help and --version print the same text in every mode, on standard output.
    void aide_data() {
        QTest::addColumn<Executable>("executable");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("attendu");
        for (const ModeEssaye& m : Modes) {
            QTest::addRow("%s, -h", m.nom)
                << m.executable << m.ligne + QStringList{u"-h"_s} << Arguments::aide(m.executable);
            QTest::addRow("%s, --help", m.nom)
                << m.executable << QStringList{u"--help"_s} + m.ligne << Arguments::aide(m.executable);
            QTest::addRow("%s, --version", m.nom)
                << m.executable << m.ligne + QStringList{u"--version"_s} << version(m.executable) + u'\n';
        }
    }
    void aide() {
        QFETCH(Executable, executable);
        QFETCH(QStringList, arguments);
        const Fin f = lancer(executable, arguments);
        QVERIFY2(f.code == 0, qPrintable(u"code %1 : %2"_s.arg(f.code).arg(f.erreurs)));
        QTEST(f.sortie, "attendu");
        QCOMPARE(f.erreurs, QString());
    }

    // A program file named in Latin-1 is run by ormel-sim --executer (ormel --compile's own test
    // does the same for the compile).
    void nomsEnOctets() {
        const QByteArray nom = QFile::encodeName(dossier.path()) + "/\xE9t\xE9.rob";
        const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        const QByteArray programme = "MR 1\nEND\n";
        QCOMPARE(::write(fd, programme.constData(), size_t(programme.size())), ssize_t(programme.size()));
        ::close(fd);
        const QByteArray sortie = QFile::encodeName(dossier.filePath(u"sortie"_s));
        const int code = executerOctets({ORMEL_SIM, "--executer", nom}, sortie, {}, 60000);
        ::unlink(nom.constData()); // Qt could not remove it with the folder
        QCOMPARE(code, 0);
        QFile f(QFile::decodeName(sortie));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().startsWith("chargé : 4 octets à 0100 (programme compilé)\n"));
    }
};

QTEST_GUILESS_MAIN(TstLignesDeCommande)
#include "tst_lignes_de_commande.moc"
