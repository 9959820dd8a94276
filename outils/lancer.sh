#!/usr/bin/env bash
# Installs what is missing, builds, and starts Ormel connected to its built-in simulated robot.
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
"$racine/outils/installer.sh"
"$racine/outils/construire.sh"
exec "$racine/build/bin/ormel" --simulateur "$@"
