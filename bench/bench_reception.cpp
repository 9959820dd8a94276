// The receive path under a stream from the simulated robot: bytes absorbed per second with full
// zones, bytes lost, the longest time the interface thread was blocked, CPU per byte, idle CPU.
#include "Fenetres.h"
#include "app/tests/Banc.h"
#include "link/Liaison.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {
double cpuFil() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The longest gap between two ticks of a 1 ms timer: how long the thread was kept from its events.
struct Surveillant {
    QTimer t;
    QElapsedTimer h;
    qint64 dernier = 0, pire = 0;
    Surveillant() {
        t.setInterval(1);
        t.setTimerType(Qt::PreciseTimer);
        QObject::connect(&t, &QTimer::timeout, [this] {
            const qint64 n = h.nsecsElapsed();
            pire = std::max(pire, n - dernier);
            dernier = n;
        });
        h.start();
        t.start();
    }
};
} // namespace

static void BM_FluxZonesPleines(benchmark::State& etat) {
    const qint64 taille = etat.range(0);
    for (auto _ : etat) {
        Banc b;
        if (!b.demarrer()) {
            etat.SkipWithError("robot simulé");
            return;
        }
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.envoyer(QByteArray(4990, 'z'));
        while (f->Text5->texte().size() < 4990)
            QCoreApplication::processEvents();
        const qint64 avant = f->MSComm1->octetsLus();
        QByteArray flux(taille, '\0');
        for (qint64 i = 0; i < taille; ++i)
            flux[i] = char('A' + i % 26);
        Surveillant s;
        const double cpu0 = cpuFil();
        QElapsedTimer h;
        h.start();
        b.robot.envoyer(flux);
        while (f->MSComm1->octetsLus() - avant < taille && h.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const double secondes = h.nsecsElapsed() / 1e9;
        const double cpu = cpuFil() - cpu0;
        const qint64 recus = f->MSComm1->octetsLus() - avant;
        etat.SetIterationTime(secondes);
        etat.counters["octets_par_s"] = recus / secondes;
        etat.counters["octets_perdus"] = double(taille - recus);
        etat.counters["blocage_max_ms"] = s.pire / 1e6;
        etat.counters["cpu_us_par_octet"] = cpu * 1e6 / std::max<qint64>(1, recus);
        etat.counters["zone_codes_car"] = double(f->Text2->texte().size());
    }
}
BENCHMARK(BM_FluxZonesPleines)
    ->Arg(256 * 1024)
    ->Arg(1024 * 1024)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

static void BM_Repos(benchmark::State& etat) {
    for (auto _ : etat) {
        Banc b;
        if (!b.demarrer()) {
            etat.SkipWithError("robot simulé");
            return;
        }
        const double cpu0 = cpuFil();
        QElapsedTimer h;
        h.start();
        Banc::patienter(3000);
        const double s = h.nsecsElapsed() / 1e9;
        etat.SetIterationTime(s);
        etat.counters["cpu_repos_pourcent"] = 100.0 * (cpuFil() - cpu0) / s;
    }
}
BENCHMARK(BM_Repos)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

ORMEL_BENCHMARK_FENETRES_MAIN()
