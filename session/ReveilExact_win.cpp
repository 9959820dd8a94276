// The Windows half: a high-resolution waitable timer (Windows 10 1803 and later), or a plain one,
// watched by the loop through QWinEventNotifier; when it expires it ends the wait itself.
#include "session/ReveilExact.h"

#include <QMetaObject>
#include <QPointer>
#include <QWinEventNotifier>

#include <windows.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// The Qt timer runs this much longer than the wait: it ends the wait only if the waitable timer
// never does, and a multimedia timer that ends a tick early then still ends it late.
constexpr int Secours_ms = 2;

} // namespace

struct ReveilExact::Systeme {
    HANDLE Minuteur = nullptr;
    QWinEventNotifier* Notificateur = nullptr;
    QPointer<QTimer> Minuterie; // the timer of the wait armed now
    bool Arme = false;
    std::chrono::steady_clock::time_point Echeance;
};

ReveilExact::ReveilExact(QObject* parent) : QObject(parent), Le_Systeme(std::make_unique<Systeme>()) {
    Systeme& s = *Le_Systeme;
    s.Minuteur =
        ::CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    // Older versions refuse the flag: a plain timer keeps the system tick's precision, which Qt's
    // millisecond timers raise to a millisecond while they run.
    if (!s.Minuteur) s.Minuteur = ::CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    if (!s.Minuteur) return; // the waits keep Qt's own precision
    s.Notificateur = new QWinEventNotifier(s.Minuteur, this);
    connect(s.Notificateur, &QWinEventNotifier::activated, this, &ReveilExact::reveille);
}

ReveilExact::~ReveilExact() {
    delete Le_Systeme->Notificateur;
    if (Le_Systeme->Minuteur) {
        ::CancelWaitableTimer(Le_Systeme->Minuteur);
        ::CloseHandle(Le_Systeme->Minuteur);
    }
}

bool ReveilExact::exact() const {
    return Le_Systeme->Minuteur != nullptr;
}

void ReveilExact::demarrer(QTimer& minuterie, int ms) {
    Le_Systeme->Minuterie = &minuterie;
    minuterie.setInterval(exact() ? ms + Secours_ms : ms);
    minuterie.start();
    armer(ms);
}

void ReveilExact::armer(int ms) {
    Systeme& s = *Le_Systeme;
    if (!s.Minuteur) return;
    // A relative time, in 100 ns units: the timer never expires before it.
    LARGE_INTEGER echeance;
    echeance.QuadPart = -LONGLONG(ms) * 10'000;
    s.Echeance = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    s.Arme = ::SetWaitableTimer(s.Minuteur, &echeance, 0, nullptr, nullptr, FALSE) != 0;
}

std::optional<std::chrono::nanoseconds> ReveilExact::resteArme() const {
    // Windows cannot say how long a waitable timer has left: the moment it was armed for is
    // kept here.
    const Systeme& s = *Le_Systeme;
    if (!s.Arme) return {};
    const auto reste = s.Echeance - std::chrono::steady_clock::now();
    if (reste <= std::chrono::nanoseconds::zero()) return {};
    return std::chrono::duration_cast<std::chrono::nanoseconds>(reste);
}

void ReveilExact::reveille() {
    Systeme& s = *Le_Systeme;
    s.Arme = false;
    // The timer of the wait ends now, as if its own time had come: stopped, its timeout
    // emitted for the handler that ends the wait.
    if (QTimer* t = s.Minuterie; t && t->isActive()) {
        t->stop();
        QMetaObject::invokeMethod(t, "timeout");
    }
}
