// What the one owner of the port asks of each system beyond QSerialPort: the device's names,
// handshaking code 3 on the open port, the lock that keeps a second program off the line, and
// whether an open line is still there. The Unix half stands on termios and flock(), the Windows
// half on the device control block and on what Windows itself enforces.
#pragma once

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QString>

#include <utility>

namespace PortSysteme {

// What QSerialPort::handle() gives: a file descriptor on Unix, a HANDLE on Windows (where Qt
// keeps the name of the type to itself).
using Poignee = decltype(std::declval<const QSerialPort&>().handle());

// The device port number n (1 to 4) names by default: COMn on Windows, /dev/ttyS(n-1) elsewhere.
QString peripheriqueParDefaut(int numero);
// A device as Qt's serial port opens it: on Unix through NomsDeFichiers for a name that is not
// UTF-8; on Windows "com3" written "COM3", which Qt needs from COM10 on ("\\.\COM10" also does).
QString nomPourQt(const QString& peripherique);
// How the user names a listed port: its path on Unix, "COM3" on Windows (not "\\.\COM3").
QString nomListe(const QSerialPortInfo& port);
// One form for every name of the same device, to tell whether two names are one: the path with
// its links followed on Unix (empty when nothing stands there), "COM3" for "com3" and
// "\\.\COM3" on Windows.
QString nomCanonique(const QString& peripherique);

// 1.5 stop bits exist in Windows's serial drivers only.
bool unBitEtDemiPermis();

// Adds XON/XOFF in both directions to the port open on that handle (QSerialPort::handle()),
// keeping its RTS/CTS: on Unix the terminal's IXON, IXOFF and IXANY, as Qt sets them for XON/XOFF
// alone, with DC1 and DC3; on Windows the device control block's fOutX and fInX, with
// fOutxCtsFlow and RTS_CONTROL_HANDSHAKE kept. False, with the reason in French, when the device
// refuses.
bool ajouterXonXoff(Poignee handle, QString* erreur);

// Keeps any other program off the line open on that handle: on Unix a lock on the open line
// (Qt's lock file keeps out only a program that names the device the same way, and the
// terminal's exclusive mode does not hold against root); on Windows nothing more is needed, the
// system opens a COM port for one program at a time. False when another program holds it.
bool verrouiller(Poignee handle);

// Whether the line open on that handle is still there. After a hang-up newer Qt may report
// nothing at all: on Unix the terminal attributes can no longer be read from a line whose other
// end went away; on Windows the driver of an adapter pulled out no longer answers for its state.
bool vivant(Poignee handle);

// A pseudo-terminal (a virtual cable, a simulated robot) never comes back: the kernel hands its
// number to the next program that opens one. Links are followed. Windows has none.
bool estPseudoTerminal(const QString& peripherique);

// Whether a refused opening was the user's lack of rights on the device, rather than another
// program holding it: Qt reports both as a permission error. On Debian the serial ports belong to
// the dialout group; on Windows a COM port has no such rights, and a refusal means it is in use.
bool permissionRefusee(const QString& peripherique);

} // namespace PortSysteme
