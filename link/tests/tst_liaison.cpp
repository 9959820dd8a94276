// The port's owner against the simulated robot over a real pseudo-terminal.
#include "link/Liaison.h"
#include "link/MessagesPort.h"
#include "sim/RobotSimule.h"
#include "texte/Texte.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

ReglagesLiaison reglages(const QString& peripherique, const QString& texte = u"9600,N,8,1"_s,
                         int numero = 1) {
    ReglagesLiaison r;
    r.numero = numero;
    r.peripherique = peripherique;
    r.reglages = texte;
    return r;
}

IdentitePort usb(const QString& nom, quint16 vendeur, quint16 produit, const QString& serie) {
    IdentitePort p;
    p.nom = nom;
    p.usb = true;
    p.vendeur = vendeur;
    p.produit = produit;
    p.numeroSerie = serie;
    return p;
}

} // namespace

using Ports = QList<IdentitePort>;
Q_DECLARE_METATYPE(IdentitePort)

class TstLiaison : public QObject {
    Q_OBJECT

private slots:
    void tousLesOctets() {
        RobotSimule robot;
        QVERIFY(robot.demarrer());
        Liaison l;
        QVERIFY2(l.ouvrir(reglages(robot.chemin())), qPrintable(l.derniereErreur()));
        // The robot's "RESET" notice of its start comes from its own thread: once it is in, it
        // is dropped, so what follows is only the bytes sent below.
        QTRY_VERIFY(l.InBufferCount() >= 7);
        l.ViderEntree();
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
        QSignalSpy probleme(&l, &Ligne::probleme);
        QVERIFY(!l.ouvrir(::reglages(peripherique.isEmpty() ? robot.chemin() : peripherique, reglages, 2)));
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

    // Two programs never share a line: the second opening of a line already open is refused,
    // whatever name each opens it by (the link, the pseudo-terminal itself, another link), even
    // as root, and the refusal is the same whichever way: held by another program, with what to
    // do about it, never a refused access.
    void ouvertureExclusive_data() {
        QTest::addColumn<int>("premier"); // 0: the robot's link, 1: the device, 2: another link
        QTest::addColumn<int>("second");
        QTest::newRow("lien puis périphérique") << 0 << 1;
        QTest::newRow("périphérique puis lien") << 1 << 0;
        QTest::newRow("périphérique deux fois") << 1 << 1;
        QTest::newRow("lien deux fois") << 0 << 0;
        QTest::newRow("deux liens") << 0 << 2;
    }
    void ouvertureExclusive() {
        QFETCH(int, premier);
        QFETCH(int, second);
        RobotSimule robot;
        QVERIFY(robot.demarrer());
        QTemporaryDir dossier;
        const QString reel = QFileInfo(robot.chemin()).canonicalFilePath();
        const QString autreLien = dossier.filePath(u"autre-lien"_s);
        QVERIFY(QFile::link(reel, autreLien));
        const QStringList noms{robot.chemin(), reel, autreLien};
        Liaison premiere, seconde;
        QVERIFY2(premiere.ouvrir(reglages(noms[premier])), qPrintable(premiere.derniereErreur()));
        QVERIFY(!seconde.ouvrir(reglages(noms[second])));
        const QString e = seconde.derniereErreur();
        QCOMPARE(
            e.section(u'\n', 0, 0),
            u"Le port Com 1 (%1) ne peut pas être ouvert : le port est déjà utilisé par un autre programme."_s
                .arg(noms[second]));
        QVERIFY2(e.contains(MessagesPort::occupe(noms[second])), qPrintable(e));
        QVERIFY2(!e.contains(u"accès refusé"_s), qPrintable(e));
        premiere.fermer();
        QVERIFY2(seconde.ouvrir(reglages(noms[second])), qPrintable(seconde.derniereErreur()));
    }

    void pseudoTerminaux_data() {
        QTest::addColumn<QString>("peripherique");
        QTest::addColumn<bool>("pty");
        QTest::newRow("un fichier ordinaire") << "/etc/hostname" << false;
        QTest::newRow("rien") << "/dev/ormel-aucun" << false;
        QTest::newRow("/dev/null") << "/dev/null" << false;
    }
    void pseudoTerminaux() {
        QFETCH(QString, peripherique);
        QFETCH(bool, pty);
        QCOMPARE(Liaison::estPseudoTerminal(peripherique), pty);
    }
    void pseudoTerminalParSonLien() {
        RobotSimule robot;
        QVERIFY(robot.demarrer());
        QVERIFY(Liaison::estPseudoTerminal(robot.chemin()));
        QVERIFY(Liaison::estPseudoTerminal(QFileInfo(robot.chemin()).canonicalFilePath()));
    }

    // Only the same USB adapter is reopened by itself, under whatever name it comes back.
    void retrouver_data() {
        QTest::addColumn<IdentitePort>("perdu");
        QTest::addColumn<Ports>("presents");
        QTest::addColumn<QString>("attendu");
        const IdentitePort a = usb(u"/dev/ttyUSB0"_s, 0x0403, 0x6001, u"A1B2"_s);
        QTest::newRow("revenu sous un autre nom")
            << a << Ports{usb(u"/dev/ttyUSB1"_s, 0x0403, 0x6001, u"A1B2"_s)} << u"/dev/ttyUSB1"_s;
        QTest::newRow("un autre adaptateur du meme modele")
            << a << Ports{usb(u"/dev/ttyUSB0"_s, 0x0403, 0x6001, u"ZZ99"_s)} << QString();
        QTest::newRow("pas encore revenu") << a << Ports{} << QString();
        const IdentitePort sansSerie = usb(u"/dev/ttyUSB0"_s, 0x1a86, 0x7523, QString());
        QTest::newRow("sans numero de serie, seul de son modele")
            << sansSerie << Ports{usb(u"/dev/ttyUSB2"_s, 0x1a86, 0x7523, QString())} << u"/dev/ttyUSB2"_s;
        QTest::newRow("sans numero de serie, deux du meme modele")
            << sansSerie
            << Ports{usb(u"/dev/ttyUSB0"_s, 0x1a86, 0x7523, QString()),
                     usb(u"/dev/ttyUSB1"_s, 0x1a86, 0x7523, QString())}
            << QString();
        IdentitePort serie;
        serie.nom = u"/dev/ttyS0"_s;
        QTest::newRow("un port qui n'est pas USB") << serie << Ports{serie} << QString();
    }
    void retrouver() {
        QFETCH(IdentitePort, perdu);
        QFETCH(Ports, presents);
        QFETCH(QString, attendu);
        QCOMPARE(Liaison::retrouver(perdu, presents), attendu);
    }

    void liaisonPerdue_data() {
        QTest::addColumn<bool>("pendantUnEnvoi");
        QTest::newRow("au repos") << false;
        QTest::newRow("en plein echange") << true;
    }
    // A hung-up pseudo-terminal: one message, the port closed, and never reopened by itself.
    void liaisonPerdue() {
        QFETCH(bool, pendantUnEnvoi);
        RobotSimule robot;
        QVERIFY(robot.demarrer());
        Liaison l;
        QVERIFY(l.ouvrir(reglages(robot.chemin())));
        QSignalSpy probleme(&l, &Ligne::probleme);
        QSignalSpy retablie(&l, &Ligne::retablie);
        if (pendantUnEnvoi) robot.envoyer(QByteArray(2000, 'x'));
        robot.raccrocher();
        QTRY_VERIFY(!l.PortOpen());
        QCOMPARE(l.pertes(), 1);
        QCOMPARE(probleme.count(), 1);
        const QString m = probleme.at(0).at(0).toString();
        QVERIFY2(m.contains(u"Liaison perdue"_s), qPrintable(m));
        QVERIFY2(m.contains(u"Rouvrez-le"_s), qPrintable(m));
        QVERIFY(robot.revenir());
        // Several reconnection rounds later, the port is still closed and said nothing more.
        QTest::qWait(4 * Liaison::Intervalle_Reconnexion_ms);
        QVERIFY(!l.PortOpen());
        QCOMPARE(probleme.count(), 1);
        QCOMPARE(retablie.count(), 0);
        // Opened again by hand, it works.
        QVERIFY2(l.ouvrir(reglages(robot.chemin())), qPrintable(l.derniereErreur()));
        QVERIFY(l.Output(QStringLiteral("S\r")));
        QTRY_VERIFY(robot.lignesRecues().contains(QByteArray("S")));
    }

    // The kernel hands a freed pseudo-terminal's number to the next program that opens one: an
    // Ormel left waiting for its vanished robot never takes that program's line.
    void numeroReutilise() {
        int maitre = -1, esclave = -1;
        QVERIFY(::openpty(&maitre, &esclave, nullptr, nullptr, nullptr) == 0);
        const QString nom = QString::fromLocal8Bit(::ptsname(maitre));
        Liaison l;
        QVERIFY2(l.ouvrir(reglages(nom)), qPrintable(l.derniereErreur()));
        ::close(esclave);
        ::close(maitre);
        QTRY_VERIFY(!l.PortOpen());
        // Another program opens pseudo-terminals until one gets the same number.
        int autreMaitre = -1, autreEsclave = -1;
        QList<int> enTrop;
        for (int essai = 0; essai < 64; ++essai) {
            int m = -1, e = -1;
            QVERIFY(::openpty(&m, &e, nullptr, nullptr, nullptr) == 0);
            if (QString::fromLocal8Bit(::ptsname(m)) == nom) {
                autreMaitre = m;
                autreEsclave = e;
                break;
            }
            enTrop << m << e;
        }
        for (int fd : std::as_const(enTrop))
            ::close(fd);
        if (autreMaitre < 0) QSKIP("the kernel did not hand the same number back");
        QTest::qWait(4 * Liaison::Intervalle_Reconnexion_ms);
        QVERIFY(!l.PortOpen());
        ::close(autreEsclave);
        ::close(autreMaitre);
    }
};

QTEST_GUILESS_MAIN(TstLiaison)
#include "tst_liaison.moc"
