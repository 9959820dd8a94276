// A serial line to the robot as the session sees it: text out, text in, and whether the line is
// still there. The port of a real robot (Liaison) and the simulated robot in the same process
// (LigneSimulee) are both lines.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "link/Journal.h"

// The settings of one opening of the line, handed over by start-up: which device a port number
// names is decided there, from the command line and the settings store.
struct ReglagesLiaison {
    int numero = 1;                                  // the port number the user chose (Com 1 ... Com4)
    QString peripherique;                            // the device it names
    QString reglages = QStringLiteral("9600,N,8,1"); // speed, parity, data bits, stop bits
    int flux = 0;                                    // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
    QString nomFlux = QStringLiteral("comNone");     // its name in the choice list, for the status line

    // The speed of the settings text, in bauds; 0 when it cannot be read.
    int vitesse() const;
    // How many bit times one character takes on the line: start bit, data, parity, stop bits.
    double bitsParCaractere() const;
};

class Ligne : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The operations the program needs of a serial port, named after the old control's
    // properties. Text has one character per byte, in the line's code page.
    virtual bool ouvrir(const ReglagesLiaison& reglages) = 0; // PortOpen = True; false, with a message
    virtual void fermer() = 0;                                // PortOpen = False
    // The program ends: closed at once, what has not left yet dropped. A real serial port whose
    // output cannot drain (flow control holding it, an adapter gone quiet) keeps the system's
    // close() waiting for it, up to half a minute.
    virtual void fermerSansAttendre() { fermer(); }
    virtual bool PortOpen() const = 0;
    virtual qint64 InBufferCount() = 0;
    virtual QString Input() = 0;                   // what is waiting, at most one slice
    virtual bool Output(const QString& texte) = 0; // false when the port is closed or the write failed
    virtual void ViderEntree() = 0;                // drops what arrived before the port was opened

    QString derniereErreur() const { return Erreur; }
    // How many times the line was lost since it was made: a sequence of commands that sees this
    // change knows its lines may have gone nowhere, or to a robot that restarted.
    int pertes() const { return Pertes; }
    qint64 octetsLus() const { return OctetsLus; } // since the line was made, for measurements
    virtual void definirJournal(Journal* journal) { LeJournal = journal; }

    // One read takes at most this much. A real line brings a few dozen bytes per tick; a flood
    // (a virtual cable, a tick held up) is taken in slices, so no zone grows past its limit by
    // more than one slice.
    static constexpr int Taille_Lecture_Max = 4096;

signals:
    // Something arrived: the receive tick, stopped while the line is quiet, starts again.
    void donneesPretes();
    // One message per event, in French: a port that would not open, a line that was lost.
    void probleme(const QString& message);
    // The lost device came back and the port is open again.
    void retablie(const QString& message);

protected:
    QString Erreur;
    int Pertes = 0;
    qint64 OctetsLus = 0;
    QPointer<Journal> LeJournal;
};
