#!/usr/bin/env python3
"""Makes the icon of Ormel: ormel.svg and the same picture as PNG files of several sizes, and
ormel.ico, the Windows program's icon, which holds those PNG files.

The robot seen from above: a teal body on two wheels, its PIC in a DIP package in the middle,
a red and a green indicator at the front and the serial cable leaving at the back. The shapes
are described once, on a 256 x 256 grid; the SVG writes them out and the PNGs are drawn from
them here (4 x 4 samples a pixel), with zlib and struct only.

    python3 fabrique_icone.py [DOSSIER]      (icones/ beside this script by default)
"""
import os
import struct
import sys
import zlib

GRILLE = 256
TAILLES = (16, 32, 48, 64, 128, 256)
ECHANTILLONS = 4

CORPS = "#1f7a8c"
ROUE = "#2b2b2b"
PUCE = "#202020"
PATTE = "#c8c8c8"
ROUGE = "#ff0000"
VERT = "#00ff00"
CABLE = "#5a5a5a"

# ("rect", x0, y0, x1, y1, radius, colour) or ("cercle", cx, cy, r, colour), back to front.
FORMES = [
    ("rect", 116, 208, 140, 240, 0, CABLE),
    ("rect", 100, 232, 156, 252, 6, CABLE),
    ("rect", 18, 84, 50, 188, 10, ROUE),
    ("rect", 206, 84, 238, 188, 10, ROUE),
    ("rect", 40, 40, 216, 216, 32, CORPS),
]
FORMES += [("rect", 70, 102 + 16 * i, 86, 110 + 16 * i, 2, PATTE) for i in range(5)]
FORMES += [("rect", 170, 102 + 16 * i, 186, 110 + 16 * i, 2, PATTE) for i in range(5)]
FORMES += [
    ("rect", 82, 94, 174, 186, 6, PUCE),
    # The package's notch, in the body's colour.
    ("cercle", 128, 94, 9, CORPS),
    ("cercle", 84, 64, 11, ROUGE),
    ("cercle", 172, 64, 11, VERT),
]


def rgb(couleur):
    return tuple(int(couleur[i:i + 2], 16) / 255 for i in (1, 3, 5))


def dedans(forme, x, y):
    if forme[0] == "cercle":
        _, cx, cy, r, _ = forme
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    _, x0, y0, x1, y1, r, _ = forme
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    # Rounded corners: outside the circle of the nearest corner.
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def boite(forme):
    if forme[0] == "cercle":
        _, cx, cy, r, _ = forme
        return cx - r, cy - r, cx + r, cy + r
    return forme[1:5]


def svg():
    lignes = ['<?xml version="1.0" encoding="UTF-8"?>',
              '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
              % (GRILLE, GRILLE, GRILLE, GRILLE)]
    for f in FORMES:
        if f[0] == "cercle":
            lignes.append('  <circle cx="%d" cy="%d" r="%d" fill="%s"/>' % f[1:])
        else:
            x0, y0, x1, y1, r, c = f[1:]
            arrondi = ' rx="%d"' % r if r else ""
            lignes.append('  <rect x="%d" y="%d" width="%d" height="%d"%s fill="%s"/>'
                          % (x0, y0, x1 - x0, y1 - y0, arrondi, c))
    lignes.append("</svg>")
    return "\n".join(lignes) + "\n"


def dessiner(taille):
    """Premultiplied RGBA, each shape laid over the ones before by its coverage of the pixel."""
    image = [[0.0, 0.0, 0.0, 0.0] for _ in range(taille * taille)]
    echelle = GRILLE / taille
    pas = [(i + 0.5) / ECHANTILLONS for i in range(ECHANTILLONS)]
    for f in FORMES:
        r, g, b = rgb(f[-1])
        x0, y0, x1, y1 = boite(f)
        for py in range(max(0, int(y0 / echelle)), min(taille, int(y1 / echelle) + 1)):
            for px in range(max(0, int(x0 / echelle)), min(taille, int(x1 / echelle) + 1)):
                n = sum(dedans(f, (px + sx) * echelle, (py + sy) * echelle) for sy in pas for sx in pas)
                if not n:
                    continue
                a = n / (ECHANTILLONS * ECHANTILLONS)
                p = image[py * taille + px]
                p[0] = r * a + p[0] * (1 - a)
                p[1] = g * a + p[1] * (1 - a)
                p[2] = b * a + p[2] * (1 - a)
                p[3] = a + p[3] * (1 - a)
    return image


def octets(image, taille):
    lignes = bytearray()
    for y in range(taille):
        lignes.append(0)
        for x in range(taille):
            r, g, b, a = image[y * taille + x]
            if a > 0:
                r, g, b = r / a, g / a, b / a
            lignes += bytes(int(round(255 * min(1.0, v))) for v in (r, g, b, a))
    return bytes(lignes)


def bloc(type_bloc, donnees):
    return (struct.pack(">I", len(donnees)) + type_bloc + donnees
            + struct.pack(">I", zlib.crc32(type_bloc + donnees) & 0xFFFFFFFF))


def png(taille):
    return (b"\x89PNG\r\n\x1a\n"
            + bloc(b"IHDR", struct.pack(">IIBBBBB", taille, taille, 8, 6, 0, 0, 0))
            + bloc(b"IDAT", zlib.compress(octets(dessiner(taille), taille), 9))
            + bloc(b"IEND", b""))


def ico(images):
    """A Windows icon holding the PNG images given as (size, bytes); 256 is written as 0."""
    entetes, donnees = b"", b""
    decalage = 6 + 16 * len(images)
    for taille, image in images:
        cote = 0 if taille >= 256 else taille
        entetes += struct.pack("<BBBBHHII", cote, cote, 0, 0, 1, 32, len(image), decalage + len(donnees))
        donnees += image
    return struct.pack("<HHH", 0, 1, len(images)) + entetes + donnees


def main():
    dossier = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "icones")
    os.makedirs(dossier, exist_ok=True)
    with open(os.path.join(dossier, "ormel.svg"), "w", encoding="utf-8") as f:
        f.write(svg())
    images = []
    for taille in TAILLES:
        images.append((taille, png(taille)))
        with open(os.path.join(dossier, "ormel-%d.png" % taille), "wb") as f:
            f.write(images[-1][1])
    with open(os.path.join(dossier, "ormel.ico"), "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
