// Cost of the arena window over a simulated robot on its pseudo-terminal: 10 s with the robot
// still (the window should ask nothing), and 10 s with the robot driving round the arena (frames
// painted, CPU of the whole process and of the window's thread), at the robot's own pace and ten
// times as fast (a trail ten times as long, cut every few seconds). The same over the built-in
// robot of --simulateur, which runs on the window's thread. Run it on a real display (Xvfb will
// do: QT_QPA_PLATFORM=xcb) for the painting and its flushing to cost what they cost.
#include "arene/FenetreArene.h"
#include "sim/LigneSimulee.h"
#include "sim/RobotSimule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int Duree_Ms = 10000;

// V1 150, V2 150, BOUCLE: MF 0, R 1, IF CD GOTO TOURNE, GOTO BOUCLE,
// TOURNE: MB 0, R 2, MR 2, R 5, GOTO BOUCLE, compiled at 0100.
const QByteArray Demi_Tour("\x04\x96\x14\x96\x02\x00\x05\x01\x0B\x01\x0E\x01\x0D\x12\x0E\x01\x0D\x04"
                           "\x03\x00\x05\x02\x01\x02\x05\x05\x0E\x01\x0D\x04",
                           30);

double secondes(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double cpu(int qui) {
    rusage u{};
    getrusage(qui, &u);
    return secondes(u);
}

void patienter(int ms) {
    QEventLoop boucle;
    QTimer::singleShot(ms, Qt::PreciseTimer, &boucle, &QEventLoop::quit);
    boucle.exec();
}

// The robot on its pseudo-terminal, in a thread of its own.
struct SurPty {
    RobotSimule robot;
    bool demarrer() { return robot.demarrer(); }
    void charger(const QByteArray& octets) { robot.ecrireEeprom(0x100, octets); }
};
// The built-in robot, on the event loop's thread.
struct Integre {
    LigneSimulee robot;
    bool demarrer() { return robot.ouvrir(ReglagesLiaison()); }
    void charger(const QByteArray& octets) { robot.robot().ecrireEeprom(0x100, octets); }
};

template <class Banc> void mesurer(benchmark::State& etat, bool enMouvement, int facteur = 1) {
    for (auto _ : etat) {
        Banc banc;
        auto& robot = banc.robot;
        if (!banc.demarrer()) {
            etat.SkipWithError("robot simulé");
            return;
        }
        FenetreArene fenetre(robot);
        fenetre.show();
        robot.definirFacteurTemps(facteur);
        if (enMouvement) {
            banc.charger(Demi_Tour);
            robot.lancer(0x100);
        }
        patienter(1500); // shown, laid out, first frames
        const int images = fenetre.imagesPeintes();
        const double processus = cpu(RUSAGE_SELF), fil = cpu(RUSAGE_THREAD);
        QElapsedTimer h;
        h.start();
        patienter(Duree_Ms);
        const double s = double(h.nsecsElapsed()) / 1e9;
        etat.SetIterationTime(s);
        etat.counters["cpu_processus_pourcent"] = 100 * (cpu(RUSAGE_SELF) - processus) / s;
        etat.counters["cpu_fenetre_pourcent"] = 100 * (cpu(RUSAGE_THREAD) - fil) / s;
        etat.counters["images_par_s"] = (fenetre.imagesPeintes() - images) / s;
        etat.counters["instructions_robot"] = double(robot.instantane().instructions);
        etat.counters["points_trainee"] = double(robot.instantane().trainee.size());
    }
}

void Arene_Repos(benchmark::State& etat) {
    mesurer<SurPty>(etat, false);
}
BENCHMARK(Arene_Repos)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Animation(benchmark::State& etat) {
    mesurer<SurPty>(etat, true);
}
BENCHMARK(Arene_Animation)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Animation_x10(benchmark::State& etat) {
    mesurer<SurPty>(etat, true, 10);
}
BENCHMARK(Arene_Animation_x10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Integre_Repos(benchmark::State& etat) {
    mesurer<Integre>(etat, false);
}
BENCHMARK(Arene_Integre_Repos)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Integre_Animation(benchmark::State& etat) {
    mesurer<Integre>(etat, true);
}
BENCHMARK(Arene_Integre_Animation)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Integre_Animation_x10(benchmark::State& etat) {
    mesurer<Integre>(etat, true, 10);
}
BENCHMARK(Arene_Integre_Animation_x10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
