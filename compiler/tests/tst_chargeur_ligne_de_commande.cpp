// ormel --load FILE --port DEVICE [--start HHHH] [--verify], run as a program against the
// simulated robot.
#include "compiler/Compilateur.h"
#include "link/MessagesPort.h"
#include "sim/RobotSimule.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Resultat {
    int sortie = -1;
    QString erreurs;
};

class TstChargeurLigneDeCommande : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dossier;

    QString fichier(const QString& nom, const QByteArray& contenu) {
        const QString chemin = dossier.filePath(nom);
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size()) return {};
        return chemin;
    }

    // The settings store lives in the temporary folder: the line settings are its defaults.
    // lanceur, when given, is the command that starts the program (another user's, say).
    // sansAffichage: no display at all, nor any platform named for Qt.
    // pendant, when given, runs once the program has started, while it runs.
    Resultat lancer(const QStringList& arguments, const QStringList& lanceur = {}, bool sansAffichage = false,
                    const std::function<void()>& pendant = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_CONFIG_HOME"_s, dossier.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, dossier.filePath(u"donnees"_s));
        if (sansAffichage)
            for (const QString& v : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
                env.remove(v);
        else
            env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        p.setProcessEnvironment(env);
        if (lanceur.isEmpty())
            p.start(QStringLiteral(ORMEL_PROGRAMME), arguments);
        else
            p.start(lanceur.constFirst(),
                    lanceur.mid(1) + QStringList{QStringLiteral(ORMEL_PROGRAMME)} + arguments);
        Resultat r;
        if (!p.waitForStarted()) return r;
        if (pendant) pendant();
        // The child paces itself with the robot, which answers from its own thread.
        if (!p.waitForFinished(60000)) return r;
        r.sortie = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        r.erreurs = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

private slots:
    // The file has LF line ends, as written on Linux: they count as CR LF.
    void chargerEtVerifier() {
        RobotSimule robot;
        QString e;
        QVERIFY2(robot.demarrer(&e), qPrintable(e));
        const QByteArray source = "START:\nMR 1\nV1 300\nIF CD GOTO START\nEND\n";
        const QString chemin = fichier(u"programme.txt"_s, source);
        QVERIFY(!chemin.isEmpty());
        const Resultat r =
            lancer({u"--load"_s, chemin, u"--port"_s, robot.chemin(), u"--start"_s, u"200"_s, u"--verify"_s});
        QVERIFY2(r.sortie == 0, qPrintable(r.erreurs));
        const QByteArray attendu =
            Compilateur().Compiler(QString::fromLatin1(source).replace(u"\n"_s, u"\r\n"_s), u"0200"_s).octets;
        QCOMPARE(attendu.size(), 14);
        QCOMPARE(robot.eeprom().mid(0x0200, attendu.size()), attendu);
        QVERIFY2(r.erreurs.contains(u"Chargement terminé : 14 octets"_s), qPrintable(r.erreurs));
        QVERIFY2(r.erreurs.contains(u"chargement : 13/14 octets, adresse 020D"_s), qPrintable(r.erreurs));
        QVERIFY2(r.erreurs.contains(u"vérification réussie, les 14 octets relus sont identiques"_s),
                 qPrintable(r.erreurs));
        // The robot was read back from the start address, one READ per byte.
        const QList<QByteArray> lignes = robot.lignesRecues();
        const qsizetype adr = lignes.indexOf("ADR H0200");
        QVERIFY(adr > 0);
        QCOMPARE(lignes.mid(adr + 1), QList<QByteArray>(14, "READ"));
    }

    // Without any display, the load and the compile say nothing on standard error but their own
    // progress and result: no window, display platform or sound device is touched.
    void sansAffichage() {
        RobotSimule robot;
        QString e;
        QVERIFY2(robot.demarrer(&e), qPrintable(e));
        const QString programme = fichier(u"sans-affichage.txt"_s, "MR 1\nEND\n");
        const Resultat charge =
            lancer({u"--load"_s, programme, u"--port"_s, robot.chemin(), u"--verify"_s}, {}, true);
        QVERIFY2(charge.sortie == 0, qPrintable(charge.erreurs));
        static const QRegularExpression propre(u"^(ormel : |chargement : )"_s);
        for (const QString& ligne : charge.erreurs.split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(propre.match(ligne).hasMatch(), qPrintable(ligne));
        const Resultat compile = lancer({u"--compile"_s, programme}, {}, true);
        QCOMPARE(compile.sortie, 0);
        QCOMPARE(compile.erreurs, QString());
    }

    // --rapide: the same lines and the same bytes, each step as soon as the robot confirmed the
    // one before. The paced load keeps 200 ms after every write; the fast one does not wait that
    // long after all of them. --verify reads back the same way.
    void rapide() {
        RobotSimule robot;
        QString e;
        QVERIFY2(robot.demarrer(&e), qPrintable(e));
        // The store is empty: the line runs at its default 4800 baud, and so does the robot.
        robot.suivreReglagesLigne(true);
        robot.definirTempsEcriture(std::chrono::milliseconds(5));
        const QByteArray source = "START:\nMR 1\nV1 300\nIF CD GOTO START\nEND\n";
        const QString chemin = fichier(u"rapide.txt"_s, source);
        const Resultat r = lancer({u"--load"_s, chemin, u"--port"_s, robot.chemin(), u"--rapide"_s,
                                   u"--verify"_s, u"--start"_s, u"300"_s});
        QVERIFY2(r.sortie == 0, qPrintable(r.erreurs));
        QCOMPARE(robot.bauds(), 4800);
        const QByteArray attendu =
            Compilateur().Compiler(QString::fromLatin1(source).replace(u"\n"_s, u"\r\n"_s), u"0300"_s).octets;
        QCOMPARE(robot.eeprom().mid(0x0300, attendu.size()), attendu);
        QVERIFY2(r.erreurs.contains(u"Chargement terminé : 14 octets"_s), qPrintable(r.erreurs));
        QVERIFY2(r.erreurs.contains(u"vérification réussie, les 14 octets relus sont identiques"_s),
                 qPrintable(r.erreurs));
        const QList<BoutRobot::LigneRecue> l = robot.lignesDatees();
        QList<QByteArray> textes;
        qint64 plusCourt = std::numeric_limits<qint64>::max();
        for (qsizetype i = 0; i < l.size(); ++i) {
            textes << l[i].texte;
            if (i > 0 && l[i - 1].texte.startsWith("WD "))
                plusCourt = std::min<qint64>(plusCourt, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                            l[i].quand - l[i - 1].quand)
                                                            .count());
        }
        QList<QByteArray> lignes{"AH 03", "AL 00"};
        for (int i = 0; i < 14; ++i)
            lignes << "WD " + QByteArray::number(quint8(attendu[i]), 16).toUpper().rightJustified(2, '0')
                   << "AL " + QByteArray::number(i + 1, 16).toUpper().rightJustified(2, '0');
        lignes << "ADR H0300" << QList<QByteArray>(14, "READ");
        QCOMPARE(textes, lignes);
        QVERIFY2(plusCourt < 200, qPrintable(u"%1 ms au plus court après une écriture"_s.arg(plusCourt)));
    }

    // A board that restarts when its port is opened loses the first line while it starts, then
    // says "RESET": each run of ormel --load opens the port again, and each one loads.
    void redemarrageALOuverture_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("cadencé") << QStringList{};
        QTest::newRow("rapide") << QStringList{u"--rapide"_s};
    }
    void redemarrageALOuverture() {
        QFETCH(QStringList, options);
        RobotSimule robot;
        QString e;
        QVERIFY2(robot.demarrer(&e), qPrintable(e));
        RobotSimule::Fautes f;
        f.redemarrageOuverture = true;
        f.demarrageLigne = true;
        robot.definirFautes(f);
        const QString programme = fichier(u"redemarre.txt"_s, "MR 1\nEND\n");
        for (int essai = 0; essai < 2; ++essai) {
            robot.effacerHistorique();
            const Resultat r = lancer(
                QStringList{u"--load"_s, programme, u"--port"_s, robot.chemin(), u"--verify"_s} + options);
            QVERIFY2(r.sortie == 0, qPrintable(u"sortie %1 : "_s.arg(r.sortie) + r.erreurs));
            QVERIFY2(r.erreurs.contains(
                         u"ormel : Le robot a redémarré (avis « RESET ») avant de confirmer le premier "
                         u"octet : le chargement reprend à l'adresse 0100 (reprise 1 sur 2).\n"_s),
                     qPrintable(r.erreurs));
            QVERIFY2(
                r.erreurs.contains(
                    u"ormel : Chargement terminé : 4 octets (repris 1 fois après un redémarrage du robot)\n"_s),
                qPrintable(r.erreurs));
            QVERIFY2(r.erreurs.contains(u"vérification réussie"_s), qPrintable(r.erreurs));
            QCOMPARE(robot.lignesRecues().mid(0, 3), (QList<QByteArray>{"AH 01", "AH 01", "AL 00"}));
            QCOMPARE(robot.eeprom().mid(0x0100, 4), QByteArray("\x01\x01\xFF\xFF", 4));
        }
    }

    // The read-back stopped by a restart or a lost line says why, how many bytes were not read
    // back and from where; none of them counts as a byte misread.
    void verificationInterrompue_data() {
        QTest::addColumn<bool>("coupure");
        QTest::addColumn<QString>("raison");
        QTest::newRow("RESET") << false << u"le robot a redémarré (avis « RESET »)"_s;
        QTest::newRow("liaison perdue") << true << u"liaison perdue avec le robot"_s;
    }
    void verificationInterrompue() {
        QFETCH(bool, coupure);
        QFETCH(QString, raison);
        RobotSimule robot;
        QString e;
        QVERIFY2(robot.demarrer(&e), qPrintable(e));
        // At 9600 baud a read takes some 25 ms: the test acts well before the last one.
        robot.definirVitesse(9600);
        QByteArray source;
        for (int i = 0; i < 20; ++i)
            source += "MR 1\n";
        const QString programme = fichier(u"quarante.txt"_s, source);
        bool fait = false;
        const Resultat r =
            lancer({u"--load"_s, programme, u"--port"_s, robot.chemin(), u"--rapide"_s, u"--verify"_s}, {},
                   false, [&] {
                       fait =
                           QTest::qWaitFor([&] { return robot.lignesRecues().count("READ") >= 15; }, 60000);
                       if (coupure)
                           robot.raccrocher();
                       else
                           robot.envoyer("RESET\r\n");
                   });
        QVERIFY(fait);
        QVERIFY2(r.sortie == 1, qPrintable(u"sortie %1 : "_s.arg(r.sortie) + r.erreurs));
        QVERIFY2(r.erreurs.contains(u"Chargement terminé : 40 octets"_s), qPrintable(r.erreurs));
        static const QRegularExpression arret(
            u"ormel : vérification interrompue après (\\d+) octets sur 40 : (.*) ; (\\d+) octets non relus, "
            u"à partir de l'adresse ([0-9A-F]{4})\\.\n"_s);
        const QRegularExpressionMatch m = arret.match(r.erreurs);
        QVERIFY2(m.hasMatch(), qPrintable(r.erreurs));
        const int relus = m.captured(1).toInt();
        QVERIFY2(relus >= 14 && relus < 40, qPrintable(r.erreurs));
        QCOMPARE(m.captured(2), raison);
        QCOMPARE(m.captured(3).toInt(), 40 - relus);
        QCOMPARE(m.captured(4).toInt(nullptr, 16), 0x0100 + relus);
        QVERIFY2(!r.erreurs.contains(u"illisible"_s), qPrintable(r.erreurs));
        QVERIFY2(!r.erreurs.contains(u"vérification de"_s), qPrintable(r.erreurs));
    }

    void echecs_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("muet");
        QTest::addColumn<int>("sortie");
        QTest::addColumn<QString>("message");
        QTest::newRow("robot muet") << QStringList{u"--load"_s, u"@MR1"_s, u"--port"_s, u"@robot"_s} << true
                                    << 1 << u"le robot ne répond plus. Premier octet non écrit : 0100"_s;
        QTest::newRow("sans --port") << QStringList{u"--load"_s, u"@MR1"_s} << false << 2 << u"--port"_s;
        QTest::newRow("depart invalide")
            << QStringList{u"--load"_s, u"@MR1"_s, u"--port"_s, u"@robot"_s, u"--start"_s, u"12345"_s}
            << false << 2 << u"adresse de départ invalide"_s;
        QTest::newRow("fichier absent")
            << QStringList{u"--load"_s, u"/nulle/part.txt"_s, u"--port"_s, u"@robot"_s} << false << 3
            << u"impossible de lire"_s;
        QTest::newRow("port absent") << QStringList{u"--load"_s, u"@MR1"_s, u"--port"_s, u"/dev/nulle-part"_s}
                                     << false << 4 << u"impossible d'ouvrir"_s;
    }
    void echecs() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, muet);
        QFETCH(int, sortie);
        QFETCH(QString, message);
        RobotSimule robot;
        QString e;
        QVERIFY2(robot.demarrer(&e), qPrintable(e));
        if (muet) {
            RobotSimule::Fautes f;
            f.muet = true;
            robot.definirFautes(f);
        }
        const QString programme = fichier(u"mr1.txt"_s, "MR 1\n");
        for (QString& a : arguments)
            a.replace(u"@MR1"_s, programme).replace(u"@robot"_s, robot.chemin());
        const Resultat r = lancer(arguments);
        QVERIFY2(r.sortie == sortie, qPrintable(u"sortie %1 : "_s.arg(r.sortie) + r.erreurs));
        QVERIFY2(r.erreurs.contains(message), qPrintable(r.erreurs));
    }

    // A user who may not open the device is told what to do about it on Debian. Run as nobody
    // on the robot's line, which belongs to root alone: root itself opens anything.
    void portInterdit() {
        if (::geteuid() != 0) QSKIP("il faut être root pour lancer le programme sous un autre utilisateur");
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
        if (setpriv.isEmpty()) QSKIP("setpriv (util-linux) est introuvable");
        RobotSimule robot;
        QString e;
        QVERIFY2(robot.demarrer(&e), qPrintable(e));
        const QString ligne = QFileInfo(robot.chemin()).symLinkTarget();
        QVERIFY(ligne.startsWith(u"/dev/"_s));
        QVERIFY(::chmod(QFile::encodeName(ligne).constData(), 0600) == 0);
        // The program file must be readable by that user, or the load stops before the port.
        QVERIFY(QFile::setPermissions(dossier.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                          QFileDevice::ExeOther));
        const QString programme = fichier(u"mr1.txt"_s, "MR 1\n");
        QVERIFY(QFile::setPermissions(programme, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ReadOther));
        const Resultat r = lancer({u"--load"_s, programme, u"--port"_s, ligne},
                                  {setpriv, u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s});
        QVERIFY2(r.sortie == 4, qPrintable(u"sortie %1 : "_s.arg(r.sortie) + r.erreurs));
        QVERIFY2(r.erreurs.contains(u"impossible d'ouvrir « %1 »"_s.arg(ligne)), qPrintable(r.erreurs));
        QVERIFY2(r.erreurs.contains(MessagesPort::permissionRefusee(ligne)), qPrintable(r.erreurs));
    }
};

} // namespace

QTEST_GUILESS_MAIN(TstChargeurLigneDeCommande)
#include "tst_chargeur_ligne_de_commande.moc"
