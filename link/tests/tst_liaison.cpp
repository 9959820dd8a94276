// The port's owner against the simulated robot over a real pseudo-terminal.
#include "link/Liaison.h"
#include "sim/RobotSimule.h"
#include "texte/Texte.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <pty.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

ReglagesLiaison reglages(const QString& peripherique, const QString& texte = u"9600,N,8,1"_s, int numero = 1) {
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
        // The robot's "RESET" notice of its start is dropped once it has arrived: on a busy machine
        // the robot's thread may write it after the port was opened.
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
    // whatever name it is opened by (the link or the pseudo-terminal itself), even as root.
    void ouvertureExclusive() {
        RobotSimule robot;
        QVERIFY(robot.demarrer());
        Liaison premiere, seconde;
        QVERIFY(premiere.ouvrir(reglages(robot.chemin())));
        const QString reel = QFileInfo(robot.chemin()).canonicalFilePath();
        QVERIFY(!seconde.ouvrir(reglages(reel)));
        QVERIFY2(seconde.derniereErreur().contains(u"déjà utilisé"_s), qPrintable(seconde.derniereErreur()));
        premiere.fermer();
        QVERIFY2(seconde.ouvrir(reglages(reel)), qPrintable(seconde.derniereErreur()));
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
