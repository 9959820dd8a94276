// The receive path as a user lives with it: a robot sending 48-byte lines at 960, 11,520 and
// 25,600 bytes a second into a full receive zone (and a code zone of about 20,000 characters),
// with the windows shown. Figures: CPU of the whole program, every thread counted (the robot runs
// in a child process); bytes that reached the receive zone against bytes sent; whether the boxes
// show all of it and their end; the longest time the interface thread was kept from its events;
// CPU at rest with the port open and after a hang-up; a flood of one MiB.
//
// BM_CoteACote runs two builds of the program side by side in one run, each a process of its own
// pinned to a core of its own, on a pseudo-terminal each, fed the same lines at the same moments
// by a paced writer, and compares their CPU (every thread counted, from /proc): this build's
// ormel against the one ORMEL_AVANT names, for instance
//   ORMEL_AVANT=/chemin/vers/ancien/ormel build/bench/bench_reception --benchmark_filter=CoteACote
// Under a display (QT_QPA_PLATFORM=xcb) the windows are drawn as a user sees them.
#include "CpuProcessus.h"
#include "RobotFils.h"
#include "interface/tests/VueDeZone.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <functional>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <termios.h>
#include <time.h>

using namespace robot_fils;
using namespace Qt::StringLiterals;

namespace {

// Every character that reached the receive zone, whether appended or as the new start of a zone
// emptied at its limit: the zone itself keeps only its last 5000.
struct CompteurZone {
    qint64 recus = 0;
    CompteurZone(Zone& z) {
        QObject::connect(&z, &Zone::ajoute, [this, &z](qsizetype debut) { recus += z.size() - debut; });
        QObject::connect(&z, &Zone::remplace, [this, &z](qsizetype, bool) { recus += z.size(); });
    }
};

// The longest gap between two ticks of a 1 ms timer: how long the thread was kept from its events.
// It costs CPU of its own, so it runs only where CPU is not the figure.
struct Surveillant {
    QTimer t;
    QElapsedTimer h;
    qint64 dernier = 0, pire = 0;
    Surveillant() {
        t.setInterval(1);
        t.setTimerType(Qt::PreciseTimer);
        QObject::connect(&t, &QTimer::timeout, [this] {
            const qint64 n = h.nsecsElapsed();
            pire = std::max(pire, n - dernier);
            dernier = n;
        });
        h.start();
        t.start();
    }
};

// The robot sends its lines at the rate for the run's length.
void parler(int debit) {
    LeRobot.lancer("rythme " + std::to_string(debit) + " " + std::to_string(Duree_s));
    Banc::patienter(Duree_s * 1000);
}

// What reached the zone once the robot has said it is done (its last lines may still be on
// their way).
qint64 compterJusquAuBout(const CompteurZone& compte, qint64 attendus) {
    LeRobot.attendreOk();
    attendre([&] { return compte.recus >= attendus; }, 30000);
    return compte.recus;
}

} // namespace

static void BM_Rythme(benchmark::State& etat) {
    const int debit = int(etat.range(0));
    for (auto _ : etat) {
        Programme b;
        if (!demarrer(b, etat) || !remplir(b, etat)) return;
        Session& s = b.session();
        Banc::patienter(200);
        etat.counters["zone_codes_car"] = double(s.Text2.size());
        const qint64 attendus = lignesDuRythme(debit, Duree_s) * Longueur_Ligne;

        // CPU: ten seconds with nothing of the benchmark's own running.
        CompteurZone compte(s.Text5);
        const double cpu0 = cpuProcessus();
        QElapsedTimer h;
        h.start();
        parler(debit);
        const double cpu = cpuProcessus() - cpu0;
        const double secondes = h.nsecsElapsed() / 1e9;
        etat.counters["cpu_pourcent"] = 100.0 * cpu / secondes;
        etat.counters["octets_envoyes"] = double(attendus);
        etat.counters["octets_zone"] = double(compterJusquAuBout(compte, attendus));
        // What the user sees: every character of both zones in their boxes, and their end.
        frm_Analyse_Bas_Niveau* f = b.F();
        etat.counters["vue_a_jour"] = attendre(
            [&] { return defautDeFin(*f->Text5).isEmpty() && defautDeFin(*f->Text2).isEmpty(); }, 5000);

        // The interface thread's longest block: the same run again, with the probe.
        CompteurZone compte2(s.Text5);
        Surveillant sonde;
        parler(debit);
        etat.counters["octets_zone_sonde"] = double(compterJusquAuBout(compte2, attendus));
        etat.counters["blocage_max_ms"] = sonde.pire / 1e6;
        etat.SetIterationTime(secondes);
    }
}
BENCHMARK(BM_Rythme)->Arg(960)->Arg(11520)->Arg(25600)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kSecond);

// ---------------------------------------------------------------- two builds side by side

namespace {

// One build of the program in a process of its own, on a pseudo-terminal the benchmark writes to.
struct Executable {
    pid_t pid = -1;
    int maitre = -1;
    QString esclave;
    QTemporaryDir dossier;

    bool lancer(const QByteArray& programme, int coeur, bool journal) {
        int e = -1;
        char nom[256];
        if (::openpty(&maitre, &e, nom, nullptr, nullptr) != 0) return false;
        termios t{};
        ::tcgetattr(e, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(e, TCSANOW, &t);
        ::fcntl(maitre, F_SETFL, ::fcntl(maitre, F_GETFL) | O_NONBLOCK);
        esclave = QString::fromLocal8Bit(nom);
        const QByteArray racine = QFile::encodeName(dossier.path());
        QList<QByteArray> args = {programme, "--com", "1=" + esclave.toLocal8Bit(), "--magasin",
                                  racine + "/PROG.AUT"};
        if (journal) args += {"--journal", racine + "/session.journal"};
        pid = ::fork();
        if (pid == 0) {
            cpu_set_t un;
            CPU_ZERO(&un);
            CPU_SET(coeur, &un);
            ::sched_setaffinity(0, sizeof un, &un);
            // Its settings and store of its own.
            ::setenv("HOME", racine.constData(), 1);
            ::setenv("XDG_CONFIG_HOME", (racine + "/config").constData(), 1);
            ::setenv("XDG_DATA_HOME", (racine + "/donnees").constData(), 1);
            const int rien = ::open("/dev/null", O_WRONLY);
            ::dup2(rien, 1);
            ::dup2(rien, 2);
            std::vector<char*> argv;
            for (QByteArray& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // The benchmark's end of the slave closes once the program holds it.
        const bool pret = attendreOuverture();
        ::close(e);
        return pret;
    }

    bool attendreOuverture() {
        QElapsedTimer h;
        h.start();
        while (h.elapsed() < 30000) {
            const QDir fds(u"/proc/%1/fd"_s.arg(pid));
            for (const QFileInfo& f : fds.entryInfoList(QDir::Files | QDir::System))
                if (f.symLinkTarget() == esclave) return true;
            ::usleep(20000);
        }
        return false;
    }

    double cpu() const { return cpuDuProcessus(pid); }

    void vider() const {
        char tampon[4096];
        while (::read(maitre, tampon, sizeof tampon) > 0) {
        }
    }

    ~Executable() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (maitre >= 0) ::close(maitre);
    }
};

// The last two cores the benchmark may run on, one for each build.
std::pair<int, int> deuxCoeurs() {
    cpu_set_t permis;
    CPU_ZERO(&permis);
    ::sched_getaffinity(0, sizeof permis, &permis);
    int a = -1, b = -1;
    for (int c = CPU_SETSIZE - 1; c >= 0 && b < 0; --c)
        if (CPU_ISSET(c, &permis)) (a < 0 ? a : b) = c;
    return {a, b < 0 ? a : b};
}

} // namespace

// Launches this build and the one ORMEL_AVANT names side by side, each on its own core, sends both
// the same envois lines at debit bytes a second, each at its own moment from the start (ligne(k)
// the k-th, longueur bytes each), and gives the benchmark both programs' CPU over those seconds.
// Returns those seconds, or 0 when it could not run (the reason is given to the benchmark).
static double coteACote(benchmark::State& etat, bool journal, int debit, qint64 envois, qsizetype longueur,
                        const std::function<QByteArray(qint64)>& ligne) {
    const QByteArray avant = qgetenv("ORMEL_AVANT");
    if (avant.isEmpty()) {
        etat.SkipWithError("ORMEL_AVANT ne nomme pas le programme à comparer");
        return 0;
    }
    const auto [c1, c2] = deuxCoeurs();
    Executable ancien, nouveau;
    if (!ancien.lancer(avant, c1, journal) || !nouveau.lancer(ORMEL_PROGRAMME, c2, journal)) {
        etat.SkipWithError("un des programmes n'a pas ouvert son port");
        return 0;
    }
    ::sleep(2); // both through their start
    const double a0 = ancien.cpu(), n0 = nouveau.cpu();
    timespec debut{};
    ::clock_gettime(CLOCK_MONOTONIC, &debut);
    for (qint64 k = 0; k < envois; ++k) {
        const qint64 ns = debut.tv_nsec + k * longueur * 1'000'000'000LL / debit;
        const timespec moment{debut.tv_sec + time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &moment, nullptr);
        const QByteArray l = ligne(k);
        for (const Executable* e : {&ancien, &nouveau}) {
            [[maybe_unused]] const ssize_t n = ::write(e->maitre, l.constData(), size_t(l.size()));
            e->vider();
        }
    }
    timespec fin{};
    ::clock_gettime(CLOCK_MONOTONIC, &fin);
    const double secondes = double(fin.tv_sec - debut.tv_sec) + (fin.tv_nsec - debut.tv_nsec) / 1e9;
    const double cpuAvant = 100.0 * (ancien.cpu() - a0) / secondes;
    const double cpuApres = 100.0 * (nouveau.cpu() - n0) / secondes;
    etat.SetIterationTime(secondes);
    etat.counters["cpu_avant_pourcent"] = cpuAvant;
    etat.counters["cpu_apres_pourcent"] = cpuApres;
    etat.counters["rapport"] = cpuAvant > 0 ? cpuApres / cpuAvant : 0;
    return secondes;
}

static void BM_CoteACote(benchmark::State& etat) {
    const int debit = int(etat.range(0));
    const bool journal = etat.range(1) != 0;
    for (auto _ : etat)
        if (coteACote(etat, journal, debit, lignesDuRythme(debit, Duree_s), Longueur_Ligne, ligneNumero) <= 0)
            return;
}
BENCHMARK(BM_CoteACote)
    ->ArgNames({"debit", "journal"})
    ->ArgsProduct({{960, 11520, 25600}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

static void BM_Flot(benchmark::State& etat) {
    const qint64 taille = etat.range(0);
    for (auto _ : etat) {
        Programme b;
        if (!demarrer(b, etat) || !remplir(b, etat)) return;
        Session& s = b.session();
        Banc::patienter(200);
        CompteurZone compte(s.Text5);
        Surveillant sonde;
        const double cpu0 = cpuProcessus();
        QElapsedTimer h;
        h.start();
        LeRobot.ordonner("flot " + std::to_string(taille));
        while (compte.recus < taille && h.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const double secondes = h.nsecsElapsed() / 1e9;
        const double cpu = cpuProcessus() - cpu0;
        etat.SetIterationTime(secondes);
        etat.counters["octets_par_s"] = compte.recus / secondes;
        etat.counters["octets_perdus"] = double(taille - compte.recus);
        etat.counters["blocage_max_ms"] = sonde.pire / 1e6;
        etat.counters["cpu_us_par_octet"] = cpu * 1e6 / double(std::max<qint64>(1, compte.recus));
    }
}
BENCHMARK(BM_Flot)->Arg(1024 * 1024)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// At rest: the port open and nothing coming, then the same after the robot hung up.
static void BM_Repos(benchmark::State& etat) {
    const bool raccroche = etat.range(0) != 0;
    for (auto _ : etat) {
        Programme b;
        if (!demarrer(b, etat) || !remplir(b, etat)) return;
        if (raccroche) {
            LeRobot.ordonner("raccrocher");
            if (!attendre([&] { return !b.session().PortOpen(); }, 30000)) {
                etat.SkipWithError("le raccrochage n'a pas été vu");
                return;
            }
        }
        Banc::patienter(1000);
        const double cpu0 = cpuProcessus();
        QElapsedTimer h;
        h.start();
        Banc::patienter(Duree_s * 1000);
        const double secondes = h.nsecsElapsed() / 1e9;
        etat.SetIterationTime(secondes);
        etat.counters["cpu_pourcent"] = 100.0 * (cpuProcessus() - cpu0) / secondes;
        if (raccroche) LeRobot.ordonner("revenir");
    }
}
BENCHMARK(BM_Repos)
    ->ArgName("raccroche")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Sensor reports alone at 25,600 bytes a second, "CAPTEUR = $hh" each a change of the byte (its
// bit 8 set: no pause of the display), into both builds side by side: this one keeps each report
// a minute for the sensor charts, the other did not.
static void BM_CoteACote_Rapports(benchmark::State& etat) {
    const int debit = int(etat.range(0));
    static const QByteArray Octets[] = {"18", "58", "98", "D8"};
    const qsizetype longueur = QByteArrayView("CAPTEUR = $18\r\n").size();
    const auto rapport = [](qint64 k) { return "CAPTEUR = $" + Octets[k % 4] + "\r\n"; };
    for (auto _ : etat) {
        const qint64 rapports = qint64(debit) * Duree_s / longueur;
        const double secondes = coteACote(etat, false, debit, rapports, longueur, rapport);
        if (secondes <= 0) return;
        etat.counters["rapports_par_s"] = double(rapports) / secondes;
    }
}
BENCHMARK(BM_CoteACote_Rapports)->ArgName("debit")->Arg(25600)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

ORMEL_BENCHMARK_ROBOT_FILS_MAIN()
