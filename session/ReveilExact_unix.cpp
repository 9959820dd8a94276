// The Unix half: a timerfd on the monotonic clock Qt counts its timers on, watched by the loop.
#include "session/ReveilExact.h"

#include <QSocketNotifier>

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

struct ReveilExact::Systeme {
    int Descripteur = -1;
    QSocketNotifier* Notificateur = nullptr;
};

ReveilExact::ReveilExact(QObject* parent) : QObject(parent), Le_Systeme(std::make_unique<Systeme>()) {
    Systeme& s = *Le_Systeme;
    s.Descripteur = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (s.Descripteur < 0) return; // the waits keep Qt's own precision
    s.Notificateur = new QSocketNotifier(s.Descripteur, QSocketNotifier::Read, this);
    connect(s.Notificateur, &QSocketNotifier::activated, this, &ReveilExact::reveille);
}

ReveilExact::~ReveilExact() {
    delete Le_Systeme->Notificateur;
    if (Le_Systeme->Descripteur >= 0) ::close(Le_Systeme->Descripteur);
}

bool ReveilExact::exact() const {
    return Le_Systeme->Descripteur >= 0;
}

void ReveilExact::demarrer(QTimer& minuterie, int ms) {
    minuterie.setInterval(ms);
    minuterie.start();
    armer(ms);
}

void ReveilExact::armer(int ms) {
    const int fd = Le_Systeme->Descripteur;
    if (fd < 0) return;
    // Qt counts its timers on the same monotonic clock, from the moment they were started.
    timespec maintenant{};
    ::clock_gettime(CLOCK_MONOTONIC, &maintenant);
    itimerspec moment{};
    moment.it_value.tv_sec = maintenant.tv_sec + ms / 1000;
    moment.it_value.tv_nsec = maintenant.tv_nsec + long(ms % 1000) * 1'000'000L;
    if (moment.it_value.tv_nsec >= 1'000'000'000L) {
        moment.it_value.tv_nsec -= 1'000'000'000L;
        ++moment.it_value.tv_sec;
    }
    ::timerfd_settime(fd, TFD_TIMER_ABSTIME, &moment, nullptr);
}

std::optional<std::chrono::nanoseconds> ReveilExact::resteArme() const {
    itimerspec reste{};
    if (Le_Systeme->Descripteur < 0 || ::timerfd_gettime(Le_Systeme->Descripteur, &reste) != 0) return {};
    // The kernel gives zero for a timer that is not armed (or has expired).
    if (reste.it_value.tv_sec == 0 && reste.it_value.tv_nsec == 0) return {};
    return std::chrono::seconds(reste.it_value.tv_sec) + std::chrono::nanoseconds(reste.it_value.tv_nsec);
}

void ReveilExact::reveille() {
    // Read, or the descriptor stays ready and the loop never sleeps again. Waking is all it is
    // for: the timer itself ends the wait.
    quint64 expirations = 0;
    while (::read(Le_Systeme->Descripteur, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
}
