// The loader: writes the code window into the robot's EEPROM, starts and stops the program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class frm_Analyse_Bas_Niveau;
class frm_ICMD;

// How a load ended. The panel's operations give up silently after their last attempt; the
// loader counts what they gave up so that a load that failed never looks like one that worked.
struct BilanChargement {
    bool refuse = false;          // not started (no compiled code, bad start address, busy)
    bool annule = false;          // the user cancelled it between two bytes
    bool interrompu = false;      // the Instant Commander was closed, or the program ended
    bool liaisonPerdue = false;   // the link was lost meanwhile: the load stopped there
    int total = 0;                // bytes in the code window
    int ecrits = 0;               // bytes for which Write and + were run
    QStringList sansEcho;         // addresses (as the address box showed them) of bytes never echoed
    QStringList adressesRefusees; // addresses whose AdrH or AdrL was never confirmed
    // The step past the last byte was never confirmed: every byte is in place, only where the
    // robot's pointer ends is not known.
    QString adresseFinaleNonConfirmee;
    QString message; // what the user is told at the end, in French

    bool reussi() const {
        return !refuse && !annule && !interrompu && !liaisonPerdue && ecrits == total && sansEcho.isEmpty() &&
               adressesRefusees.isEmpty();
    }
};

class Chargeur : public QObject {
    Q_OBJECT
public:
    static constexpr int Taille_Eeprom = 0x8000; // 24C256: 32 KiB
    explicit Chargeur(frm_Analyse_Bas_Niveau* fenetre);
    ~Chargeur() override;

    // The buttons of the main window's send area.
    void Command3_Click();  // "Load", or "Annuler" while a load runs
    void Command13_Click(); // "RUN_IN"
    void Command12_Click(); // "END"
    void Text7_Change();

    // The load itself; montrer = false keeps the Instant Commander hidden (command line).
    BilanChargement Charger(bool montrer = true);
    // Asks a running load to stop before its next byte.
    void Annuler();
    bool chargementEnCours() const { return Sequence == EnCours::Chargement; }

    // The data box texts a code window gives, in the order the load writes them: the text is
    // walked two characters at a time, CR LF skipped, the blank after a pair skipped.
    static QStringList octetsDuCode(const QString& code);
    // The code window's text before any compile.
    static QString texteInitialCode();
    // Whether the robot's answer to an address command shows its pointer at the address box:
    // "(aaaa)" holds the robot's new address; without a readable one, accepte (the operation's
    // own verdict) decides.
    static bool pointeurConfirme(const QString& reception, const QString& boite, bool accepte);
    // A start address the loader accepts: exactly four hexadecimal digits.
    static bool adresseDepartValide(const QString& texte);

    // The four-digit start address as the loader hands it to the address box (capitals: the
    // robot echoes capitals, and the panel compares its echo with the box exactly).
    static QString adresseDepart(const QString& texte) { return texte.toUpper(); }

    static constexpr int Pause_Etape_ms = 100; // between two operations of the panel
    static constexpr int Lignes_Arret = 10;    // "S" lines that END sends
    static constexpr int Adresses_Citees = 5;  // failing addresses named in a message

signals:
    // After each byte: how many are done out of how many, and the address box now.
    void progression(int ecrits, int total, const QString& adresse);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    enum class EnCours { Rien, Chargement, Lancement, Arret };
    bool refuserSiOccupe(const QString& quoi);
    bool verifierAdresseDepart(const QString& quoi);
    void montrerProgression(frm_ICMD* icmd, int ecrits, int total);
    void finir(BilanChargement& bilan, frm_ICMD* icmd);

    frm_Analyse_Bas_Niveau* F;
    EnCours Sequence = EnCours::Rien;
    bool Annulation_Demandee = false;
    QString Titre_ICMD;       // the Instant Commander's caption before the load showed progress
    QString Legende_Command3; // "Load"
};
