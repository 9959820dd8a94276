// A load into the simulated robot, in real time: how much of it is the waits the panel's
// operations prescribe (Delay, and sleep inside GetAck), and how long a read-back takes per byte.
// One iteration each: a load is seconds of real time by design.
#include "compiler/chargeur/Chargement.h"
#include "link/Liaison.h"
#include "session/PanneauEeprom.h"
#include "session/Session.h"
#include "sim/RobotSimule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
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
// reglages: the port's settings; with ligneReelle the robot keeps their speed and takes a
// 24C256's 5 ms to store each byte.
struct Programme {
    RobotSimule robot;
    Session session;
    Chargement chargement{session, session.panneau()};
    bool pret = false;

    explicit Programme(const QString& reglages = u"9600,N,8,1"_s, bool ligneReelle = false) {
        QString e;
        if (!robot.demarrer(&e)) return;
        if (ligneReelle) {
            robot.suivreReglagesLigne(true);
            robot.definirTempsEcriture(std::chrono::milliseconds(5));
        }
        session.definirLigne(new Liaison);
        ReglagesLiaison r;
        r.peripherique = robot.chemin();
        r.reglages = reglages;
        session.definirReglages(r);
        pret = session.ouvrirPort();
        // The robot says "RESET" when it starts, before it answers anything: once a first line is
        // answered, no notice can come in the middle of a load and stop it.
        pret = pret && session.EnvoyerConfirme(u"ADR H0000\r\n"_s) == 1;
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

// A load at the line's real speed, paced or fast, with a share of the robot's echoes lost:
// its time per byte against the time its characters take on the wire, the retries, and the
// EEPROM compared byte for byte with what it should hold. Arguments: bauds, fast (0 or 1),
// per cent of echoes lost, bytes.
void BM_ChargementLigne(benchmark::State& state) {
    const int bauds = int(state.range(0));
    const auto allure = state.range(1) ? Chargement::Allure::Rapide : Chargement::Allure::Cadencee;
    const double perte = double(state.range(2)) / 100.0;
    const int n = int(state.range(3));
    Programme p(u"%1,N,8,1"_s.arg(bauds), true);
    if (!p.pret) {
        state.SkipWithError("le robot simulé n'a pas démarré");
        return;
    }
    RobotSimule::Fautes f;
    f.graine = 7;
    f.perteEcho = perte;
    p.robot.definirFautes(f);
    const QString code = codeDe(n);
    QByteArray attendu = p.robot.eeprom();
    for (int i = 0; i < n; ++i)
        attendu[0x0100 + i] = char(i & 0xFF);
    // The lines of a load without a retry: the address, each byte's write and "+", and the high
    // byte again where "+" enters a new page.
    int lignesSansReprise = 2 + 2 * n;
    for (int i = 1; i <= n; ++i)
        if (((0x0100 + i) & 0xFF) == 0) ++lignesSansReprise;

    double reel = 0, caracteres = 0, reprises = 0, prescrit = 0;
    bool juste = false;
    for (auto _ : state) {
        p.robot.effacerHistorique();
        const qint64 lusAvant = p.session.ligne()->octetsLus();
        CompteAttentes c;
        c.suivre(&p.session.Timer3);
        c.suivre(&p.session.Timer_Delay);
        QElapsedTimer chrono;
        chrono.start();
        const BilanChargement b = p.chargement.Charger(code, u"0100"_s, allure);
        reel = double(chrono.nsecsElapsed()) / 1e6;
        prescrit = c.ms;
        // Both ways: what the robot received, and what the PC read from it.
        caracteres = double(p.robot.octetsRecus().size() + (p.session.ligne()->octetsLus() - lusAvant));
        reprises = double(p.robot.lignesRecues().size() - lignesSansReprise);
        juste = p.robot.eeprom() == attendu;
        if (!b.reussi()) state.SkipWithError(qPrintable(b.message));
        state.SetIterationTime(reel / 1000.0);
    }
    // The line's characters per second: start bit, eight data bits, stop bit.
    const double caracteresParSeconde = double(bauds) / 10.0;
    const double filParOctet = caracteres / n / caracteresParSeconde * 1000.0;
    state.counters["octets"] = n;
    state.counters["ms_par_octet"] = reel / n;
    state.counters["car_par_octet"] = caracteres / n;
    state.counters["fil_ms_par_octet"] = filParOctet;
    state.counters["rapport_fil"] = reel / n / filParOctet;
    state.counters["reprises"] = reprises;
    state.counters["echos_perdus"] = p.robot.echosSupprimes();
    state.counters["eeprom_juste"] = juste ? 1 : 0;
    state.counters["s_pour_8Kio"] = reel / n * 8192 / 1000.0;
    // The fixed waits: the paced load's pauses and polls, the fast load's pauses after time-outs.
    state.counters["ms_attentes"] = prescrit;
    state.counters["rapport_attentes"] = prescrit > 0 ? reel / prescrit : 0;
}
// Paced rows on 64 bytes (a paced 1 KiB takes five minutes), fast rows on 1 KiB.
void lignes(benchmark::internal::Benchmark* b) {
    for (int bauds : {4800, 9600, 115200})
        for (int rapide : {0, 1})
            for (int perte : {0, 10})
                b->Args({bauds, rapide, perte, rapide ? 1024 : 64});
}
BENCHMARK(BM_ChargementLigne)
    ->Apply(lignes)
    ->ArgNames({"bauds", "rapide", "perte_pc", "octets"})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
