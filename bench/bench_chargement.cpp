// A load into the simulated robot, in real time: how much of it is the waits the panel's
// operations prescribe (Delay, and sleep inside GetAck), and how long a read-back takes per byte.
// One iteration each: a load is seconds of real time by design.
#include "compiler/Chargement.h"
#include "link/Liaison.h"
#include "session/PanneauEeprom.h"
#include "session/Session.h"
#include "sim/RobotSimule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// One byte as the compiler writes it, with its blank.
QString Texte_octet(int i) {
    return QString::number(i & 0xFF, 16).toUpper().rightJustified(2, u'0') + u' ';
}

// A code window of n bytes laid out as the compiler lays it out: sixteen a line.
QString codeDe(int n) {
    QString t;
    for (int i = 0; i < n; ++i) {
        t += Texte_octet(i);
        if (i % 16 == 15) t += u"\r\n"_s;
    }
    return t;
}

// The session over a real pseudo-terminal to the simulated robot, as `ormel --load` runs it.
struct Programme {
    RobotSimule robot;
    Session session;
    Chargement chargement{session, session.panneau()};
    bool pret = false;

    Programme() {
        QString e;
        if (!robot.demarrer(&e)) return;
        session.definirLigne(new Liaison);
        ReglagesLiaison r;
        r.peripherique = robot.chemin();
        session.definirReglages(r);
        pret = session.ouvrirPort();
    }
};

// Every wait ends with exactly one expiry of its timer, whose interval is the wait's length.
struct CompteAttentes {
    double ms = 0;
    QList<QMetaObject::Connection> liens;
    void suivre(QTimer* t) {
        liens << QObject::connect(t, &QTimer::timeout, t, [this, t] { ms += t->interval(); });
    }
    ~CompteAttentes() {
        for (const auto& l : liens)
            QObject::disconnect(l);
    }
};

void BM_Chargement(benchmark::State& state) {
    const int n = int(state.range(0));
    Programme p;
    if (!p.pret) {
        state.SkipWithError("le robot simulé n'a pas démarré");
        return;
    }
    const QString code = codeDe(n);
    double reel = 0, prescrit = 0;
    for (auto _ : state) {
        CompteAttentes c;
        c.suivre(&p.session.Timer3);
        c.suivre(&p.session.Timer_Delay);
        QElapsedTimer chrono;
        chrono.start();
        const BilanChargement b = p.chargement.Charger(code, u"0100"_s);
        reel = double(chrono.nsecsElapsed()) / 1e6;
        prescrit = c.ms;
        if (!b.reussi()) state.SkipWithError(qPrintable(b.message));
        state.SetIterationTime(reel / 1000.0);
    }
    state.counters["octets"] = n;
    state.counters["ms_reel"] = reel;
    state.counters["ms_attentes"] = prescrit;
    state.counters["rapport"] = prescrit > 0 ? reel / prescrit : 0;
    state.counters["ms_par_octet"] = reel / n;
}
BENCHMARK(BM_Chargement)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The read-back of --verify: "ADR H" and the start address, then one "READ" per byte.
void BM_Relecture(benchmark::State& state) {
    const int n = int(state.range(0));
    Programme p;
    if (!p.pret) {
        state.SkipWithError("le robot simulé n'a pas démarré");
        return;
    }
    Session& S = p.session;
    double reel = 0;
    for (auto _ : state) {
        QElapsedTimer chrono;
        chrono.start();
        S.EnvoyerConfirme(u"ADR H0100\r\n"_s);
        for (int i = 0; i < n; ++i) {
            if (S.EnvoyerConfirme(u"READ\r\n"_s) != 1 || S.Text5.texte().mid(2, 2) != u"0E"_s)
                state.SkipWithError("lecture sans réponse");
        }
        reel = double(chrono.nsecsElapsed()) / 1e6;
        state.SetIterationTime(reel / 1000.0);
    }
    state.counters["ms_par_octet"] = reel / n;
}
BENCHMARK(BM_Relecture)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
