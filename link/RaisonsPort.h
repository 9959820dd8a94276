// Why the serial port failed, in French: QSerialPort gives an error code and an English text
// (its own, or the system's copied as it is).
#pragma once

#include <QSerialPort>
#include <QString>

// The reason for a port error, as a French phrase to follow a colon. The code says what failed;
// a system text that names a known error says why. The system's text is kept only when neither
// says anything more.
QString raisonPort(QSerialPort::SerialPortError erreur, const QString& texteSysteme);
