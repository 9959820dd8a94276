// Handshaking code 3, RTS/CTS and XON/XOFF together: QSerialPort has one flow-control setting and
// no value for both, so the software half is set on the open port's handle after Qt has set the
// hardware half.
#pragma once

#include <QString>
#include <QtGlobal>

// Adds XON/XOFF in both directions to the port open on that handle (QSerialPort::handle()),
// keeping its RTS/CTS: on Linux the terminal's IXON, IXOFF and IXANY, as Qt sets them for
// XON/XOFF alone, with DC1 and DC3; on Windows the device control block's fOutX and fInX. False,
// with the reason in French, when the device refuses.
bool ajouterXonXoff(qintptr handle, QString* erreur);
