#include "link/Liaison.h"

#include "app/Variable.h"
#include "link/Journal.h"
#include "link/MessagesPort.h"
#include "texte/Texte.h"

#include <QFile>
#include <QSerialPortInfo>

#ifndef Q_OS_WIN
#include <termios.h>
#endif

QMap<int, QString> Liaison::Forces;

Liaison::Liaison(QObject* parent) : QObject(parent) {
    Port.setReadBufferSize(Tampon_Lecture);
    TimerVie.setInterval(Intervalle_Vie_ms);
    TimerReconnexion.setInterval(Intervalle_Reconnexion_ms);
    connect(&TimerVie, &QTimer::timeout, this, &Liaison::verifierVie);
    connect(&TimerReconnexion, &QTimer::timeout, this, &Liaison::essayerReconnexion);
    connect(&Port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // A hung-up line makes Qt report a read error tens of thousands of times a second while
        // the port still claims to be open: the port is closed at the first one. Modem-line calls
        // fail on virtual cables (pty, socat) and mean nothing for this link.
        if (e == QSerialPort::ReadError || e == QSerialPort::ResourceError) perdue(Port.errorString());
    });
}

Liaison::~Liaison() {
    fermer();
}

void Liaison::definirPeripherique(int numero, const QString& chemin) {
    Forces[numero] = chemin;
}

QString Liaison::peripheriqueParDefaut(int numero) {
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(numero);
#else
    return QStringLiteral("/dev/ttyS%1").arg(numero - 1);
#endif
}

QString Liaison::peripherique(int numero) const {
    if (Forces.contains(numero)) return Forces.value(numero);
    const QString v = Variable::LireCle(QStringLiteral("Com%1").arg(numero), QString()).trimmed();
    return v.isEmpty() ? peripheriqueParDefaut(numero) : v;
}

QStringList Liaison::portsExistants() {
    QStringList l;
    for (const QSerialPortInfo& i : QSerialPortInfo::availablePorts())
        l << i.systemLocation();
    return l;
}

void Liaison::setCommPort(int numero) {
    Numero = numero;
}

bool Liaison::setSettings(const QString& reglages) {
    Reglages = reglages;
    return reglages.split(QLatin1Char(',')).size() == 4;
}

void Liaison::setHandshaking(int code) {
    Flux = code;
}

bool Liaison::appliquerEtOuvrir(QString* raison) {
    const QStringList r = Reglages.split(QLatin1Char(','));
    if (r.size() != 4) {
        *raison = QStringLiteral("réglages « %1 » illisibles").arg(Reglages);
        return false;
    }
    bool ok = false;
    const int vitesse = r[0].toInt(&ok);
    if (!ok || vitesse <= 0) {
        *raison = QStringLiteral("vitesse « %1 » refusée").arg(r[0]);
        return false;
    }
    static const QMap<QString, QSerialPort::Parity> parites = {
        {QStringLiteral("E"), QSerialPort::EvenParity},
        {QStringLiteral("M"), QSerialPort::MarkParity},
        {QStringLiteral("N"), QSerialPort::NoParity},
        {QStringLiteral("O"), QSerialPort::OddParity},
        {QStringLiteral("S"), QSerialPort::SpaceParity}};
    if (!parites.contains(r[1])) {
        *raison = QStringLiteral("parité « %1 » inconnue").arg(r[1]);
        return false;
    }
    const int donnees = r[2].toInt();
    if (donnees < 5 || donnees > 8) {
        *raison =
            QStringLiteral("%1 bits de données : ce réglage n'existe pas sur ce système (5 à 8 seulement)")
                .arg(r[2]);
        return false;
    }
    QSerialPort::StopBits arret = QSerialPort::OneStop;
    if (r[3] == QLatin1String("2"))
        arret = QSerialPort::TwoStop;
    else if (r[3] == QLatin1String("1.5")) {
#ifdef Q_OS_WIN
        arret = QSerialPort::OneAndHalfStop;
#else
        *raison = QStringLiteral("1,5 bit d'arrêt : ce réglage n'existe que sous Windows");
        return false;
#endif
    } else if (r[3] != QLatin1String("1")) {
        *raison = QStringLiteral("bits d'arrêt « %1 » refusés").arg(r[3]);
        return false;
    }
    // Line settings go in before open(): a pseudo-terminal refuses 7 data bits or a parity
    // once it is open, but takes them at open time.
    Port.setBaudRate(vitesse);
    Port.setParity(parites.value(r[1]));
    Port.setDataBits(QSerialPort::DataBits(donnees));
    Port.setStopBits(arret);
    Port.setFlowControl(Flux == 1   ? QSerialPort::SoftwareControl
                        : Flux >= 2 ? QSerialPort::HardwareControl
                                    : QSerialPort::NoFlowControl);
    if (!Port.open(QIODevice::ReadWrite)) {
        *raison = Port.errorString();
        return false;
    }
    return true;
}

bool Liaison::ouvrir() {
    TimerReconnexion.stop();
    PeripheriquePerdu.clear();
    if (Port.isOpen()) Port.close();
    const QString dev = peripherique(Numero);
    Port.setPortName(dev);
    QString raison;
    Port.clearError(); // a refusal of the settings must not read an earlier open's error
    if (!appliquerEtOuvrir(&raison)) {
        QStringList presents = portsExistants();
        Erreur = QStringLiteral("Le port Com %1 (%2) ne peut pas être ouvert avec les réglages %3 : %4.\n"
                                "Ports série présents sur cette machine : %5.")
                     .arg(Numero)
                     .arg(dev, Reglages, raison,
                          presents.isEmpty() ? QStringLiteral("aucun") : presents.join(QStringLiteral(", ")));
        // What to do about a device the user may not have, or that another program holds.
        const QString conseil = MessagesPort::conseil(Port.error(), dev);
        if (!conseil.isEmpty()) Erreur += u'\n' + conseil;
        if (LeJournal) LeJournal->note(Erreur);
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
    PeripheriquePerdu.clear();
    if (Port.isOpen()) {
        Port.flush();
        Port.close();
    }
}

bool Liaison::PortOpen() const {
    return Port.isOpen();
}

qint64 Liaison::InBufferCount() {
    return Port.isOpen() ? Port.bytesAvailable() : 0;
}

QString Liaison::Input() {
    if (!Port.isOpen()) return {};
    const QByteArray b = Port.read(Taille_Lecture_Max);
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
    if (LeJournal)
        LeJournal->envoye(Port.isOpen() ? texte : QStringLiteral("(port fermé, rien d'envoyé) ") + texte);
    if (!Port.isOpen()) return false;
    const QByteArray b = Texte::versOctets(texte);
    if (Port.write(b) != b.size()) return false;
    Port.flush(); // out at once: the robot's answer is waited for in real time
    return true;
}

void Liaison::perdue(const QString& raison) {
    if (!Port.isOpen()) return;
    const QString dev = Port.portName();
    TimerVie.stop();
    Port.close();
    ++Pertes;
    PeripheriquePerdu = Port.portName().startsWith(QLatin1Char('/')) ? dev : peripherique(Numero);
    Erreur = QStringLiteral("Liaison perdue avec le robot sur le port Com %1 (%2) : %3. "
                            "Le port sera rouvert dès que le périphérique reviendra.")
                 .arg(Numero)
                 .arg(PeripheriquePerdu, raison);
    if (LeJournal) LeJournal->note(Erreur);
    TimerReconnexion.start();
    emit probleme(Erreur);
}

void Liaison::verifierVie() {
#ifndef Q_OS_WIN
    // After a hang-up newer Qt may report nothing at all: the terminal attributes can no longer
    // be read from a line whose other end went away.
    if (Port.isOpen()) {
        termios t;
        if (::tcgetattr(int(Port.handle()), &t) != 0) perdue(QStringLiteral("la ligne a été raccrochée"));
    }
#endif
}

void Liaison::essayerReconnexion() {
    if (PeripheriquePerdu.isEmpty() || !QFile::exists(PeripheriquePerdu)) return;
    Port.setPortName(PeripheriquePerdu);
    QString raison;
    if (!appliquerEtOuvrir(&raison)) return;
    const QString dev = PeripheriquePerdu;
    PeripheriquePerdu.clear();
    TimerReconnexion.stop();
    TimerVie.start();
    Erreur.clear();
    const QString m = QStringLiteral("Liaison rétablie sur le port Com %1 (%2).").arg(Numero).arg(dev);
    if (LeJournal) LeJournal->note(m);
    emit retablie(m);
}
