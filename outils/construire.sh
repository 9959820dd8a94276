#!/usr/bin/env bash
# Configures and builds Ormel in build/ (or in the folder given as $1).
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=${1:-$racine/build}
shift || true
cmake -S "$racine" -B "$dossier" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dossier" -j"$(nproc)"
