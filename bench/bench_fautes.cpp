// The figures of the fault scenarios, in real time: how long the window stalls while a MiB of
// random bytes comes in, and how much of a core the main thread uses idle, before and after the
// robot's end of the line hangs up.
#include "Fenetres.h"
#include "app/tests/Banc.h"
#include "link/Liaison.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <functional>
#include <sys/resource.h>

namespace {

// User plus system time of the calling thread alone, in microseconds, so work done on other
// threads is not counted: 1 s 200 µs of user time and 300 µs of system time give 1000500.
qint64 cpuFil() {
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

// The program's own loop: sleeps in the dispatcher, woken by the receive tick every millisecond.
void tourner(const std::function<bool()>& fini, int ms) {
    QDeadlineTimer fin(ms);
    // Both conditions are tested only between waits, so a run may overshoot its deadline by the
    // time one batch of events takes.
    while (!fini() && !fin.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// CPU microseconds over elapsed microseconds: 20000 of CPU in a 1000 ms run gives 0.02.
double partDUnCoeur(int ms) {
    const qint64 c = cpuFil();
    QElapsedTimer h;
    h.start();
    tourner([] { return false; }, ms);
    return double(cpuFil() - c) / double(h.nsecsElapsed() / 1000);
}

void BM_FlotAleatoire(benchmark::State& state) {
    const qint64 total = state.range(0);
    Banc b;
    if (!b.demarrer()) {
        state.SkipWithError(qPrintable(b.erreur));
        return;
    }
    frm_Analyse_Bas_Niveau* F = b.F();
    // The fixed seed repeats the same bytes on every run; declared outside the loop, it gives each
    // iteration different ones.
    QRandomGenerator hasard(7);
    qint64 plusLong = 0;
    for (auto _ : state) {
        // The count of bytes read carries over between iterations, so arrivals are measured from
        // this start.
        const qint64 debut = F->MSComm1->octetsLus();
        for (qint64 n = 0; n < total; n += 16384) {
            QByteArray o(16384, Qt::Uninitialized);
            // 4096 words of 4 bytes fill the 16384-byte block exactly.
            hasard.fillRange(reinterpret_cast<quint32*>(o.data()), 4096);
            // Changing one letter keeps the block's length, which the arrival count relies on.
            o.replace("RESET", "RESEt");
            b.robot.envoyer(o);
        }
        QElapsedTimer montre;
        montre.start();
        qint64 dernier = 0;
        QTimer sonde;
        sonde.setInterval(1);
        sonde.setTimerType(Qt::PreciseTimer);
        QObject::connect(&sonde, &QTimer::timeout, [&] {
            const qint64 t = montre.nsecsElapsed();
            // The maximum spans all iterations, and the timer's own 1 ms interval is part of each
            // gap.
            plusLong = qMax(plusLong, t - dernier);
            dernier = t;
        });
        sonde.start();
        tourner([&] { return F->MSComm1->octetsLus() - debut >= total; }, 60000);
        state.SetIterationTime(double(montre.nsecsElapsed()) / 1e9);
        if (F->MSComm1->octetsLus() - debut < total) state.SkipWithError("tout n'est pas arrivé");
    }
    state.SetBytesProcessed(state.iterations() * total);
    state.counters["attente_max_ms"] = double(plusLong) / 1e6;
}
BENCHMARK(BM_FlotAleatoire)->Arg(1 << 20)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReposApresCoupure(benchmark::State& state) {
    Banc b;
    if (!b.demarrer()) {
        state.SkipWithError(qPrintable(b.erreur));
        return;
    }
    frm_Analyse_Bas_Niveau* F = b.F();
    double avant = 0, apres = 0;
    for (auto _ : state) {
        avant = partDUnCoeur(1000);
        b.robot.raccrocher();
        // The second measure must start only once the program has seen the hang-up and closed its
        // port.
        tourner([&] { return !F->MSComm1->PortOpen(); }, 5000);
        apres = partDUnCoeur(1000);
        b.robot.revenir();
        tourner([&] { return F->MSComm1->PortOpen(); }, 5000);
        // A nominal time, the two 1000 ms measures; the real figures are the counters.
        state.SetIterationTime(2.0);
    }
    state.counters["cpu_port_ouvert_pct"] = 100 * avant;
    state.counters["cpu_apres_coupure_pct"] = 100 * apres;
}
BENCHMARK(BM_ReposApresCoupure)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

ORMEL_BENCHMARK_FENETRES_MAIN()
