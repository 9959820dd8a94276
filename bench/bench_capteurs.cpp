// Cost of the sensor-report search that every 1 ms receive tick runs on the receive zone, for
// zones of 100, 1000 and 5000 characters (the zone's limit), with no report and with a complete
// report at the very end. And what keeping each report for the sensor charts adds to it.
#include "link/RapportCapteur.h"
#include "session/HistoriqueCapteurs.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

QString zone(int taille, bool rapport) {
    const QString fin = rapport ? QStringLiteral("CAPTEUR = $F0\r\n") : QString();
    QString t;
    while (t.size() + fin.size() < taille)
        t += QStringLiteral("OK\r\nAH 01\r\nWD 3C\r\n");
    t.truncate(taille - fin.size());
    return t + fin;
}

void Chercher_SansRapport(benchmark::State& state) {
    const QString z = zone(int(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(RapportCapteur::Chercher(z));
    state.SetBytesProcessed(state.iterations() * z.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(Chercher_SansRapport)->Arg(100)->Arg(1000)->Arg(5000);

void Chercher_RapportALaFin(benchmark::State& state) {
    const QString z = zone(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(RapportCapteur::Chercher(z));
}
BENCHMARK(Chercher_RapportALaFin)->Arg(100)->Arg(1000)->Arg(5000);

// The rewrite that marks a report as handled.
void Reecrire(benchmark::State& state) {
    const QString z = zone(int(state.range(0)), true);
    const qsizetype p = RapportCapteur::Chercher(z).p;
    for (auto _ : state)
        benchmark::DoNotOptimize(RapportCapteur::Reecrire(z, p));
}
BENCHMARK(Reecrire)->Arg(5000);

// A report kept for the charts, a change each time, one a millisecond, the minute full (60,000
// changes kept): what the receive path pays per report. A flood of 25,600 bytes of reports a
// second is some 1,700 reports a second.
void Historique_NoterRapport(benchmark::State& state) {
    HistoriqueCapteurs h;
    qint64 t = 0;
    h.definirHorloge([&t] { return t; });
    int octet = 0x18;
    for (auto _ : state) {
        t += 1; // a millisecond from one report to the next: ever the minute's worth kept
        octet ^= 0x40;
        h.noterRapport(octet);
    }
    state.counters["gardes"] = double(h.etats().size());
}
BENCHMARK(Historique_NoterRapport);

} // namespace

BENCHMARK_MAIN();
