#include "link/Journal.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"
#include "texte/Texte.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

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

// One write of at most n bytes: how many went, 0 when a pipe's reader has not made room yet, -1
// (errno set) on a failure.
qsizetype ecrireBrut(const TamponJournal& t, const char* p, qsizetype n) {
#ifndef Q_OS_WIN
    // A pipe whose reader went away answers a write with SIGPIPE, which ends the program: held
    // back while the journal writes, and taken back, the write only fails (EPIPE).
    sigset_t tube, avant;
    if (t.tube) {
        sigemptyset(&tube);
        sigaddset(&tube, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &tube, &avant);
    }
#endif
    qsizetype fait;
    for (;;) {
#ifdef Q_OS_WIN
        const int r = ::_write(t.fd, p, unsigned(std::min<qsizetype>(n, INT_MAX)));
#else
        const ssize_t r = ::write(t.fd, p, size_t(n));
#endif
        if (r >= 0)
            fait = qsizetype(r);
        else if (errno == EINTR)
            continue;
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            fait = 0;
        else
            fait = -1;
        break;
    }
#ifndef Q_OS_WIN
    if (t.tube) {
        const int numero = errno;
        if (fait < 0 && numero == EPIPE && !sigismember(&avant, SIGPIPE)) {
            const struct timespec rien {};
            sigtimedwait(&tube, nullptr, &rien);
        }
        pthread_sigmask(SIG_SETMASK, &avant, nullptr);
        errno = numero;
    }
#endif
    return fait;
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

#ifndef Q_OS_WIN
// The signals that end the program, and the faults: the journal's tail is written before the
// signal goes on to what would have handled it without the journal.
constexpr int Signaux_Fin[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr int Signaux_Faute[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction Anciennes[NSIG];
volatile sig_atomic_t Installe[NSIG];

bool estFaute(int numero) {
    return std::find(std::begin(Signaux_Faute), std::end(Signaux_Faute), numero) != std::end(Signaux_Faute);
}

extern "C" void journalSurSignal(int numero, siginfo_t* info, void*) {
    const int e = errno;
    ecrireReste();
    ::sigaction(numero, &Anciennes[numero], nullptr);
    Installe[numero] = 0;
    // A fault comes back as soon as its instruction runs again; a signal sent (kill, raise,
    // abort) is sent again.
    if (!estFaute(numero) || !info || info->si_code <= 0) ::raise(numero);
    errno = e;
}

void installerSignaux() {
    auto installer = [](int numero) {
        struct sigaction ancienne {};
        if (Installe[numero] || ::sigaction(numero, nullptr, &ancienne) != 0) return;
        // A signal the program was told to ignore (nohup) stays ignored.
        if (!(ancienne.sa_flags & SA_SIGINFO) && ancienne.sa_handler == SIG_IGN) return;
        struct sigaction sa {};
        sa.sa_sigaction = journalSurSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART | SA_SIGINFO;
        if (::sigaction(numero, &sa, &Anciennes[numero]) == 0) Installe[numero] = 1;
    };
    for (int s : Signaux_Fin)
        installer(s);
    for (int s : Signaux_Faute)
        installer(s);
}

void retirerSignaux() {
    auto retirer = [](int numero) {
        if (!Installe[numero]) return;
        struct sigaction actuelle {};
        // A handler set after the journal's is left in place; it hands nothing to the journal.
        if (::sigaction(numero, nullptr, &actuelle) == 0 && (actuelle.sa_flags & SA_SIGINFO) &&
            actuelle.sa_sigaction == journalSurSignal)
            ::sigaction(numero, &Anciennes[numero], nullptr);
        Installe[numero] = 0;
    };
    for (int s : Signaux_Fin)
        retirer(s);
    for (int s : Signaux_Faute)
        retirer(s);
}
#else
void installerSignaux() {}
void retirerSignaux() {}
#endif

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
#ifdef Q_OS_WIN
    const int fd =
        ::_wopen(reinterpret_cast<const wchar_t*>(chemin.utf16()),
                 _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return echec(Raisons::systeme(errno));
#else
    // By the exact bytes of the name, which Qt cannot reach when they are not UTF-8. Without
    // blocking, ever: a named pipe nobody reads is refused instead of hanging the start, and a
    // reader that stops reading makes the journal stop, not the program.
    const QByteArray nom = NomsDeFichiers::encoder(chemin);
    const int fd =
        ::open(nom.constData(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int numero = errno;
        struct stat st {};
        if (numero == ENXIO && ::stat(nom.constData(), &st) == 0 && S_ISFIFO(st.st_mode))
            return echec(u"c'est un tube nommé (FIFO) que personne ne lit ; lancez d'abord le programme "
                         u"qui le lit"_s);
        return echec(Raisons::systeme(numero));
    }
    struct stat st {};
    const bool tube = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
#endif
    T = std::make_unique<TamponJournal>();
    T->fd = fd;
#ifndef Q_OS_WIN
    T->tube = tube;
#endif
    Chemin = chemin;
    Octets_Ecrits = 0;
    Erreur.clear();
    TamponJournal* personne = nullptr;
    if (Actif.compare_exchange_strong(personne, T.get())) {
        installerSignaux();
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
    if (Actif.compare_exchange_strong(moi, nullptr)) retirerSignaux();
    if (T->fd >= 0) {
#ifdef Q_OS_WIN
        ::_close(T->fd);
#else
        ::close(T->fd);
#endif
    }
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
            echouer(u"le programme qui lit le tube nommé ne suit plus ce que la session y écrit"_s);
            return;
        }
        // A line longer than the block goes out at once.
        for (qsizetype fait = 0; fait < n;) {
            const qsizetype k = ecrireBrut(t, p + fait, n - fait);
            if (k < 0) {
                echouer(errno == EPIPE ? u"le programme qui lisait le tube nommé l'a fermé"_s
                                       : Raisons::systeme(errno));
                return;
            }
            if (k == 0) {
                echouer(u"le programme qui lit le tube nommé ne suit plus ce que la session y écrit"_s);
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
            echouer(numero == EPIPE ? u"le programme qui lisait le tube nommé l'a fermé"_s
                                    : Raisons::systeme(numero));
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
