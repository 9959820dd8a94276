#!/usr/bin/env bash
# Installs the Debian packages Ormel needs to build, run and be tested, when they are missing:
# directly as root, through sudo otherwise, or by printing the exact command to run.
#   outils/installer.sh            the packages of the build, the program, its tests, its
#                                  Debian package (cpack, dpkg-shlibdeps, lintian, the validators)
#                                  and the Windows check (the mingw-w64 cross compiler)
#   outils/installer.sh PAQUET...  these packages instead (the fuzzers' clang, for instance)
set -euo pipefail

paquets=(build-essential cmake pkg-config
         qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-multimedia-dev qt6-qpa-plugins
         libbenchmark-dev fonts-liberation fonts-dejavu-core
         desktop-file-utils appstream lintian dpkg-dev file man-db
         g++-mingw-w64-x86-64-posix)
[ $# -gt 0 ] && paquets=("$@")
# Optional, for looking at the program without a screen: xvfb imagemagick xdotool.

manquants=()
for p in "${paquets[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done
[ ${#manquants[@]} -eq 0 ] && exit 0

commande=(apt-get install -y --no-install-recommends "${manquants[@]}")
if [ "$(id -u)" -eq 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${commande[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    sudo apt-get update -qq
    sudo DEBIAN_FRONTEND=noninteractive "${commande[@]}"
else
    echo "Paquets manquants. Lancez, en administrateur :" >&2
    echo "  sudo apt-get update && sudo ${commande[*]}" >&2
    exit 1
fi
