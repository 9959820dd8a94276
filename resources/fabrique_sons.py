#!/usr/bin/env python3
"""Makes the four sounds of Ormel: Bonk.wav, woodblk.wav, son1.wav and blaster1.wav.

Each is a short 16-bit mono wave file at 22050 Hz, synthesised here from sines, a little
noise and decay envelopes, so that the program ships with sounds of its own.

    python3 fabrique_sons.py [DOSSIER]      (the folder of this script by default)
"""
import math
import os
import random
import struct
import sys
import wave

TAUX = 22050


def echantillons(duree, fonction):
    n = int(duree * TAUX)
    return [fonction(i / TAUX) for i in range(n)]


def adoucir(signal, attaque=0.002, fin=0.01):
    """Short ramps at both ends so the speaker does not click."""
    n = len(signal)
    na, nf = max(1, int(attaque * TAUX)), max(1, int(fin * TAUX))
    for i in range(min(na, n)):
        signal[i] *= i / na
    for i in range(min(nf, n)):
        signal[n - 1 - i] *= i / nf
    return signal


def normaliser(signal, crete=0.8):
    haut = max(abs(x) for x in signal) or 1.0
    return [x * crete / haut for x in signal]


def ecrire(chemin, signal):
    with wave.open(chemin, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(TAUX)
        f.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, x)) * 32767)))
                               for x in signal))


def bonk():
    """A dull thump: a low tone falling from 180 to 60 Hz, with a soft knock at the start."""
    hasard = random.Random(1)
    phase = [0.0]

    def f(t):
        freq = 60 + 120 * math.exp(-t / 0.03)
        phase[0] += 2 * math.pi * freq / TAUX
        corps = math.sin(phase[0]) * math.exp(-t / 0.05)
        coup = hasard.uniform(-1, 1) * math.exp(-t / 0.004) * 0.4
        return math.tanh(1.8 * (corps + coup))

    return adoucir(echantillons(0.20, f), attaque=0.0005, fin=0.02)


def woodblock():
    """A hollow wooden click: inharmonic partials near 900 Hz that die away within 40 ms."""
    hasard = random.Random(2)
    partiels = [(880, 1.0, 0.030), (1960, 0.45, 0.018), (3150, 0.25, 0.010)]

    def f(t):
        son = sum(a * math.sin(2 * math.pi * fr * t) * math.exp(-t / d) for fr, a, d in partiels)
        return son + hasard.uniform(-1, 1) * math.exp(-t / 0.0015) * 0.5

    return adoucir(echantillons(0.12, f), attaque=0.0003, fin=0.02)


def son1():
    """A short rising chime: three bell notes, C6, E6 then G6, each ringing into the next."""
    notes = [(1046.5, 0.00), (1318.5, 0.09), (1568.0, 0.18)]

    def cloche(t, fr):
        if t < 0:
            return 0.0
        return (math.sin(2 * math.pi * fr * t) * math.exp(-t / 0.12)
                + 0.3 * math.sin(2 * math.pi * fr * 2.76 * t) * math.exp(-t / 0.05)
                + 0.15 * math.sin(2 * math.pi * fr * 5.4 * t) * math.exp(-t / 0.025))

    return adoucir(echantillons(0.42, lambda t: sum(cloche(t - d, fr) for fr, d in notes)),
                   attaque=0.001, fin=0.04)


def blaster():
    """A laser shot: a bright tone sweeping down from 2400 to 180 Hz, with a buzzing edge."""
    phase = [0.0]
    duree = 0.28

    def f(t):
        freq = 180 + 2220 * math.exp(-t / 0.06)
        phase[0] += 2 * math.pi * freq / TAUX
        ton = math.sin(phase[0]) + 0.35 * math.sin(3 * phase[0]) + 0.2 * math.sin(5 * phase[0])
        vibrato = 1 + 0.25 * math.sin(2 * math.pi * 45 * t)
        return ton * vibrato * (1 - t / duree) ** 1.5

    return adoucir(echantillons(duree, f), attaque=0.001, fin=0.02)


def main():
    dossier = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for nom, fabrique in (("Bonk.wav", bonk), ("woodblk.wav", woodblock),
                          ("son1.wav", son1), ("blaster1.wav", blaster)):
        ecrire(os.path.join(dossier, nom), normaliser(fabrique()))


if __name__ == "__main__":
    main()
