// What to tell the user when the system will not let the program have a serial port.
#pragma once

#include <QSerialPort>
#include <QString>

namespace MessagesPort {

// The device exists but the user may not open it: on Debian the serial ports belong to the
// dialout group, and joining it takes effect at the next login.
QString permissionRefusee(const QString& peripherique);

// The device is held by another program (a lock file or an exclusive open).
QString occupe(const QString& peripherique);

// The advice to add to the message of a port that would not open, from the error the port
// reported: one of the texts above for a refused access, empty for any other error. Qt reports
// a device held by someone else as a permission error too; they are told apart by asking the
// system whether this user may read and write the device at all (on Windows a COM port has no
// such rights: a refusal means another program has it).
QString conseil(QSerialPort::SerialPortError erreur, const QString& peripherique);

} // namespace MessagesPort
