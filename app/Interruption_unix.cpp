// The Unix half: a signal handler may only write a byte into a pipe, which the event loop reads.
#include "app/Interruption.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A signal handler gets no context besides its number, so the pipe is a file-wide variable, and
// one Interruption can listen at a time.
int Tube[2] = {-1, -1};
constexpr int Signaux[] = {SIGINT, SIGTERM, SIGHUP};

// The handler passes the signal's own number, which fits in a byte, and causeDu turns it back into
// a cause in the event loop.
void surSignal(int numero) {
    const unsigned char c = static_cast<unsigned char>(numero);
    [[maybe_unused]] const ssize_t n = ::write(Tube[1], &c, 1);
}

Interruption::Cause causeDu(int signal) {
    switch (signal) {
    case SIGINT:
        return Interruption::Cause::Clavier;
    case SIGHUP:
        return Interruption::Cause::Raccrochage;
    default:
        return Interruption::Cause::Fin;
    }
}

} // namespace

struct Interruption::Systeme {
    QSocketNotifier* Notificateur = nullptr;
};

Interruption::Interruption(QObject* parent) : QObject(parent), Le_Systeme(new Systeme) {
    // Without the pipe the signals keep their default action: the program ends at once.
    if (::pipe2(Tube, O_CLOEXEC | O_NONBLOCK) != 0) return;
    Le_Systeme->Notificateur = new QSocketNotifier(Tube[0], QSocketNotifier::Read, this);
    connect(Le_Systeme->Notificateur, &QSocketNotifier::activated, this, [this] {
        unsigned char c = 0;
        // The pipe is non-blocking: once it is empty the read fails and ends the loop instead of
        // freezing the event loop.
        while (::read(Tube[0], &c, 1) == 1)
            entendre(causeDu(c));
    });
    // Installed last, so that no signal finds the pipe missing.
    for (int s : Signaux)
        std::signal(s, surSignal);
}

Interruption::~Interruption() {
    if (Le_Systeme->Notificateur) {
        // The default actions come back before the pipe closes; otherwise a late signal would
        // write to a closed or reused descriptor.
        for (int s : Signaux)
            std::signal(s, SIG_DFL);
        delete Le_Systeme->Notificateur;
        ::close(Tube[0]);
        ::close(Tube[1]);
        Tube[0] = Tube[1] = -1;
    }
    delete Le_Systeme;
}

QString Interruption::nom(Cause c) {
    switch (c) {
    case Cause::Aucune:
        return {};
    case Cause::Clavier:
        return u"SIGINT"_s;
    case Cause::Raccrochage:
        return u"SIGHUP"_s;
    case Cause::Fin:
        break;
    }
    return u"SIGTERM"_s;
}
