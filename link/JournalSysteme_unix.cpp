#include "link/JournalSysteme.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace JournalSysteme {

int ouvrir(const QString& chemin, bool* tube, QString* raison) {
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
            *raison =
                u"c'est un tube nommé (FIFO) que personne ne lit ; lancez d'abord le programme qui le lit"_s;
        else
            *raison = Raisons::systeme(numero);
        return -1;
    }
    struct stat st {};
    *tube = ::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
    return fd;
}

namespace {

// Drops the SIGPIPE a write raised while it was held back. Setting a pending signal's action to
// "ignore" discards it; sigaction() and sigpending() may be called from a signal handler, which
// writes the journal's tail through here too (sigtimedwait() may not).
void oublierSigpipe() {
    sigset_t enAttente;
    if (::sigpending(&enAttente) != 0 || !sigismember(&enAttente, SIGPIPE)) return;
    struct sigaction ignorer {};
    struct sigaction avant {};
    ignorer.sa_handler = SIG_IGN;
    sigemptyset(&ignorer.sa_mask);
    if (::sigaction(SIGPIPE, &ignorer, &avant) == 0) ::sigaction(SIGPIPE, &avant, nullptr);
}

} // namespace

qsizetype ecrire(int fd, bool tube, const char* p, qsizetype n) {
    // A pipe whose reader went away answers a write with SIGPIPE, which ends the program: held
    // back while the journal writes, and dropped, the write only fails (EPIPE).
    sigset_t tuyau, avant;
    if (tube) {
        sigemptyset(&tuyau);
        sigaddset(&tuyau, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &tuyau, &avant);
    }
    qsizetype fait;
    for (;;) {
        const ssize_t r = ::write(fd, p, size_t(n));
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
    if (tube) {
        const int numero = errno;
        if (fait < 0 && numero == EPIPE && !sigismember(&avant, SIGPIPE)) oublierSigpipe();
        pthread_sigmask(SIG_SETMASK, &avant, nullptr);
        errno = numero;
    }
    return fait;
}

void fermer(int fd) {
    ::close(fd);
}

QString raisonEcriture(int numero) {
    return numero == EPIPE ? u"le programme qui lisait le tube nommé l'a fermé"_s : Raisons::systeme(numero);
}

namespace {

// The signals that end the program, and the faults.
constexpr int Signaux_Fin[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT};
constexpr int Signaux_Faute[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction Anciennes[NSIG];
volatile sig_atomic_t Installe[NSIG];
void (*volatile Reste)() = nullptr;

bool estFaute(int numero) {
    return std::find(std::begin(Signaux_Faute), std::end(Signaux_Faute), numero) != std::end(Signaux_Faute);
}

extern "C" void journalSurSignal(int numero, siginfo_t* info, void*) {
    const int e = errno;
    if (void (*reste)() = Reste) reste();
    ::sigaction(numero, &Anciennes[numero], nullptr);
    Installe[numero] = 0;
    // A fault comes back as soon as its instruction runs again; a signal sent (kill, raise,
    // abort) is sent again.
    if (!estFaute(numero) || !info || info->si_code <= 0) ::raise(numero);
    errno = e;
}

template <class F> void pourChaqueSignal(F f) {
    for (int s : Signaux_Fin)
        f(s);
    for (int s : Signaux_Faute)
        f(s);
}

} // namespace

void installerFin(void (*ecrireReste)()) {
    Reste = ecrireReste;
    pourChaqueSignal([](int numero) {
        struct sigaction ancienne {};
        if (Installe[numero] || ::sigaction(numero, nullptr, &ancienne) != 0) return;
        // A signal the program was told to ignore (nohup) stays ignored.
        if (!(ancienne.sa_flags & SA_SIGINFO) && ancienne.sa_handler == SIG_IGN) return;
        struct sigaction sa {};
        sa.sa_sigaction = journalSurSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART | SA_SIGINFO;
        if (::sigaction(numero, &sa, &Anciennes[numero]) == 0) Installe[numero] = 1;
    });
}

void retirerFin() {
    pourChaqueSignal([](int numero) {
        if (!Installe[numero]) return;
        struct sigaction actuelle {};
        // A handler set after the journal's stays; it hands nothing on to the journal.
        if (::sigaction(numero, nullptr, &actuelle) == 0 && (actuelle.sa_flags & SA_SIGINFO) &&
            actuelle.sa_sigaction == journalSurSignal)
            ::sigaction(numero, &Anciennes[numero], nullptr);
        Installe[numero] = 0;
    });
    Reste = nullptr;
}

} // namespace JournalSysteme
