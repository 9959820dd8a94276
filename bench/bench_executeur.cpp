// Cost of the simulated robot's own time, run as ormel-sim --executer runs it (no trace): a
// minute of a program that loops, moves and turns away from walls, a minute pressed against a
// wall (every step meets the contact), and a minute of a loop that does not move. And the first
// and the last again with ten breakpoints the program never comes to, its statements known: what
// a breakpoint costs the run.
#include "sim/ExecutionAutonome.h"
#include "sim/LogiqueRobot.h"

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 Minute = 60 * 1000000LL;

// V1 150, V2 150, BOUCLE: MF 0, R 1, IF CD GOTO TOURNE, GOTO BOUCLE,
// TOURNE: MB 0, R 2, MR 2, R 5, GOTO BOUCLE, compiled at 0100.
const QByteArray Demi_Tour("\x04\x96\x14\x96\x02\x00\x05\x01\x0B\x01\x0E\x01\x0D\x12\x0E\x01\x0D\x04"
                           "\x03\x00\x05\x02\x01\x02\x05\x05\x0E\x01\x0D\x04",
                           30);
// BOUCLE: MF 0, GOTO BOUCLE.
const QByteArray Droit_Devant("\x02\x00\x0E\x01\x0D\x00", 6);
// BOUCLE: IF CD GOTO BOUCLE, GOTO BOUCLE.
const QByteArray Sur_Place("\x0B\x01\x0E\x01\x0D\x00\x0E\x01\x0D\x00", 10);

void uneMinute(benchmark::State& state, const QByteArray& code, Pose depart, bool pointsArret = false) {
    for (auto _ : state) {
        LogiqueRobot robot;
        if (pointsArret) {
            // Ten breakpoints past the program's end, where it never goes, and its statements.
            QList<int> adresses;
            for (int i = 0; i < 10; ++i)
                adresses << 0x200 + 2 * i;
            robot.definirPointsArret(adresses);
            QList<Executeur::Instruction> instructions;
            for (int a = 0x100; a < 0x100 + code.size(); a += 2)
                instructions.append({a, a + 2});
            robot.definirInstructions(instructions);
        }
        robot.monde().placerRobot(depart);
        robot.ecrireEeprom(0x100, code);
        robot.lancer(0x100);
        executerAutonome(robot, Minute, false, [](const QString&) {});
        benchmark::DoNotOptimize(robot.monde().pose());
        state.counters["instructions"] = double(robot.instructionsExecutees());
    }
}

void UneMinute_DemiTour(benchmark::State& state) {
    uneMinute(state, Demi_Tour, Monde::poseDepart());
}
BENCHMARK(UneMinute_DemiTour)->Unit(benchmark::kMillisecond);

void UneMinute_DemiTour_DixPointsArret(benchmark::State& state) {
    uneMinute(state, Demi_Tour, Monde::poseDepart(), true);
}
BENCHMARK(UneMinute_DemiTour_DixPointsArret)->Unit(benchmark::kMillisecond);

void UneMinute_ContreUnMur(benchmark::State& state) {
    uneMinute(state, Droit_Devant, {1900, 750, 0});
}
BENCHMARK(UneMinute_ContreUnMur)->Unit(benchmark::kMillisecond);

void UneMinute_SansMouvement(benchmark::State& state) {
    uneMinute(state, Sur_Place, Monde::poseDepart());
}
BENCHMARK(UneMinute_SansMouvement)->Unit(benchmark::kMillisecond);

void UneMinute_SansMouvement_DixPointsArret(benchmark::State& state) {
    uneMinute(state, Sur_Place, Monde::poseDepart(), true);
}
BENCHMARK(UneMinute_SansMouvement_DixPointsArret)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
