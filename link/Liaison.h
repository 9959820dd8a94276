// The one owner of the serial port: every window talks to the robot through this class.
#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>
#include <QTimer>

#include "link/Journal.h"

class Liaison : public QObject {
    Q_OBJECT
public:
    explicit Liaison(QObject* parent = nullptr);
    ~Liaison() override;

    // The operations the program needs of a serial port, named after the old control's properties.
    void setCommPort(int numero);              // CommPort: 1 = COM1 ...
    bool setSettings(const QString& reglages); // Settings: "9600,N,8,1"; false when unreadable
    void setHandshaking(int code);             // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
    void setInputLen(int taille) { InputLen = taille; }
    bool ouvrir(); // PortOpen = True; false, with a message, on failure
    void fermer(); // PortOpen = False
    bool PortOpen() const;
    qint64 InBufferCount();
    QString Input();                   // everything waiting (InputLen 0), one char per byte
    bool Output(const QString& texte); // false when the port is closed or the write failed
    void ViderEntree();                // drops what arrived before the port was opened

    // Which device a port number names: the command line first, then the settings store
    // (keys "Com1" to "Com4" of the "Settings" section), then the platform's default.
    QString peripherique(int numero) const;
    static void definirPeripherique(int numero, const QString& chemin); // command-line override
    static QString peripheriqueParDefaut(int numero);
    static QStringList portsExistants();

    QString derniereErreur() const { return Erreur; }
    qint64 octetsLus() const { return OctetsLus; } // since the object was made, for measurements
    // How many times the link was lost since the object was made: a sequence of commands that
    // sees this change knows its lines may have gone nowhere, or to a robot that restarted.
    int pertes() const { return Pertes; }
    int CommPort() const { return Numero; }
    void definirJournal(Journal* journal) { LeJournal = journal; }

    // How often a lost device is looked for again, and how often an open port is checked.
    static constexpr int Intervalle_Reconnexion_ms = 500;
    static constexpr int Intervalle_Vie_ms = 250;
    // One read takes at most this much. A real line brings a few dozen bytes per tick; a flood
    // (a virtual cable, a tick held up) is taken in slices, so no zone grows past its limit by
    // more than one slice and the code zone's rebuild stays short.
    static constexpr int Taille_Lecture_Max = 4096;
    // What the port keeps for the program beyond that; the rest waits in the line.
    static constexpr int Tampon_Lecture = 64 * 1024;

signals:
    // One message per event, in French: a port that would not open, a link that was lost.
    void probleme(const QString& message);
    // The lost device came back and the port is open again.
    void retablie(const QString& message);

private:
    void perdue(const QString& raison);
    void verifierVie();
    void essayerReconnexion();
    bool appliquerEtOuvrir(QString* raison);

    QSerialPort Port;
    int Numero = 1;
    QString Reglages = QStringLiteral("9600,N,8,1");
    int Flux = 0;
    int InputLen = 0;
    qint64 OctetsLus = 0;
    int Pertes = 0;
    QString Erreur;
    QString PeripheriquePerdu; // the device to reopen when it comes back
    QTimer TimerVie;
    QTimer TimerReconnexion;
    QPointer<Journal> LeJournal;
    static QMap<int, QString> Forces;
};
