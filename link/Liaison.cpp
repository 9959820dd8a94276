#include "link/Liaison.h"

#include "link/MessagesPort.h"
#include "link/PortSysteme.h"
#include "link/RaisonsPort.h"
#include "texte/NomsDeFichiers.h"
#include "texte/Texte.h"

#include <QMap>
#include <QSerialPortInfo>

using namespace Qt::Literals::StringLiterals;

int ReglagesLiaison::vitesse() const {
    bool ok = false;
    const int v = reglages.section(u',', 0, 0).toInt(&ok);
    return ok && v > 0 ? v : 0;
}

double ReglagesLiaison::bitsParCaractere() const {
    const QStringList r = reglages.split(u',');
    if (r.size() != 4) return 10;
    const double donnees = r[2].toDouble();
    const double parite = r[1] == u"N"_s ? 0 : 1;
    const double arret = r[3].toDouble();
    return 1 + (donnees > 0 ? donnees : 8) + parite + (arret > 0 ? arret : 1);
}

Liaison::Liaison(QObject* parent) : Ligne(parent) {
    Port.setReadBufferSize(Tampon_Lecture);
    TimerVie.setInterval(Intervalle_Vie_ms);
    TimerReconnexion.setInterval(Intervalle_Reconnexion_ms);
    connect(&TimerVie, &QTimer::timeout, this, &Liaison::verifierVie);
    connect(&TimerReconnexion, &QTimer::timeout, this, &Liaison::essayerReconnexion);
    connect(&Port, &QSerialPort::readyRead, this, &Ligne::donneesPretes);
    connect(&Port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // A hung-up line makes Qt report a read error tens of thousands of times a second while
        // the port still claims to be open: the port is closed at the first one. Modem-line calls
        // fail on virtual cables (pty, socat) and mean nothing for this link.
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError)
            perdue(raisonPort(e, Port.errorString()));
    });
}

Liaison::~Liaison() {
    fermer();
}

QString Liaison::peripheriqueParDefaut(int numero) {
    return PortSysteme::peripheriqueParDefaut(numero);
}

QStringList Liaison::portsExistants() {
    QStringList l;
    for (const QSerialPortInfo& i : QSerialPortInfo::availablePorts())
        l << PortSysteme::nomListe(i);
    return l;
}

bool Liaison::estPseudoTerminal(const QString& peripherique) {
    return PortSysteme::estPseudoTerminal(peripherique);
}

QList<IdentitePort> Liaison::portsPresents() {
    QList<IdentitePort> l;
    for (const QSerialPortInfo& i : QSerialPortInfo::availablePorts()) {
        IdentitePort p;
        p.nom = PortSysteme::nomListe(i);
        p.usb = i.hasVendorIdentifier() && i.hasProductIdentifier();
        p.vendeur = i.vendorIdentifier();
        p.produit = i.productIdentifier();
        p.numeroSerie = i.serialNumber();
        l << p;
    }
    return l;
}

IdentitePort Liaison::identiteDe(const QString& peripherique, const QList<IdentitePort>& presents) {
    const QString reel = PortSysteme::nomCanonique(peripherique);
    for (const IdentitePort& p : presents)
        if (p.nom == peripherique || (!reel.isEmpty() && PortSysteme::nomCanonique(p.nom) == reel)) return p;
    IdentitePort inconnu;
    inconnu.nom = peripherique;
    return inconnu;
}

QString Liaison::retrouver(const IdentitePort& perdu, const QList<IdentitePort>& presents) {
    if (!perdu.usb) return {};
    QString trouve;
    int candidats = 0;
    for (const IdentitePort& p : presents)
        if (p.usb && p.vendeur == perdu.vendeur && p.produit == perdu.produit &&
            p.numeroSerie == perdu.numeroSerie) {
            trouve = p.nom;
            ++candidats;
        }
    // Two adapters of the same make without a serial number cannot be told apart.
    return candidats == 1 ? trouve : QString();
}

bool Liaison::appliquerEtOuvrir(const QString& peripherique, QString* raison, bool* occupe) {
    if (occupe) *occupe = false;
    const QStringList r = Reglages.reglages.split(u',');
    if (r.size() != 4) {
        *raison = u"réglages « %1 » illisibles"_s.arg(Reglages.reglages);
        return false;
    }
    const int vitesse = Reglages.vitesse();
    if (vitesse <= 0) {
        *raison = u"vitesse « %1 » refusée"_s.arg(r[0]);
        return false;
    }
    static const QMap<QString, QSerialPort::Parity> parites = {{u"E"_s, QSerialPort::EvenParity},
                                                               {u"M"_s, QSerialPort::MarkParity},
                                                               {u"N"_s, QSerialPort::NoParity},
                                                               {u"O"_s, QSerialPort::OddParity},
                                                               {u"S"_s, QSerialPort::SpaceParity}};
    if (!parites.contains(r[1])) {
        *raison = u"parité « %1 » inconnue"_s.arg(r[1]);
        return false;
    }
    const int donnees = r[2].toInt();
    if (donnees < 5 || donnees > 8) {
        *raison = u"%1 bits de données n'existent pas sur ce système (5 à 8 seulement)"_s.arg(r[2]);
        return false;
    }
    QSerialPort::StopBits arret = QSerialPort::OneStop;
    if (r[3] == u"2"_s)
        arret = QSerialPort::TwoStop;
    else if (r[3] == u"1.5"_s) {
        if (!PortSysteme::unBitEtDemiPermis()) {
            *raison = u"1,5 bit d'arrêt n'existe que sous Windows"_s;
            return false;
        }
        arret = QSerialPort::OneAndHalfStop;
    } else if (r[3] != u"1"_s) {
        *raison = u"bits d'arrêt « %1 » refusés"_s.arg(r[3]);
        return false;
    }
    // Line settings go in before open(): a pseudo-terminal refuses 7 data bits or a parity
    // once it is open, but takes them at open time. Qt's lock file is named after the name it is
    // given: the device's own name, its links followed, is the one every program shares.
    const QString reel = PortSysteme::nomCanonique(peripherique);
    Port.setPortName(PortSysteme::nomPourQt(reel.isEmpty() ? peripherique : reel));
    Port.setBaudRate(vitesse);
    Port.setParity(parites.value(r[1]));
    Port.setDataBits(QSerialPort::DataBits(donnees));
    Port.setStopBits(arret);
    Port.setFlowControl(Reglages.flux == 1   ? QSerialPort::SoftwareControl
                        : Reglages.flux >= 2 ? QSerialPort::HardwareControl
                                             : QSerialPort::NoFlowControl);
    if (!Port.open(QIODevice::ReadWrite)) {
        // Qt reports a device that another program holds (its lock file, an exclusive open) as a
        // refused permission: only the user's rights on the device tell the two apart. Held, it
        // is said as when the line's own lock is refused below, whatever name it was given by.
        if (Port.error() == QSerialPort::PermissionError && !PortSysteme::permissionRefusee(peripherique)) {
            *raison = Raison_Occupe;
            if (occupe) *occupe = true;
        } else
            *raison = raisonPort(Port.error(), Port.errorString());
        return false;
    }
    // Code 3 is RTS/CTS and XON/XOFF together, which QSerialPort cannot set in one go: the
    // software half goes on the open handle.
    if (Reglages.flux == 3) {
        QString e;
        if (!PortSysteme::ajouterXonXoff(Port.handle(), &e)) {
            Port.close();
            *raison = e;
            return false;
        }
    }
    // A second Ormel, or any program that locks its line, is kept off a line already in use.
    if (!PortSysteme::verrouiller(Port.handle())) {
        Port.close();
        *raison = Raison_Occupe;
        if (occupe) *occupe = true;
        return false;
    }
    return true;
}

bool Liaison::ouvrir(const ReglagesLiaison& reglages) {
    fermer();
    Reglages = reglages;
    QString raison;
    Port.clearError(); // a refusal of the settings must not read an earlier open's error
    Ouvert = Reglages.peripherique;
    bool occupe = false;
    if (!appliquerEtOuvrir(Reglages.peripherique, &raison, &occupe)) {
        const QStringList presents = portsExistants();
        // The first line is what the status line shows: the port, its device and why.
        Erreur = u"Le port Com %1 (%2) ne peut pas être ouvert : %3\nRéglages demandés : %4.\n"
                 u"Ports série présents sur cette machine : %5."_s.arg(Reglages.numero)
                     .arg(NomsDeFichiers::affichable(Reglages.peripherique), Texte::clore(raison),
                          Reglages.reglages, presents.isEmpty() ? u"aucun"_s : presents.join(u", "_s));
        // What to do about a device the user may not have, or that another program holds.
        const QString conseil = occupe ? MessagesPort::occupe(Reglages.peripherique)
                                       : MessagesPort::conseil(Port.error(), Reglages.peripherique);
        if (!conseil.isEmpty()) Erreur += u'\n' + conseil;
        emit probleme(Erreur);
        return false;
    }
    Erreur.clear();
    TimerVie.start();
    return true;
}

void Liaison::fermer() {
    TimerVie.stop();
    TimerReconnexion.stop();
    Attendu = false;
    if (Port.isOpen()) {
        Port.flush();
        Port.close();
    }
}

void Liaison::fermerSansAttendre() {
    if (Port.isOpen()) Port.clear(QSerialPort::Output);
    fermer();
}

bool Liaison::PortOpen() const {
    return Port.isOpen();
}

qint64 Liaison::InBufferCount() {
    return Port.isOpen() ? Port.bytesAvailable() : 0;
}

QString Liaison::Input() {
    if (!Port.isOpen()) return {};
    // Asked for what waits, not for a whole slice: the buffer is not made for bytes that are not there.
    const QByteArray b = Port.read(std::min<qint64>(Port.bytesAvailable(), Taille_Lecture_Max));
    OctetsLus += b.size();
    const QString t = Texte::depuisOctets(b);
    if (LeJournal && !t.isEmpty()) LeJournal->recu(t);
    return t;
}

void Liaison::ViderEntree() {
    if (!Port.isOpen()) return;
    Port.clear(QSerialPort::Input);
    Port.readAll();
}

bool Liaison::Output(const QString& texte) {
    if (LeJournal) LeJournal->envoye(Port.isOpen() ? texte : u"(port fermé, rien d'envoyé) "_s + texte);
    if (!Port.isOpen()) return false;
    const QByteArray b = Texte::versOctets(texte);
    if (Port.write(b) != b.size()) return false;
    Port.flush(); // out at once: the robot's answer is waited for in real time
    return true;
}

void Liaison::perdue(const QString& raison) {
    if (!Port.isOpen()) return;
    // The name the user gave (the port's own may be a descriptor of /proc for a name that is not
    // UTF-8), or the one a returning adapter got.
    const QString dev = Ouvert;
    // Who the device was is asked while it is still listed.
    if (estPseudoTerminal(dev)) {
        Perdu = IdentitePort();
        Perdu.nom = dev;
    } else
        Perdu = identiteDe(dev, portsPresents());
    TimerVie.stop();
    Port.close();
    ++Pertes;
    Attendu = Perdu.usb;
    const QString suite =
        Attendu ? u"Le port sera rouvert dès que le même adaptateur reviendra."_s
                : u"Rouvrez-le quand le robot est revenu (« Retour à l'écran de paramètrage » puis "
                  u"« Analyse du Port COM ») : ce périphérique n'est pas rouvert de lui-même, son nom peut "
                  u"désormais désigner la ligne d'un autre programme."_s;
    Erreur = u"Liaison perdue avec le robot sur le port Com %1 (%2). Cause : %3 %4"_s.arg(Reglages.numero)
                 .arg(NomsDeFichiers::affichable(dev), Texte::clore(raison), suite);
    if (Attendu) TimerReconnexion.start();
    emit probleme(Erreur);
}

void Liaison::verifierVie() {
    // After a hang-up newer Qt may report nothing at all.
    if (Port.isOpen() && !PortSysteme::vivant(Port.handle())) perdue(u"la ligne a été raccrochée"_s);
}

void Liaison::essayerReconnexion() {
    if (!Attendu) return;
    const QString dev = retrouver(Perdu, portsPresents());
    if (dev.isEmpty()) return;
    QString raison;
    if (!appliquerEtOuvrir(dev, &raison)) return;
    Ouvert = dev;
    Attendu = false;
    TimerReconnexion.stop();
    TimerVie.start();
    Erreur.clear();
    emit retablie(u"Liaison rétablie sur le port Com %1 (%2)."_s.arg(Reglages.numero).arg(dev));
}
