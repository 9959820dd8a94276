#!/usr/bin/env bash
# Compiles every unit of Ormel's Windows build, syntax only, with the mingw-w64 cross compiler
# (x86_64-w64-mingw32-g++-posix) against the Qt 6 headers: the program, its tests and its
# benchmarks that build there. It sees what a Windows build would refuse to compile (a POSIX call
# without its Windows half, a type that differs there), not how the program runs there.
#   outils/verif-windows.sh [DOSSIER]      (build-windows/ by default)
# The units are those of CMake's own Windows configuration: a Linux configure of the project with
# ORMEL_PLATEFORME=windows picks the Windows halves, leaves out what Windows cannot build, gives
# every target the definitions Qt's CMake gives a Windows target, and runs moc (its output is
# compiled too); nothing else of it is built. Each unit's command is the one that configuration
# lists, with the cross compiler in place of the Linux one; the resource scripts (*.rc, the
# program's icon) go through mingw-w64's windres. Ends with the count of units and of failures;
# fails when one does not compile, a warning included (-Werror).
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=${1:-$racine/build-windows}
compilateur=${ORMEL_MINGW:-x86_64-w64-mingw32-g++-posix}
qt=/usr/include/x86_64-linux-gnu/qt6

"$racine/outils/installer.sh" g++-mingw-w64-x86-64-posix
command -v "$compilateur" >/dev/null || { echo "Compilateur croisé introuvable : $compilateur" >&2; exit 1; }
[ -d "$qt/QtCore" ] || { echo "En-têtes de Qt 6 introuvables dans $qt" >&2; exit 1; }

debut=$(date +%s)
mkdir -p "$dossier"
cmake -S "$racine" -B "$dossier" -DORMEL_PLATEFORME=windows -DORMEL_BENCH=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$dossier/configuration.txt" 2>&1 ||
    { cat "$dossier/configuration.txt" >&2; exit 1; }
# moc alone, target by target, as each target's autogen step runs it (the build of those steps
# would first build the libraries they link).
find "$dossier" -name AutogenInfo.json -print0 |
    xargs -0 -P "$(nproc)" -I{} cmake -E cmake_autogen {} RelWithDebInfo >"$dossier/moc.txt" 2>&1 ||
    { cat "$dossier/moc.txt" >&2; exit 1; }

travail="$dossier/verif-windows"
rm -rf "$travail"
mkdir -p "$travail/inclusions" "$travail/unites"
# Google Benchmark's headers alone, not the rest of /usr/include, which is Linux's.
ln -s /usr/include/benchmark "$travail/inclusions/benchmark"

# One response file per unit: the listed command, less what only a Linux object needs.
python3 - "$dossier/compile_commands.json" "$travail" "$compilateur" <<'PYTHON'
import json, shlex, sys
commandes, travail, compilateur = sys.argv[1:]
unites = json.load(open(commandes))
def citer(a):
    return '"' + a.replace('\\', '\\\\').replace('"', '\\"') + '"'
for n, u in enumerate(unites):
    args = shlex.split(u["command"])[1:]
    garde = []
    i = 0
    while i < len(args):
        a = args[i]
        if a in ("-o", "-MF", "-MT", "-MQ"):
            i += 2
            continue
        if a in ("-c", "-fPIC", "-MD", "-MMD") or a == u["file"] or a.startswith("-fsanitize"):
            i += 1
            continue
        # The Linux mkspec's platform definitions are Qt's own business, never ours.
        if a == "-isystem" and i + 1 < len(args) and "/mkspecs/" in args[i + 1]:
            i += 2
            continue
        garde.append(a)
        i += 1
    garde += ["-isystem", travail + "/inclusions", "-fsyntax-only", u["file"]]
    with open("%s/unites/%04d.rsp" % (travail, n), "w") as f:
        f.write("\n".join(citer(a) for a in garde) + "\n")
    with open("%s/unites/%04d.nom" % (travail, n), "w") as f:
        f.write(u["file"] + "\n")
PYTHON

# The resource scripts (the program's icon) go through the resource compiler.
ressources=${compilateur%-g++-posix}-windres
ressources=${ressources%-g++}
n=0
for rc in $(cd "$racine" && git ls-files '*.rc' 2>/dev/null || find . -name '*.rc'); do
    unite=$(printf '%s/unites/rc%04d' "$travail" "$n")
    echo "$racine/$rc" >"$unite.nom"
    (cd "$(dirname "$racine/$rc")" && "$ressources" "$(basename "$rc")" -O coff -o "$unite.res") >"$unite.log" 2>&1 ||
        : >"$unite.echec"
    n=$((n + 1))
done

total=$(( $(ls "$travail/unites" | grep -c '\.rsp$') + n ))
export compilateur
ls "$travail/unites"/*.rsp | xargs -P "$(nproc)" -I{} sh -c \
    '"$compilateur" @"$1" >"${1%.rsp}.log" 2>&1 || : >"${1%.rsp}.echec"' _ {}

echecs=$(ls "$travail/unites" | grep -c '\.echec$' || true)
for e in "$travail/unites"/*.echec; do
    [ -e "$e" ] || continue
    base=${e%.echec}
    echo "== $(cat "$base.nom")" >&2
    head -n 40 "$base.log" >&2
done
# Warnings that -Werror would not stop (none is expected): counted as failures all the same.
avertis=$( (grep -l 'warning:' "$travail"/unites/*.log 2>/dev/null || true) | wc -l)
echo "Windows : $total unités compilées (syntaxe) en $(( $(date +%s) - debut )) s, $echecs en échec, $avertis avec un avertissement."
[ "$echecs" -eq 0 ] && [ "$avertis" -eq 0 ]
