// The robot's two option bytes and two start pointers, the first six bytes of its EEPROM: read
// with "ADR H0000" and six "READ", written back with "ADR H0000" and six "WRT H".
#pragma once

#include <QObject>
#include <QString>

class Session;
class Exclusivite;

class OptionsRobot : public QObject {
    Q_OBJECT
public:
    explicit OptionsRobot(Session& session);

    // Reads the six bytes, announcing each as its answer comes (octetLu, pointeurLu). False at
    // the first line the robot did not confirm, or when the sequence was stopped; *echec then
    // says which line, in French.
    bool lire(Exclusivite& e, QString* echec = nullptr);
    // Writes the six bytes; the pointers are read as hexadecimal numbers and written as four
    // digits, the last four where the value has more. False at the first unconfirmed line: the
    // bytes confirmed before it stay written and *echec names the one that was not.
    bool ecrire(int octet1, int octet2, const QString& ptrProg, const QString& ptrData, Exclusivite& e,
                QString* echec = nullptr);

    // The robot answers a read with "R 0E" + address + "=" + byte: the marker at characters 3
    // and 4, the byte at characters 10 and 11.
    static constexpr int Position_Marque = 2;
    static constexpr int Position_Octet = 9;
    static QString marqueDe(const QString& reponse) { return reponse.mid(Position_Marque, 2); }
    static QString octetDe(const QString& reponse) { return reponse.mid(Position_Octet, 2); }
    static bool reponseValide(const QString& reponse) { return marqueDe(reponse) == QLatin1String("0E"); }

signals:
    // Option byte rang (0 or 1) read with a valid marker.
    void octetLu(int rang, int valeur);
    // Pointer rang (0 program, 1 data): the characters taken from its two answers, side by side.
    void pointeurLu(int rang, const QString& texte);

private:
    bool confirme(const QString& ligne, Exclusivite& e, QString* echec);
    Session& S;
};
