#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless, several at a time), then
# compiles the Windows build, syntax only (outils/verif-windows.sh), builds and checks the Debian
# package (outils/paquet.sh); then a short fuzzing of every parser and the same suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
# ORMEL_ESSAIS=rapide stops after the package.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/outils/installer.sh"
coeurs=$(nproc)
# The tests mostly wait on real-time timers: on a small machine run a few more than its cores.
[ "$coeurs" -lt 4 ] && coeurs=4

echo "== construction et essais"
"$racine/outils/construire.sh" "$racine/build"
(cd "$racine/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$coeurs" --timeout 300)

echo "== construction Windows (syntaxe)"
"$racine/outils/verif-windows.sh" "$racine/build-windows"

echo "== paquet Debian"
ORMEL_DEJA_CONSTRUIT=1 "$racine/outils/paquet.sh" "$racine/build"

[ "${ORMEL_ESSAIS:-complet}" = rapide ] && exit 0

echo "== fuzzing"
"$racine/outils/fuzz.sh" "${ORMEL_FUZZ_SECONDES:-20}"

echo "== essais sous AddressSanitizer et UndefinedBehaviorSanitizer"
"$racine/outils/construire.sh" "$racine/build-asan" -DORMEL_SANITIZE=ON -DORMEL_BENCH=OFF
# Leaks are not checked: the toolkit and fontconfig keep allocations until exit by design.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$racine/build-asan"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$coeurs" --timeout 600
