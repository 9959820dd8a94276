// What every harness shares: the entry point that libFuzzer and the replay driver call, and the
// check that stops the run on the spot when a rule of the code is broken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille);

// A broken rule is a fault as real as a crash: the message says which one, and the trap makes
// libFuzzer keep the input (and a replay fail).
#define EXIGER(condition, message)                                                                           \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: règle violée : %s (%s)\n", __FILE__, __LINE__, message,             \
                         #condition);                                                                        \
            __builtin_trap();                                                                                \
        }                                                                                                    \
    } while (0)
