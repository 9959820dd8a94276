// The program's waits measured in real time: sleep(10), Delay(100) and a GetAck that gets no
// reply, each repeated, with their shortest, median and longest durations.
#include "Fenetres.h"
#include "app/tests/Banc.h"
#include "commander/frm_ICMD.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {
void figures(benchmark::State& etat, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    etat.counters["min_ms"] = ms.front();
    etat.counters["mediane_ms"] = ms[ms.size() / 2];
    etat.counters["max_ms"] = ms.back();
}

template <class F> void mesurer(benchmark::State& etat, F attente) {
    Banc b;
    if (!b.demarrer()) {
        etat.SkipWithError("robot simulé");
        return;
    }
    std::vector<double> ms;
    for (auto _ : etat) {
        QElapsedTimer h;
        h.start();
        attente(b);
        const double t = h.nsecsElapsed() / 1e6;
        ms.push_back(t);
        etat.SetIterationTime(t / 1000.0);
    }
    figures(etat, ms);
}
} // namespace

static void BM_Sleep10(benchmark::State& etat) {
    mesurer(etat, [](Banc& b) { b.F()->sleep(10); });
}
BENCHMARK(BM_Sleep10)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_Delay100(benchmark::State& etat) {
    mesurer(etat, [](Banc& b) { b.ICMD()->Delay(100); });
}
BENCHMARK(BM_Delay100)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_GetAckSansReponse(benchmark::State& etat) {
    mesurer(etat, [](Banc& b) {
        RobotSimule::Fautes muet;
        muet.muet = true;
        b.robot.definirFautes(muet);
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text5->definirTexte(QString());
        f->Text1->definirTexte(QStringLiteral("MF1\r"));
        f->Command2_Click();
        f->GetAck();
    });
}
BENCHMARK(BM_GetAckSansReponse)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

ORMEL_BENCHMARK_FENETRES_MAIN()
