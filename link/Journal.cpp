#include "link/Journal.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Texte.h"

#include "link/JournalSysteme.h"

#include <QCoreApplication>
#include <QDateTime>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

// What the journal gathered and has not written yet, in a form a signal handler may write out: a
// fixed block of memory and counters, no allocation, no lock.
struct TamponJournal {
    int fd = -1;
    bool tube = false; // a named pipe, read by another program
    char octets[Journal::Taille_Tampon];
    std::atomic<qsizetype> rempli{0}; // bytes gathered from the start of the block
    std::atomic<qsizetype> ecrit{0};  // of which written out
    // The program is writing the block, or moving what is left of it to its start: a handler
    // writes what it finds without counting it (the program is ending anyway).
    std::atomic<bool> occupe{false};
};

namespace {

static_assert(std::atomic<qsizetype>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Why a journal written to a named pipe stops when its reader holds the pipe but reads no more.
const QString Raison_Lecteur_Lent =
    u"le programme qui lit le tube nommé ne suit plus ce que la session y écrit"_s;

qsizetype ecrireBrut(const TamponJournal& t, const char* p, qsizetype n) {
    return JournalSysteme::ecrire(t.fd, t.tube, p, n);
}

// The journal a signal or the program's exit writes out: the last one opened.
std::atomic<TamponJournal*> Actif{nullptr};

// Writes out what the journal still holds, with nothing but write(): from a signal handler or at
// exit.
void ecrireReste() {
    TamponJournal* t = Actif.load();
    if (!t || t->fd < 0) return;
    const bool compter = !t->occupe.load();
    qsizetype e = t->ecrit.load();
    const qsizetype r = t->rempli.load();
    while (e < r) {
        const qsizetype n = ecrireBrut(*t, t->octets + e, r - e);
        if (n <= 0) break;
        e += n;
    }
    // A handler that lets the program go on (one installed before the journal's, which this one
    // hands the signal to) must not see these lines written twice.
    if (compter) t->ecrit.store(e);
}

} // namespace

Journal::Journal(QObject* parent) : QObject(parent) {
    Ecriture.setSingleShot(true);
    Ecriture.setInterval(Delai_Ecriture_ms);
    connect(&Ecriture, &QTimer::timeout, this, &Journal::vider);
    // Before the windows go, while a failure can still be said in them.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Journal::vider);
}

Journal::~Journal() {
    vider();
    fermer();
}

bool Journal::estOuvert() const {
    return T && T->fd >= 0;
}

bool Journal::ouvrir(const QString& chemin, QString* erreur) {
    fermer();
    const auto echec = [&](const QString& raison) {
        if (erreur)
            *erreur = u"Impossible d'ouvrir le journal « %1 » : %2"_s.arg(NomsDeFichiers::affichable(chemin),
                                                                          raison);
        return false;
    };
    bool tube = false;
    QString raison;
    const int fd = JournalSysteme::ouvrir(chemin, &tube, &raison);
    if (fd < 0) return echec(raison);
    T = std::make_unique<TamponJournal>();
    T->fd = fd;
    T->tube = tube;
    Chemin = chemin;
    Octets_Ecrits = 0;
    Erreur.clear();
    TamponJournal* personne = nullptr;
    if (Actif.compare_exchange_strong(personne, T.get())) {
        JournalSysteme::installerFin(ecrireReste);
        static const bool sortie = std::atexit(ecrireReste) == 0;
        Q_UNUSED(sortie);
    }
    note(u"début de session"_s);
    return true;
}

void Journal::fermer() {
    Ecriture.stop();
    if (!T) return;
    TamponJournal* moi = T.get();
    if (Actif.compare_exchange_strong(moi, nullptr)) JournalSysteme::retirerFin();
    if (T->fd >= 0) JournalSysteme::fermer(T->fd);
    T.reset();
}

void Journal::ecrire(const char* sens, const QString& texte) {
    if (!estOuvert()) return;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    if (ms / 1000 != Seconde) {
        Seconde = ms / 1000;
        Debut_Seconde =
            QDateTime::fromMSecsSinceEpoch(Seconde * 1000).toString(u"yyyy-MM-dd hh:mm:ss"_s).toLatin1();
    }
    const int milli = int(ms % 1000);
    QByteArray ligne;
    ligne.reserve(Debut_Seconde.size() + 9 + texte.size() + texte.size() / 8);
    ligne += Debut_Seconde;
    ligne += '.';
    ligne += char('0' + milli / 100);
    ligne += char('0' + milli / 10 % 10);
    ligne += char('0' + milli % 10);
    ligne += ' ';
    ligne += sens;
    ligne += ' ';
    ligne += Texte::visible(texte).toUtf8();
    ligne += '\n';
    ajouter(ligne.constData(), ligne.size());
}

void Journal::ajouter(const char* p, qsizetype n) {
    TamponJournal& t = *T;
    if (t.rempli.load() + n > Taille_Tampon) {
        if (!vider()) return;
        // What a pipe's reader has not taken yet goes to the start of the block.
        const qsizetype e = t.ecrit.load(), r = t.rempli.load();
        if (e > 0) {
            t.occupe.store(true);
            std::memmove(t.octets, t.octets + e, size_t(r - e));
            t.rempli.store(r - e);
            t.ecrit.store(0);
            t.occupe.store(false);
        }
    }
    if (t.rempli.load() + n > Taille_Tampon) {
        if (t.rempli.load() > 0) {
            echouer(Raison_Lecteur_Lent);
            return;
        }
        // A line longer than the block goes out at once.
        for (qsizetype fait = 0; fait < n;) {
            const qsizetype k = ecrireBrut(t, p + fait, n - fait);
            if (k < 0) {
                echouer(JournalSysteme::raisonEcriture(errno));
                return;
            }
            if (k == 0) {
                echouer(Raison_Lecteur_Lent);
                return;
            }
            fait += k;
            Octets_Ecrits += k;
        }
        return;
    }
    std::memcpy(t.octets + t.rempli.load(), p, size_t(n));
    t.rempli.store(t.rempli.load() + n);
    if (!Ecriture.isActive()) Ecriture.start();
}

bool Journal::vider() {
    if (!estOuvert()) return false;
    TamponJournal& t = *T;
    t.occupe.store(true);
    for (;;) {
        const qsizetype e = t.ecrit.load(), r = t.rempli.load();
        if (e >= r) break;
        const qsizetype n = ecrireBrut(t, t.octets + e, r - e);
        if (n < 0) {
            const int numero = errno;
            t.occupe.store(false);
            echouer(JournalSysteme::raisonEcriture(numero));
            return false;
        }
        // A pipe whose reader has not made room: the rest waits for the next turn.
        if (n == 0) break;
        t.ecrit.store(e + n);
        Octets_Ecrits += n;
    }
    if (t.ecrit.load() == t.rempli.load()) {
        t.rempli.store(0);
        t.ecrit.store(0);
    }
    t.occupe.store(false);
    if (t.rempli.load() > 0 && !Ecriture.isActive()) Ecriture.start();
    return true;
}

void Journal::echouer(const QString& raison) {
    Erreur = u"Le journal « %1 » ne peut plus être écrit : %2. Il a reçu %3 de cette session ; la "
             u"session continue sans journal."_s.arg(NomsDeFichiers::affichable(Chemin), raison,
                                                     Texte::nombre(Octets_Ecrits, u"octet"_s, u"octets"_s));
    fermer();
    Texte::ecrireLigne(stderr, Erreur);
    std::fflush(stderr);
    emit echec(Erreur);
}
