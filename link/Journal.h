// The session journal: every text sent and every chunk received, with its time and direction.
// Lines are gathered in memory and written out at least every Delai_Ecriture_ms, when the
// journal goes and when a signal ends the program (on systems that have them), so a robot
// sending fast costs no write for every chunk and the tail is never lost. A journal that can no
// longer be written is said once, with why and how much was written, and stops; the session goes
// on without it.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

struct TamponJournal;

class Journal : public QObject {
    Q_OBJECT
public:
    explicit Journal(QObject* parent = nullptr);
    ~Journal() override;

    // A file, or a named pipe some program reads (never waited on: one nobody reads is refused).
    bool ouvrir(const QString& chemin, QString* erreur);
    void envoye(const QString& texte) { ecrire(">>", texte); }
    void recu(const QString& texte) { ecrire("<<", texte); }
    void note(const QString& texte) { ecrire("--", texte); }
    bool estOuvert() const;

    // Writes out what was gathered. False once the journal failed (it is then closed).
    bool vider();
    // Bytes this journal wrote to its file.
    qint64 octetsEcrits() const { return Octets_Ecrits; }
    // Why the journal stopped, the message it gave; empty while it works.
    const QString& erreur() const { return Erreur; }

    static constexpr int Delai_Ecriture_ms = 500;
    static constexpr qsizetype Taille_Tampon = 64 * 1024;

signals:
    // The journal could not be written and stopped: the message names it, says why and how many
    // bytes it holds from this session. Said once; also written on standard error.
    void echec(const QString& message);

private:
    void ecrire(const char* sens, const QString& texte);
    void ajouter(const char* octets, qsizetype n);
    void echouer(const QString& raison);
    void fermer();

    std::unique_ptr<TamponJournal> T;
    QString Chemin;
    QTimer Ecriture;
    qint64 Octets_Ecrits = 0;
    QString Erreur;
    // The time of day of the second being written, made once a second.
    qint64 Seconde = -1;
    QByteArray Debut_Seconde;
};
