// What the link asks of the system beyond QSerialPort: handshaking code 3 on an open port, the
// port's errors in French, and a device whose name is not UTF-8. On a real pseudo-terminal.
#include "link/PortSysteme.h"
#include "link/RaisonsPort.h"
#include "texte/NomsDeFichiers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QSerialPort::SerialPortError)

namespace {

// The master side of a pseudo-terminal; its slave is the "serial port".
struct Pty {
    int maitre = -1;
    QString esclave;
    Pty() {
        maitre = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (maitre >= 0 && ::grantpt(maitre) == 0 && ::unlockpt(maitre) == 0)
            esclave = QString::fromLocal8Bit(::ptsname(maitre));
    }
    ~Pty() {
        if (maitre >= 0) ::close(maitre);
    }
    bool ecrire(const QByteArray& o) const {
        return ::write(maitre, o.constData(), size_t(o.size())) == o.size();
    }
    // What the port sent, n bytes or what came before the time ran out.
    QByteArray lire(qsizetype n) const {
        QByteArray recu;
        QDeadlineTimer limite(10000);
        while (recu.size() < n && !limite.hasExpired()) {
            pollfd p{maitre, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char tampon[64];
            const ssize_t lus = ::read(maitre, tampon, sizeof tampon);
            if (lus > 0) recu.append(tampon, qsizetype(lus));
        }
        return recu;
    }
};

// Reads from the port until it holds a text that ends with fin, or the time runs out.
QByteArray lireJusqua(QSerialPort& port, const QByteArray& fin) {
    QByteArray recu;
    QDeadlineTimer limite(10000);
    while (!recu.endsWith(fin) && !limite.hasExpired()) {
        port.waitForReadyRead(50);
        recu += port.readAll();
    }
    return recu;
}

} // namespace

class TstPortSysteme : public QObject {
    Q_OBJECT
private slots:
    void xonXoffAvecRtsCts() {
        Pty pty;
        QVERIFY(!pty.esclave.isEmpty());
        QSerialPort port;
        port.setPortName(pty.esclave);
        port.setFlowControl(QSerialPort::HardwareControl);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        termios t{};
        QCOMPARE(::tcgetattr(int(port.handle()), &t), 0);
        QVERIFY(t.c_cflag & CRTSCTS); // a pty keeps the hardware flag
        QVERIFY(!(t.c_iflag & (IXON | IXOFF)));

        QString erreur;
        QVERIFY2(PortSysteme::ajouterXonXoff(port.handle(), &erreur), qPrintable(erreur));
        QVERIFY(erreur.isEmpty());
        QCOMPARE(::tcgetattr(int(port.handle()), &t), 0);
        QVERIFY(t.c_iflag & IXON);
        QVERIFY(t.c_iflag & IXOFF);
        QVERIFY(t.c_cflag & CRTSCTS);
        QCOMPARE(int(t.c_cc[VSTART]), 0x11);
        QCOMPARE(int(t.c_cc[VSTOP]), 0x13);

        // On the line: XOFF and XON from the robot are taken by the port, not handed to the
        // program, and the bytes between them still arrive.
        QVERIFY(pty.ecrire("\x13"
                           "B\x11"
                           "C"));
        QCOMPARE(lireJusqua(port, "C"), QByteArray("BC"));
    }

    void xonXoffRefuse_data() {
        QTest::addColumn<bool>("fichierOrdinaire");
        QTest::addColumn<QString>("raison");
        QTest::newRow("pas un port") << true << u"ce n'est pas un port série"_s;
        QTest::newRow("poignee fermee") << false << u"le fichier n'est pas ouvert"_s;
    }

    void xonXoffRefuse() {
        QFETCH(bool, fichierOrdinaire);
        QFETCH(QString, raison);
        QTemporaryDir dossier;
        QFile f(dossier.filePath(u"f"_s));
        if (fichierOrdinaire) QVERIFY(f.open(QIODevice::WriteOnly));
        QString erreur;
        QVERIFY(!PortSysteme::ajouterXonXoff(fichierOrdinaire ? f.handle() : -1, &erreur));
        QCOMPARE(erreur, u"le contrôle de flux XON/XOFF ne peut pas être ajouté : "_s + raison);
    }

    void raisons_data() {
        QTest::addColumn<QSerialPort::SerialPortError>("code");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("raison");
        QTest::newRow("aucune") << QSerialPort::NoError << QString() << QString();
        QTest::newRow("absent") << QSerialPort::DeviceNotFoundError << u"No such file or directory"_s
                                << u"le périphérique n'existe pas"_s;
        QTest::newRow("permission")
            << QSerialPort::PermissionError << u"Permission denied"_s
            << u"accès refusé"_s;
        QTest::newRow("permission: occupe")
            << QSerialPort::PermissionError << u"Device or resource busy"_s
            << u"le périphérique est occupé, sans doute par un autre programme"_s;
        QTest::newRow("lecture: ressource indisponible")
            << QSerialPort::ReadError << u"Resource temporarily unavailable"_s
            << u"la lecture du port a échoué ; le périphérique est momentanément indisponible (occupé par un "
               u"autre programme ?)"_s;
        QTest::newRow("ecriture sans raison connue")
            << QSerialPort::WriteError << u"Something odd"_s << u"l'écriture sur le port a échoué"_s;
        QTest::newRow("disparu")
            << QSerialPort::ResourceError << u"Input/output error"_s
            << u"le périphérique a disparu (adaptateur débranché, ou l'autre bout du câble "
               u"virtuel fermé)"_s;
        QTest::newRow("reglage refuse")
            << QSerialPort::UnsupportedOperationError << u"Invalid argument"_s
            << u"réglage ou opération que ce périphérique ne permet pas ; réglage ou "
               u"opération refusé par le système"_s;
        QTest::newRow("inconnue: texte du systeme connu")
            << QSerialPort::UnknownError << u"No space left on device"_s << u"plus de place sur le disque"_s;
        QTest::newRow("inconnue: texte du systeme en dernier recours")
            << QSerialPort::UnknownError << u"Strange failure"_s << u"Strange failure"_s;
        QTest::newRow("inconnue sans texte")
            << QSerialPort::UnknownError << QString() << u"erreur inconnue du port série"_s;
    }

    void raisons() {
        QFETCH(QSerialPort::SerialPortError, code);
        QFETCH(QString, texte);
        QFETCH(QString, raison);
        QCOMPARE(raisonPort(code, texte), raison);
    }

    // A device reached through a link named in Latin-1: QSerialPort opens it by the descriptor
    // held on the exact bytes, and the line works both ways.
    void peripheriqueNommeEnLatin1() {
        Pty pty;
        QVERIFY(!pty.esclave.isEmpty());
        QTemporaryDir dossier;
        const QByteArray lien = QFile::encodeName(dossier.path()) + "/robot\xE9";
        QCOMPARE(::symlink(QFile::encodeName(pty.esclave).constData(), lien.constData()), 0);
        QSerialPort port;
        port.setPortName(NomsDeFichiers::pourQt(NomsDeFichiers::decoder(lien)));
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        QCOMPARE(port.write("MR1\r"), qint64(4));
        QVERIFY(port.waitForBytesWritten(5000));
        QCOMPARE(pty.lire(4), QByteArray("MR1\r"));
        QVERIFY(pty.ecrire("OK\r\n"));
        QCOMPARE(lireJusqua(port, "\n"), QByteArray("OK\r\n"));
        ::unlink(lien.constData()); // QTemporaryDir does not see a name that is not UTF-8
    }
};

QTEST_GUILESS_MAIN(TstPortSysteme)
#include "tst_port_systeme.moc"
