// The receive path as a user lives with it: a robot sending 48-byte lines at 960, 11,520 and
// 25,600 bytes a second into a full receive zone (and a code zone of about 20,000 characters),
// with the windows shown. Figures: CPU of the whole program, every thread counted (the robot runs
// in a child process); bytes that reached the receive zone against bytes sent; the longest time
// the interface thread was kept from its events; CPU at rest with the port open and after a
// hang-up; a flood of one MiB.
#include "RobotFils.h"

using namespace robot_fils;

namespace {

// Every character that reached the receive zone, whether appended or as the new start of a zone
// emptied at its limit: the zone itself keeps only its last 5000.
struct CompteurZone {
    qint64 recus = 0;
    CompteurZone(Zone& z) {
        QObject::connect(&z, &Zone::ajoute, [this, &z](qsizetype debut) { recus += z.size() - debut; });
        QObject::connect(&z, &Zone::remplace, [this, &z](qsizetype, bool) { recus += z.size(); });
    }
};

// The longest gap between two ticks of a 1 ms timer: how long the thread was kept from its events.
// It costs CPU of its own, so it runs only where CPU is not the figure.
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

// The robot sends its lines at the rate for the run's length.
void parler(int debit) {
    LeRobot.lancer("rythme " + std::to_string(debit) + " " + std::to_string(Duree_s));
    Banc::patienter(Duree_s * 1000);
}

// What reached the zone once the robot has said it is done (its last lines may still be on
// their way).
qint64 compterJusquAuBout(const CompteurZone& compte, qint64 attendus) {
    LeRobot.attendreOk();
    attendre([&] { return compte.recus >= attendus; }, 30000);
    return compte.recus;
}

} // namespace

static void BM_Rythme(benchmark::State& etat) {
    const int debit = int(etat.range(0));
    for (auto _ : etat) {
        Programme b;
        if (!demarrer(b, etat) || !remplir(b, etat)) return;
        Session& s = b.session();
        Banc::patienter(200);
        etat.counters["zone_codes_car"] = double(s.Text2.size());
        const qint64 attendus = lignesDuRythme(debit, Duree_s) * Longueur_Ligne;

        // CPU: ten seconds with nothing of the benchmark's own running.
        CompteurZone compte(s.Text5);
        const double cpu0 = cpuProcessus();
        QElapsedTimer h;
        h.start();
        parler(debit);
        const double cpu = cpuProcessus() - cpu0;
        const double secondes = h.nsecsElapsed() / 1e9;
        etat.counters["cpu_pourcent"] = 100.0 * cpu / secondes;
        etat.counters["octets_envoyes"] = double(attendus);
        etat.counters["octets_zone"] = double(compterJusquAuBout(compte, attendus));

        // The interface thread's longest block: the same run again, with the probe.
        CompteurZone compte2(s.Text5);
        Surveillant sonde;
        parler(debit);
        etat.counters["octets_zone_sonde"] = double(compterJusquAuBout(compte2, attendus));
        etat.counters["blocage_max_ms"] = sonde.pire / 1e6;
        etat.SetIterationTime(secondes);
    }
}
BENCHMARK(BM_Rythme)->Arg(960)->Arg(11520)->Arg(25600)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kSecond);

static void BM_Flot(benchmark::State& etat) {
    const qint64 taille = etat.range(0);
    for (auto _ : etat) {
        Programme b;
        if (!demarrer(b, etat) || !remplir(b, etat)) return;
        Session& s = b.session();
        Banc::patienter(200);
        CompteurZone compte(s.Text5);
        Surveillant sonde;
        const double cpu0 = cpuProcessus();
        QElapsedTimer h;
        h.start();
        LeRobot.ordonner("flot " + std::to_string(taille));
        while (compte.recus < taille && h.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const double secondes = h.nsecsElapsed() / 1e9;
        const double cpu = cpuProcessus() - cpu0;
        etat.SetIterationTime(secondes);
        etat.counters["octets_par_s"] = compte.recus / secondes;
        etat.counters["octets_perdus"] = double(taille - compte.recus);
        etat.counters["blocage_max_ms"] = sonde.pire / 1e6;
        etat.counters["cpu_us_par_octet"] = cpu * 1e6 / double(std::max<qint64>(1, compte.recus));
    }
}
BENCHMARK(BM_Flot)->Arg(1024 * 1024)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// At rest: the port open and nothing coming, then the same after the robot hung up.
static void BM_Repos(benchmark::State& etat) {
    const bool raccroche = etat.range(0) != 0;
    for (auto _ : etat) {
        Programme b;
        if (!demarrer(b, etat) || !remplir(b, etat)) return;
        if (raccroche) {
            LeRobot.ordonner("raccrocher");
            if (!attendre([&] { return !b.session().PortOpen(); }, 30000)) {
                etat.SkipWithError("le raccrochage n'a pas été vu");
                return;
            }
        }
        Banc::patienter(1000);
        const double cpu0 = cpuProcessus();
        QElapsedTimer h;
        h.start();
        Banc::patienter(Duree_s * 1000);
        const double secondes = h.nsecsElapsed() / 1e9;
        etat.SetIterationTime(secondes);
        etat.counters["cpu_pourcent"] = 100.0 * (cpuProcessus() - cpu0) / secondes;
        if (raccroche) LeRobot.ordonner("revenir");
    }
}
BENCHMARK(BM_Repos)
    ->ArgName("raccroche")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

ORMEL_BENCHMARK_ROBOT_FILS_MAIN()
