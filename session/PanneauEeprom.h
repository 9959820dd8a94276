// The robot's EEPROM, reached through its address register: set it in two halves, step it by
// one, write a byte at it, read, start the program there. The Instant Commander's "EEPROM
// (24C256)" frame and the loader both work through these operations, each under the
// exclusivity of the sequence that calls it.
#pragma once

#include <QObject>
#include <QString>

class Session;
class Exclusivite;

class PanneauEeprom : public QObject {
    Q_OBJECT
public:
    explicit PanneauEeprom(Session& session);

    // How an operation waits for the robot. Cadencee: the fixed waits the panel has always kept
    // (GetAck's polls, 100 ms before a write's acknowledgement, 50 ms after a failed attempt).
    // Rapide: each attempt ends as soon as the robot's answer is in, or after a time-out drawn
    // from the line's speed; the attempts and the checks are the same.
    enum class Allure { Cadencee, Rapide };

    // AdrH and AdrL: "AH hh" / "AL hh", hh from the first (AdrH) or last (AdrL) two characters
    // of the address field as given, up to three attempts. True when the robot confirmed: "OK",
    // and the third and fourth characters after the first "(" equal those of the field.
    bool AdrH(const QString& champ, Exclusivite& e, Allure allure = Allure::Cadencee);
    bool AdrL(const QString& champ, Exclusivite& e, Allure allure = Allure::Cadencee);
    // "WD hh", hh from the last two characters of the data field, up to five attempts. True when
    // the robot echoed the line followed by "(". Given the address the byte belongs at, an echo
    // that names another one ("WD hh(aaaa)") fails the write at once, Ecrit_Ailleurs saying
    // where the robot put it; an echo that names none confirms the byte.
    bool Write(const QString& donnee, Exclusivite& e, Allure allure = Allure::Cadencee,
               const QString& adresse = QString());
    // "+" and "-": the field becomes the next (previous) address in four capital digits,
    // wrapping within 0000-FFFF, and the robot is sent the new low byte, and first the new high
    // byte when it changed. True when every half sent was confirmed.
    bool Plus(QString& champ, Exclusivite& e, Allure allure = Allure::Cadencee);
    bool Moins(QString& champ, Exclusivite& e);
    // The frame's two address buttons: the field set to the address, AdrH, 50 ms, AdrL.
    bool AllerA(const QString& adresse, Exclusivite& e);
    // "RD hh" and "RU": one line, nothing waited for. False when the line did not go out.
    bool Read(const QString& champ, const Exclusivite* e = nullptr);
    bool runProg(const Exclusivite* e = nullptr);

    // Address bytes given up after their last attempt, since the panel was made.
    int Adresses_Refusees = 0;
    // Nothing at all came back from the robot during every attempt of the last operation.
    bool Reponse_Vide = false;
    // The last Write's echo named this address instead of the one given (four capital digits);
    // empty otherwise. Its echo, as received, in Echo_Ailleurs.
    QString Ecrit_Ailleurs;
    QString Echo_Ailleurs;
    // The first line of the last operation that the robot did not confirm after all its attempts
    // ("AH 01"), empty when every line it sent was confirmed.
    QString Etape_Refusee;

    // A field's characters as the byte the robot is sent: "1f" -> "1F", "XX" or "" -> "00".
    static QString texteOctet(const QString& caracteres);
    // Where the robot says its pointer stands in an answer ("AH hh(aaaa)", "WD hh(aaaa)"): the
    // four hexadecimal digits in capitals, empty when the answer shows none there.
    static QString adresseEchoee(const QString& reception);
    // Whether two addresses name the same EEPROM byte: a 24C256 has fifteen address bits, and a
    // robot may answer 8113 for 0113.
    static bool memeAdresse(const QString& a, const QString& b);
    static constexpr quint64 Masque_Adresse = 0x7FFF;

    static constexpr int Essais_Adresse = 3;
    static constexpr int Essais_Ecriture = 5;
    static constexpr int Pause_Echec_ms = 50;     // after an attempt the robot did not confirm
    static constexpr int Pause_Ecriture_ms = 100; // the robot needs this long to store a byte and echo it

    // The fast pace's time-outs. The line sent ("AL hh", "WD hh" and CR) and the longest answer
    // looked for: "AL hh(aaaa)" CR LF "OK" CR LF is 17 characters, and a robot may say more.
    static constexpr int Caracteres_Ligne = 6;
    static constexpr int Caracteres_Reponse = 32;
    static constexpr int Caracteres_Ok = 4; // the "OK" CR LF that follows an echo
    // A 24C256 stores a byte in 5 ms at most; the robot's firmware may take its time around it.
    static constexpr int Marge_Ecriture_ms = 50;
    // How long the fast pace waits for the answer to an address byte, to a write, and for the
    // "OK" that follows a write's echo, on the session's line.
    int delaiAdresse() const;
    int delaiEcriture() const;
    int delaiOk() const;

signals:
    // The address field now reads this (after "+", "-" and the address buttons).
    void champAdresse(const QString& texte);

private:
    bool octetAdresse(const QString& commande, const QString& champ, bool haut, Exclusivite& e,
                      Allure allure);
    bool pas(QString& champ, int sens, Exclusivite& e, Allure allure);

    Session& S;
};
