#include "sim/ReglagesPty.h"

// termios2 gives the speed as a number, whether the program set a standard one (4800) or not
// (14400, 256000, which QSerialPort sets through termios2 too); <termios.h> cannot be included
// beside it.
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool lireReglagesPty(int fd, ReglagesPty* r) {
    struct termios2 t {};
    if (fd < 0 || ::ioctl(fd, TCGETS2, &t) != 0) return false;
    int donnees = 8;
    switch (t.c_cflag & CSIZE) {
    case CS5:
        donnees = 5;
        break;
    case CS6:
        donnees = 6;
        break;
    case CS7:
        donnees = 7;
        break;
    default:
        break;
    }
    r->bauds = int(t.c_ospeed);
    r->bitsParCaractere = 1 + donnees + ((t.c_cflag & PARENB) ? 1 : 0) + ((t.c_cflag & CSTOPB) ? 2 : 1);
    return true;
}
