// Compile time of the robot-language compiler for programs of 1, 4 and 32 KB of byte code.
#include "compiler/Compilateur.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A program of every kind of line, one round of 66 bytes repeated until it holds the given
// number of bytes of code: motor and speed commands, split values, a sensor branch or a jump,
// comments. Every size has the same mix, so the times compare byte for byte; one label and one
// jump a round keep a 32 KB program inside the 501-entry tables.
QString programme(int octets) {
    QString texte;
    int adr = 0;
    const auto ligne = [&](const QString& l, int taille) {
        texte += l;
        texte += u"\r\n";
        adr += taille;
    };
    constexpr int round = 66;
    for (int n = 0; adr + round <= octets; ++n) {
        const QString suivante = QStringLiteral("BOUCLE%1").arg(n + 1);
        ligne(QStringLiteral("BOUCLE%1:").arg(n), 0);
        ligne(u"MR 1"_s, 2);
        ligne(u"V1 300"_s, 4);
        ligne(u"V2 H7F"_s, 2);
        switch (n % 3) {
        case 0:
            ligne(u"IF CD GOTO "_s + suivante, 6);
            break;
        case 1:
            ligne(u"IF BA2 GOSUB "_s + suivante, 6);
            break;
        default:
            ligne(u"MR 4"_s, 2);
            ligne(u"GOTO "_s + suivante, 4);
            break;
        }
        ligne(u"' tourne à gauche"_s, 2);
        ligne(u"MF 2"_s, 2);
        ligne(u"R 12 ' pas"_s, 2);
        ligne(u"S "_s, 2);
        ligne(u"WR H1F"_s, 2);
        ligne(u"V1 600"_s, 6);
        ligne(u"CLS"_s, 2);
        ligne(u"PH 12.5"_s, 2);
        ligne(u"F "_s, 2);
        ligne(u"RD H10"_s, 2);
        ligne(u"MB 0 ' freine"_s, 2);
        ligne(u"RETURN"_s, 2);
        ligne(u"END"_s, 2);
        ligne(u"PL 3"_s, 2);
        ligne(u"MR 2"_s, 2);
        ligne(u"V2 1000"_s, 8);
        ligne(u"R 1"_s, 2);
        ligne(u"MF 0"_s, 2);
        ligne(u"MB 1"_s, 2);
        ligne(u"S "_s, 2);
        ligne(u"' vers "_s + suivante, 2);
    }
    while (adr + 2 <= octets)
        ligne(u"MR 1"_s, 2);
    ligne(QStringLiteral("BOUCLE%1:").arg(adr / round), 0);
    return texte;
}

void BM_Compiler(benchmark::State& etat) {
    const int octets = int(etat.range(0));
    const QString texte = programme(octets);
    const QString depart = u"0100"_s;
    Compilateur compilateur;
    // Check once that the program is what it claims: all its code, every jump resolved.
    const ProgrammeCompile p = compilateur.Compiler(texte, depart);
    if (compilateur.Adr != octets - octets % 2 || !p.diagnostics.isEmpty()) {
        etat.SkipWithError("programme de test mal formé");
        return;
    }
    // What "Compile" does: the program, then the code window's text.
    for (auto _ : etat) {
        QString code = compilateur.Compiler(texte, depart).texte();
        benchmark::DoNotOptimize(code);
    }
    etat.SetComplexityN(octets);
    etat.counters["octets"] = octets;
    etat.counters["labels"] = double(p.etiquettes.size());
    etat.counters["sauts"] = compilateur.NbRefs;
}

} // namespace

// 32 KB is 32766 bytes here: the compiler's capacity is 32767 and every instruction is 2 bytes.
BENCHMARK(BM_Compiler)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(32766)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
