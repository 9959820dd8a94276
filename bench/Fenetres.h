// The main() of a benchmark that starts the program's windows: headless unless a display is
// asked for, settings in a private folder, then Google Benchmark's own run.
#pragma once

#include "app/tests/Banc.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#define ORMEL_BENCHMARK_FENETRES_MAIN()                                                                      \
    int main(int argc, char** argv) {                                                                        \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");          \
        QApplication app(argc, argv);                                                                        \
        preparerEssais();                                                                                    \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        return 0;                                                                                            \
    }
