// The line settings the program set on a pseudo-terminal, read from the robot's side: the speed,
// and how many bit times a character takes there.
#pragma once

struct ReglagesPty {
    int bauds = 0;
    double bitsParCaractere = 10; // start bit, data bits, parity, stop bits
};

// fd: either side of the pseudo-terminal. False when the settings cannot be read. A
// pseudo-terminal keeps the speed and the stop bits a program sets, but always carries 8 data
// bits without parity, whatever it was asked for.
bool lireReglagesPty(int fd, ReglagesPty* reglages);
