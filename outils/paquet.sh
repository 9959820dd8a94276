#!/usr/bin/env bash
# Builds the Debian package of Ormel (cpack -G DEB in the build folder) and checks it: lintian
# without errors, the desktop entry and the AppStream metadata valid, the manual pages readable
# by man; then unpacks it into a temporary root (dpkg -x) and runs the programs from there:
# ormel --version, and ormel --compile of a small program, which must give the same code as
# the build's own ormel.
#   outils/paquet.sh [DOSSIER]      (build/ by default; the package is left in it)
# ORMEL_DEJA_CONSTRUIT=1 skips the build (the test command has just built that folder).
set -euo pipefail
racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=${1:-$racine/build}
"$racine/outils/installer.sh"
[ "${ORMEL_DEJA_CONSTRUIT:-0}" = 1 ] || "$racine/outils/construire.sh" "$dossier"

temporaire=$(mktemp -d)
trap 'rm -rf "$temporaire"' EXIT

rm -f "$dossier"/ormel_*.deb
if ! (cd "$dossier" && cpack -G DEB) >"$temporaire/cpack.txt" 2>&1; then
    cat "$temporaire/cpack.txt" >&2
    echo "cpack n'a pas pu faire le paquet." >&2
    exit 1
fi
paquet=$(ls "$dossier"/ormel_*.deb)
echo "Paquet : $paquet"
dpkg-deb --field "$paquet" Version Depends Recommends

echo "== lintian"
# Errors fail the package; warnings and notes are shown.
statut=0
rapport=$(lintian --fail-on error --display-info "$paquet" 2>&1) || statut=$?
grep -v '^running with root privileges' <<<"$rapport" || true
[ "$statut" -eq 0 ] || { echo "lintian refuse le paquet." >&2; exit 1; }

arbre="$temporaire/racine"
dpkg -x "$paquet" "$arbre"

echo "== entrée de menu, métadonnées, pages de manuel"
desktop-file-validate "$arbre"/usr/share/applications/*.desktop && echo "Entrée de menu valide."
appstreamcli validate --no-net --explain "$arbre"/usr/share/metainfo/*.metainfo.xml
for page in "$arbre"/usr/share/man/man1/*.1.gz "$arbre"/usr/share/man/fr/man1/*.1.gz; do
    avertissements=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [ -n "$avertissements" ]; then
        echo "$page :" >&2
        echo "$avertissements" >&2
        exit 1
    fi
done

echo "== le programme installé par le paquet"
version=$(dpkg-deb --field "$paquet" Version)
obtenue=$("$arbre/usr/bin/ormel" --version)
[ "$obtenue" = "ormel $version" ] || { echo "ormel --version : « $obtenue », attendu « ormel $version »" >&2; exit 1; }
echo "$obtenue"
printf 'DEBUT:\r\nMR 1\r\nV1 300\r\nIF CD GOTO DEBUT\r\nEND\r\n' >"$temporaire/avance.txt"
"$arbre/usr/bin/ormel" --compile "$temporaire/avance.txt" >"$temporaire/installe.code"
"$dossier/bin/ormel" --compile "$temporaire/avance.txt" >"$temporaire/construit.code"
[ -s "$temporaire/installe.code" ] && cmp -s "$temporaire/installe.code" "$temporaire/construit.code" || {
    echo "ormel --compile du paquet ne donne pas le code du programme construit." >&2
    exit 1
}
echo "ormel --compile : $(tr -d '\r' <"$temporaire/installe.code" | tr '\n' ' ')"
echo "Paquet vérifié."
