// The Windows half: the console calls its control handler on a thread of its own; the handler
// posts the cause to the event loop. For the console closed and the session ending, Windows ends
// the process as soon as the handler returns: the handler stays there while the load writes its
// summary and the program ends by itself with its own status (Windows allows some seconds).
#include "app/Interruption.h"

#include <QMetaObject>

#include <atomic>

#include <windows.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The one interruption listening now, read by the system's thread.
std::atomic<Interruption*> Ecoute{nullptr};
// Below the five seconds Windows gives a closed console's programs before it ends them.
constexpr DWORD Attente_Fin_ms = 4500;

} // namespace

struct Interruption::Systeme {
    bool Installe = false;

    static BOOL WINAPI surEvenement(DWORD evenement) {
        Cause cause = Cause::Fin; // CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT
        if (evenement == CTRL_C_EVENT || evenement == CTRL_BREAK_EVENT)
            cause = Cause::Clavier;
        else if (evenement == CTRL_CLOSE_EVENT)
            cause = Cause::Raccrochage;
        // Posted: the object lives in the event loop's thread, this is the system's.
        if (Interruption* i = Ecoute.load())
            QMetaObject::invokeMethod(
                i, [i, cause] { i->entendre(cause); }, Qt::QueuedConnection);
        if (cause != Cause::Clavier) ::Sleep(Attente_Fin_ms);
        return TRUE;
    }
};

Interruption::Interruption(QObject* parent) : QObject(parent), Le_Systeme(new Systeme) {
    Ecoute = this;
    Le_Systeme->Installe = ::SetConsoleCtrlHandler(&Systeme::surEvenement, TRUE) != 0;
}

Interruption::~Interruption() {
    if (Le_Systeme->Installe) ::SetConsoleCtrlHandler(&Systeme::surEvenement, FALSE);
    Ecoute = nullptr;
    delete Le_Systeme;
}

QString Interruption::nom(Cause c) {
    switch (c) {
    case Cause::Aucune:
        return {};
    case Cause::Clavier:
        return u"Ctrl+C"_s;
    case Cause::Raccrochage:
        return u"la fermeture de la console"_s;
    case Cause::Fin:
        break;
    }
    return u"la fin de la session Windows"_s;
}
