#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (headless, several at a time).
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/outils/installer.sh"
"$racine/outils/construire.sh" "$racine/build"
cd "$racine/build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 300
