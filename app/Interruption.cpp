#include "app/Interruption.h"

int Interruption::statut(Cause c) {
    // 128 + the number of SIGINT, SIGHUP, SIGTERM: the numbers are the same on every Unix, and
    // Windows, which has no such signals, gives the same statuses for the same causes.
    switch (c) {
    case Cause::Aucune:
        return 0;
    case Cause::Clavier:
        return 130;
    case Cause::Raccrochage:
        return 129;
    case Cause::Fin:
        break;
    }
    return 143;
}

void Interruption::entendre(Cause c) {
    if (Premiere == Cause::Aucune) Premiere = c;
    emit demandee(c);
}
