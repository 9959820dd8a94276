#include "sim/LogiqueRobot.h"

#include "texte/Texte.h"

#include <utility>

namespace {

QByteArray octet2(int valeur) {
    return Texte::octetHex(quint64(valeur)).toLatin1();
}
QByteArray adresse4(int valeur) {
    return Texte::adresseHex(quint64(valeur)).toLatin1();
}

// The number the rest of a command line begins with, hexadecimal digits of either case.
int hexDe(const QByteArray& reste) {
    const quint64 v = Texte::valHex(Texte::depuisOctets(reste));
    return int(v & 0xFFFF);
}

// Exact commands are recognised with trailing blanks, as a user may type them.
QByteArray sansBlancsFinaux(QByteArray ligne) {
    while (!ligne.isEmpty() && (ligne.back() == ' ' || ligne.back() == '\t'))
        ligne.chop(1);
    return ligne;
}

const QByteArray Fin = QByteArrayLiteral("\r\n");

} // namespace

LogiqueRobot::LogiqueRobot() : Eeprom(Taille_Eeprom, char(0xFF)), Generateur(Fautes.graine) {
    // Option bytes and start pointers as a freshly programmed robot holds them: no option set,
    // program pointer 0100, data pointer 0000.
    Eeprom.replace(0, 6, QByteArray("\x00\x00\x01\x00\x00\x00", 6));
}

void LogiqueRobot::ecrireEeprom(int adresse, const QByteArray& octets) {
    for (qsizetype i = 0; i < octets.size(); ++i)
        Eeprom[(adresse + int(i)) & Masque_Adresse] = octets[i];
}

void LogiqueRobot::definirPort(char lettre, int valeur) {
    if (lettre >= 'a' && lettre <= 'c') lettre = char(lettre - 'a' + 'A');
    if (lettre >= 'A' && lettre <= 'C') Ports[size_t(lettre - 'A')] = valeur & 0xFF;
}

int LogiqueRobot::port(char lettre) const {
    if (lettre >= 'A' && lettre <= 'C') return Ports[size_t(lettre - 'A')];
    return 0;
}

void LogiqueRobot::definirFautes(const FautesRobot& f) {
    Fautes = f;
    Generateur.seed(f.graine);
    EchosSupprimes = OkSupprimes = EchosCorrompus = 0;
}

void LogiqueRobot::redemarrer() {
    Adresse = 0;
    Marche = false;
}

// One draw per fault and per answer whatever the probabilities, so that turning one fault on
// does not change which lines another fault hits for the same seed.
bool LogiqueRobot::tirage(double probabilite) {
    const double u = double(Generateur()) / 4294967296.0;
    return u < probabilite;
}

QByteArray LogiqueRobot::ok() {
    if (tirage(Fautes.perteOk)) {
        ++OkSupprimes;
        return {};
    }
    return QByteArrayLiteral("OK") + Fin;
}

void LogiqueRobot::avancer(qint64 microsecondes) {
    Q_UNUSED(microsecondes); // nothing runs on its own yet
}

QByteArray LogiqueRobot::prendreEmissions() {
    return std::exchange(Emissions, QByteArray());
}

qint64 LogiqueRobot::prochaineEcheance() const {
    return Emissions.isEmpty() ? -1 : 0;
}

QByteArray LogiqueRobot::changerCapteur(int octet) {
    octet &= 0xFF;
    if (octet == Capteur) return {};
    Capteur = octet;
    // The byte's digits stand 11 and 12 characters after the "C"; the line end follows them.
    return QByteArrayLiteral("CAPTEUR = $") + octet2(octet) + Fin;
}

// AH, AL and WD are confirmed by an echo that the program checks before it goes on. A lost or
// garbled echo stands for a line that did not reach the robot intact: the robot does nothing,
// so the program's retry finds the EEPROM and the address register as they were.
QByteArray LogiqueRobot::commandeAvecEcho(const QByteArray& ligne) {
    const QByteArray nom = ligne.left(2);
    const int valeur = hexDe(ligne.mid(3)) & 0xFF;
    const bool perdu = tirage(Fautes.perteEcho);
    const bool corrompu = tirage(Fautes.corruptionEcho);
    if (perdu) {
        ++EchosSupprimes;
        return ok();
    }

    int nouvelle = Adresse;
    int ecrite = -1;
    if (nom == "AH")
        nouvelle = ((valeur << 8) | (Adresse & 0xFF)) & Masque_Adresse;
    else if (nom == "AL")
        nouvelle = (Adresse & 0x7F00) | valeur;
    else
        ecrite = Adresse;

    // "AH hh(aaaa)": the program reads the third and fourth characters after "(", the low byte.
    // "WD hh(aaaa)": the program looks for "WD hh(".
    QByteArray echo = nom + ' ' + octet2(valeur) + '(' + adresse4(ecrite >= 0 ? ecrite : nouvelle) + ')';
    if (corrompu) {
        ++EchosCorrompus;
        // Alter one of the digits the program checks, so that the echo is sure to be refused.
        const qsizetype position = (ecrite >= 0 ? 3 : 8) + qsizetype(Generateur() % 2);
        static const char chiffres[] = "0123456789ABCDEF";
        const int rang = int(hexDe(echo.mid(position, 1)));
        echo[position] = chiffres[(rang + 1 + int(Generateur() % 15)) % 16];
        return echo + Fin + ok();
    }

    if (ecrite >= 0) {
        Eeprom[ecrite] = char(valeur);
        avancer();
    } else {
        Adresse = nouvelle;
    }
    return echo + Fin + ok();
}

QByteArray LogiqueRobot::traiterLigne(const QByteArray& ligneRecue) {
    if (Fautes.muet) return {};
    const QByteArray ligne = sansBlancsFinaux(ligneRecue);

    if (ligne.startsWith("ADR H")) {
        Adresse = hexDe(ligne.mid(5)) & Masque_Adresse;
        return ok();
    }
    if (ligne == "READ") {
        // "R 0E" + address + "=" + byte: "0E" at characters 3 and 4, the byte at 10 and 11.
        const int octet = quint8(Eeprom[Adresse]);
        QByteArray reponse = QByteArrayLiteral("R 0E") + adresse4(Adresse) + '=' + octet2(octet) + Fin;
        avancer();
        return reponse + ok();
    }
    if (ligne.startsWith("WRT H")) {
        Eeprom[Adresse] = char(hexDe(ligne.mid(5)) & 0xFF);
        avancer();
        return ok();
    }
    if (ligne.startsWith("AH ") || ligne.startsWith("AL ") || ligne.startsWith("WD "))
        return commandeAvecEcho(ligne);
    if (ligne.startsWith("RD ")) {
        // Reads within the current 256-byte page; the address register is left alone.
        const int valeur = hexDe(ligne.mid(3)) & 0xFF;
        const int lue = (Adresse & 0x7F00) | valeur;
        return QByteArrayLiteral("RD ") + octet2(valeur) + '(' + adresse4(lue) +
               ")=" + octet2(quint8(Eeprom[lue])) + Fin + ok();
    }
    if (ligne == "RU") {
        Marche = true;
        AdresseMarche = Adresse;
        return ok();
    }
    if (ligne == "S") {
        Marche = false;
        return ok();
    }
    if (ligne.startsWith("PRA") || ligne.startsWith("PRB") || ligne.startsWith("PRC")) {
        // "PORT A = hh": the value at characters 10 and 11.
        const char lettre = ligne[2];
        return QByteArrayLiteral("PORT ") + lettre + " = " + octet2(port(lettre)) + Fin + ok();
    }
    // Motor and speed commands, run, fire, IF, D, AU, script lines, an empty line.
    return ok();
}
