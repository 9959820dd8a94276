// The one owner of the serial port of a real robot: the line the session talks through.
#pragma once

#include "link/Ligne.h"

#include <QList>
#include <QSerialPort>
#include <QString>
#include <QTimer>

// What tells a USB serial adapter from any other once it is unplugged and plugged back, maybe
// under another name: the identity its USB descriptors give.
struct IdentitePort {
    QString nom;      // the device as the system lists it (/dev/ttyUSB0, COM3)
    bool usb = false; // vendor and product are known
    quint16 vendeur = 0;
    quint16 produit = 0;
    QString numeroSerie; // may be empty on cheap adapters

    bool operator==(const IdentitePort&) const = default;
};

class Liaison : public Ligne {
    Q_OBJECT
public:
    explicit Liaison(QObject* parent = nullptr);
    ~Liaison() override;

    bool ouvrir(const ReglagesLiaison& reglages) override;
    void fermer() override;
    void fermerSansAttendre() override;
    bool PortOpen() const override;
    qint64 InBufferCount() override;
    QString Input() override;
    bool Output(const QString& texte) override;
    void ViderEntree() override;

    const ReglagesLiaison& reglages() const { return Reglages; }
    static QString peripheriqueParDefaut(int numero); // COMn on Windows, /dev/ttyS(n-1) elsewhere
    static QStringList portsExistants();

    // A pseudo-terminal (a virtual cable, a simulated robot) never comes back: the kernel hands
    // its number to the next program that opens one, and reopening that path would take another
    // program's line. Links are followed. Windows has none.
    static bool estPseudoTerminal(const QString& peripherique);
    // The identity of a device among the ports the system lists; not USB when it has none.
    static IdentitePort identiteDe(const QString& peripherique, const QList<IdentitePort>& presents);
    static QList<IdentitePort> portsPresents();
    // Where a lost USB adapter stands now: the one present port with its vendor, product and
    // serial number; empty when none or more than one could be it, or when the lost device was
    // no USB adapter (nothing else is reopened by itself).
    static QString retrouver(const IdentitePort& perdu, const QList<IdentitePort>& presents);

    // How often a lost adapter is looked for again, and how often an open port is checked.
    static constexpr int Intervalle_Reconnexion_ms = 500;
    static constexpr int Intervalle_Vie_ms = 250;
    // What the port keeps for the program beyond one read; the rest waits in the line.
    static constexpr int Tampon_Lecture = 64 * 1024;
    // Why a device another program holds will not open, however it was named.
    inline static const QString Raison_Occupe =
        QStringLiteral("le port est déjà utilisé par un autre programme");

private:
    void perdue(const QString& raison);
    void verifierVie();
    void essayerReconnexion();
    // *occupe: the device is held by another program.
    bool appliquerEtOuvrir(const QString& peripherique, QString* raison, bool* occupe = nullptr);

    QSerialPort Port;
    ReglagesLiaison Reglages;
    QString Ouvert;     // the device open now, as the user named it
    IdentitePort Perdu; // the adapter to reopen when it comes back
    bool Attendu = false;
    QTimer TimerVie;
    QTimer TimerReconnexion;
};
