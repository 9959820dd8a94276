#!/usr/bin/env bash
# Fuzzes every parser of Ormel: builds the libFuzzer harnesses of fuzz/ with clang 14,
# AddressSanitizer and UndefinedBehaviorSanitizer, replays their seed corpora and the inputs
# that once broke the program, then fuzzes each harness for SECONDS (30 by default).
#   outils/fuzz.sh [SECONDS]
# New inputs go to a scratch corpus under the build folder, never into fuzz/corpus/. Any crash,
# leak, timeout or broken rule makes the script fail; the input is kept under
# build-fuzz/plantages/ (copy it into fuzz/regressions/<harness>/ once the fault is mended).
# ORMEL_FUZZ_BUILD names another build folder; ORMEL_FUZZ_SOURCE another top-level source folder.
set -euo pipefail

duree=${1:-30}
case "$duree" in '' | *[!0-9]*) echo "Usage : $0 [SECONDES]" >&2; exit 2 ;; esac

racine=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source_cmake=${ORMEL_FUZZ_SOURCE:-$racine}
construction=${ORMEL_FUZZ_BUILD:-$racine/build-fuzz}
harnais=(fuzz_compilateur fuzz_magasin fuzz_reception fuzz_nombres fuzz_arguments)

# clang 14 and its runtime (libFuzzer, the sanitizers).
"$racine/outils/installer.sh" clang-14 libclang-rt-14-dev

CC=clang-14 CXX=clang++-14 cmake -S "$source_cmake" -B "$construction" \
    -DCMAKE_CXX_COMPILER=clang++-14 \
    -DORMEL_FUZZ=ON -DORMEL_SANITIZE=ON -DORMEL_BENCH=OFF >/dev/null
cmake --build "$construction" -j"$(nproc)" --target "${harnais[@]}"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
plantages="$construction/plantages"
journaux="$construction/journaux-fuzz"
mkdir -p "$plantages" "$journaux"

echecs=()
for h in "${harnais[@]}"; do
    programme="$construction/fuzz/$h"
    semences=("$racine/fuzz/corpus/$h")
    [ -d "$racine/fuzz/regressions/$h" ] && semences+=("$racine/fuzz/regressions/$h")
    options=(-dict="$racine/fuzz/$h.dict" -timeout=10 -rss_limit_mb=2048
             -artifact_prefix="$plantages/$h-" -print_final_stats=1)

    echo "== $h : rejeu du corpus"
    if ! "$programme" "${options[@]}" -runs=0 "${semences[@]}" >"$journaux/$h-rejeu.txt" 2>&1; then
        echo "   ÉCHEC du rejeu, voir $journaux/$h-rejeu.txt" >&2
        tail -n 30 "$journaux/$h-rejeu.txt" >&2
        echecs+=("$h (rejeu)")
        continue
    fi

    echo "== $h : $duree s de fuzzing"
    brouillon="$construction/corpus-fuzz/$h"
    mkdir -p "$brouillon"
    if ! "$programme" "${options[@]}" -max_total_time="$duree" "$brouillon" "${semences[@]}" \
        >"$journaux/$h.txt" 2>&1; then
        echo "   ÉCHEC, voir $journaux/$h.txt" >&2
        tail -n 40 "$journaux/$h.txt" >&2
        echecs+=("$h")
        continue
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE' "$journaux/$h.txt" | tail -n 1 | sed 's/^/   /' || true
done

if [ ${#echecs[@]} -gt 0 ]; then
    echo "Fuzzing en échec : ${echecs[*]}. Entrées gardées dans $plantages" >&2
    exit 1
fi
echo "Fuzzing sans faute."
