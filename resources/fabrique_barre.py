#!/usr/bin/env python3
"""Makes barre.png, the picture of the Instant Commander's two speed bars.

A 14 x 77 pixel vertical gradient, red at the top (full speed, 255) through yellow to green at
the bottom (0), inside a dark one-pixel border, with a faint tick every eighth of the travel.
Written with zlib and struct only.

    python3 fabrique_barre.py [FICHIER]      (barre.png beside this script by default)
"""
import os
import struct
import sys
import zlib

LARGEUR, HAUTEUR = 14, 77


def couleur(y):
    # 0 at the bottom (green), 1 at the top (red), yellow half-way.
    v = 1 - y / (HAUTEUR - 1)
    if v < 0.5:
        r, g = int(round(510 * v)), 200 + int(round(55 * 2 * v))
    else:
        r, g = 255, int(round(255 * (2 - 2 * v)))
    return r, g, 0


def pixel(x, y):
    if x in (0, LARGEUR - 1) or y in (0, HAUTEUR - 1):
        return 40, 40, 40
    r, g, b = couleur(y)
    if y % ((HAUTEUR - 1) // 8) == 0 and 1 <= x <= 3:
        r, g, b = (c * 3 // 5 for c in (r, g, b))
    return r, g, b


def bloc(type_bloc, donnees):
    return (struct.pack(">I", len(donnees)) + type_bloc + donnees
            + struct.pack(">I", zlib.crc32(type_bloc + donnees) & 0xFFFFFFFF))


def main():
    chemin = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "barre.png")
    lignes = b"".join(b"\x00" + bytes(c for x in range(LARGEUR) for c in pixel(x, y))
                      for y in range(HAUTEUR))
    png = (b"\x89PNG\r\n\x1a\n"
           + bloc(b"IHDR", struct.pack(">IIBBBBB", LARGEUR, HAUTEUR, 8, 2, 0, 0, 0))
           + bloc(b"IDAT", zlib.compress(lignes, 9))
           + bloc(b"IEND", b""))
    with open(chemin, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
