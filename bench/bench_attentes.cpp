// The program's waits measured in real time: sleep(10), Delay(100) and a GetAck that gets no
// reply, each repeated, with their shortest, median and longest durations; at rest, and while
// the robot sends 48-byte lines at 960 bytes a second (other events wake the loop on the way,
// which is where a wait used to end late). The label names the event dispatcher.
#include "RobotFils.h"
#include "commander/frm_ICMD.h"

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <vector>

using namespace robot_fils;

namespace {

template <class F> void mesurer(benchmark::State& etat, double duree_ms, F attente) {
    const bool reception = etat.range(0) != 0;
    Programme b;
    if (!demarrer(b, etat)) return;
    LeRobot.ordonner("muet");
    if (reception) LeRobot.lancer("rythme 960 3600");
    Banc::patienter(200);
    std::vector<double> ms;
    for (auto _ : etat) {
        QElapsedTimer h;
        h.start();
        attente(b);
        const double t = h.nsecsElapsed() / 1e6;
        ms.push_back(t);
        etat.SetIterationTime(t / 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    etat.counters["min_ms"] = ms.front();
    etat.counters["mediane_ms"] = ms[ms.size() / 2];
    etat.counters["max_ms"] = ms.back();
    etat.counters["retard_median_ms"] = ms[ms.size() / 2] - duree_ms;
    etat.SetLabel(QCoreApplication::eventDispatcher()->metaObject()->className());
    if (reception) LeRobot.ordonner("arret");
    LeRobot.ordonner("parle");
}

} // namespace

static void BM_Sleep10(benchmark::State& etat) {
    mesurer(etat, 10, [](Programme& b) { b.F()->sleep(10); });
}
BENCHMARK(BM_Sleep10)
    ->ArgName("reception")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

static void BM_Delay100(benchmark::State& etat) {
    mesurer(etat, 100, [](Programme&) { frm_ICMD::Instance()->Delay(100); });
}
BENCHMARK(BM_Delay100)
    ->ArgName("reception")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// 20 polls 10 ms apart: never shorter than 200 ms.
static void BM_GetAckSansReponse(benchmark::State& etat) {
    mesurer(etat, 200, [](Programme& b) {
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text5->definirTexte(QString());
        f->Text1->definirTexte(QStringLiteral("MF1\r"));
        f->Command2_Click();
        f->GetAck();
    });
}
BENCHMARK(BM_GetAckSansReponse)
    ->ArgName("reception")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

ORMEL_BENCHMARK_ROBOT_FILS_MAIN()
