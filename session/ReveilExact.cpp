#include "session/ReveilExact.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

ReveilExact::ReveilExact(QObject* parent) : QObject(parent) {
#ifdef Q_OS_LINUX
    Descripteur = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (Descripteur < 0) return; // the waits keep Qt's own precision
    Notificateur = new QSocketNotifier(Descripteur, QSocketNotifier::Read, this);
    connect(Notificateur, &QSocketNotifier::activated, this, &ReveilExact::reveille);
#endif
}

ReveilExact::~ReveilExact() {
    delete Notificateur;
#ifdef Q_OS_LINUX
    if (Descripteur >= 0) ::close(Descripteur);
#endif
}

void ReveilExact::demarrer(QTimer& minuterie, int ms) {
    minuterie.setInterval(ms);
    minuterie.start();
    armer(ms);
}

void ReveilExact::armer(int ms) {
#ifdef Q_OS_LINUX
    if (Descripteur < 0) return;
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
    ::timerfd_settime(Descripteur, TFD_TIMER_ABSTIME, &moment, nullptr);
#else
    Q_UNUSED(ms);
#endif
}

std::optional<std::chrono::nanoseconds> ReveilExact::reste() const {
#ifdef Q_OS_LINUX
    if (Descripteur < 0) return std::nullopt;
    itimerspec moment{};
    if (::timerfd_gettime(Descripteur, &moment) != 0) return std::nullopt;
    return std::chrono::seconds(moment.it_value.tv_sec) + std::chrono::nanoseconds(moment.it_value.tv_nsec);
#else
    return std::nullopt;
#endif
}

void ReveilExact::reveille() {
#ifdef Q_OS_LINUX
    // Read, or the descriptor stays ready and the loop never sleeps again. Waking is all it is
    // for: the timer itself ends the wait.
    quint64 expirations = 0;
    while (::read(Descripteur, &expirations, sizeof expirations) < 0 && errno == EINTR) {
    }
#endif
}
