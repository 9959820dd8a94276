// What the benchmarks that run the whole program stand on: the simulated robot in a child
// process made before anything else (so the program's CPU is its own, without the robot's thread
// or the pacing of its lines), and the program started against it as a user starts it.
#pragma once

#include "app/Demarrage.h"
#include "app/tests/Banc.h"
#include "session/Session.h"
#include "sim/RobotSimule.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace robot_fils {

constexpr int Longueur_Ligne = 48;
constexpr int Duree_s = 10;

// ---------------------------------------------------------------- the robot's process

// Line k of a paced run: 46 visible characters and CR LF (each with a code of two digits, so a
// full receive zone makes a code zone of about 20,000 characters), nothing the program reacts to
// ("OK", "RESET", "CAPTEUR").
inline QByteArray ligneNumero(qint64 k) {
    QByteArray l = QByteArray::number(k).rightJustified(8, '0');
    l += ' ';
    for (int i = 0; l.size() < Longueur_Ligne - 2; ++i)
        l += char('A' + (k + i) % 26);
    return l + "\r\n";
}

inline qint64 lignesDuRythme(int octetsParSeconde, int secondes) {
    return qint64(octetsParSeconde) * secondes / Longueur_Ligne;
}

inline bool lireLigne(int fd, std::string* ligne) {
    ligne->clear();
    char c;
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n') return true;
        *ligne += c;
    }
    return false;
}

inline void ecrireLigne(int fd, const std::string& ligne) {
    const std::string l = ligne + '\n';
    [[maybe_unused]] const ssize_t n = ::write(fd, l.data(), l.size());
}

// The child: a simulated robot that sends what it is told, when it is told.
[[noreturn]] inline void hoteRobot(int fd) {
    {
        RobotSimule robot;
        QString erreur;
        if (!robot.demarrer(&erreur)) {
            ecrireLigne(fd, "erreur " + erreur.toStdString());
            ::_exit(1);
        }
        ecrireLigne(fd, robot.chemin().toStdString());
        std::string ordre;
        while (lireLigne(fd, &ordre)) {
            long a = 0, b = 0;
            if (std::sscanf(ordre.c_str(), "remplir %ld", &a) == 1) {
                QByteArray t;
                for (qint64 k = 0; t.size() < a; ++k)
                    t += ligneNumero(k);
                t.truncate(a);
                robot.envoyer(t);
            } else if (std::sscanf(ordre.c_str(), "rythme %ld %ld", &a, &b) == 2) {
                // Each line leaves at its own moment, measured from the start, so the rate holds
                // whatever one send costs. "arret" ends the run early.
                const qint64 n = lignesDuRythme(int(a), int(b));
                const auto debut = std::chrono::steady_clock::now();
                for (qint64 k = 0; k < n; ++k) {
                    const auto moment =
                        debut + std::chrono::nanoseconds(k * Longueur_Ligne * 1'000'000'000LL / a);
                    const auto reste = std::max(moment - std::chrono::steady_clock::now(),
                                                std::chrono::steady_clock::duration::zero());
                    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(reste).count();
                    const timespec delai{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
                    pollfd p{fd, POLLIN, 0};
                    if (::ppoll(&p, 1, &delai, nullptr) > 0) {
                        std::string arret;
                        lireLigne(fd, &arret);
                        break;
                    }
                    robot.envoyer(ligneNumero(k));
                }
            } else if (std::sscanf(ordre.c_str(), "flot %ld", &a) == 1) {
                QByteArray flot(qsizetype(a), '\0');
                for (qsizetype i = 0; i < a; ++i)
                    flot[i] = char('A' + i % 26);
                robot.envoyer(flot);
            } else if (ordre == "muet" || ordre == "parle") {
                RobotSimule::Fautes f;
                f.muet = ordre == "muet";
                robot.definirFautes(f);
            } else if (ordre == "raccrocher")
                robot.raccrocher();
            else if (ordre == "revenir")
                robot.revenir();
            else if (ordre == "fin")
                break;
            ecrireLigne(fd, "ok");
        }
    }
    ::_exit(0);
}

struct Robot {
    int fd = -1;
    pid_t pid = -1;
    QString chemin;

    bool demarrer() {
        int s[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s) != 0) return false;
        pid = ::fork();
        if (pid == 0) {
            ::close(s[0]);
            hoteRobot(s[1]);
        }
        ::close(s[1]);
        fd = s[0];
        std::string l;
        if (!lireLigne(fd, &l) || l.rfind("erreur", 0) == 0) return false;
        chemin = QString::fromStdString(l);
        return true;
    }
    // Waits for the child's "ok": it has taken the order (a paced run is over).
    void ordonner(const std::string& ordre) {
        ecrireLigne(fd, ordre);
        std::string l;
        lireLigne(fd, &l);
    }
    // An order whose end is waited for later, with the program's events flowing meanwhile (a paced
    // run ends at its time, or on "arret").
    void lancer(const std::string& ordre) { ecrireLigne(fd, ordre); }
    void attendreOk() {
        std::string l;
        lireLigne(fd, &l);
    }
    void arreter() {
        if (pid <= 0) return;
        ecrireLigne(fd, "fin");
        ::waitpid(pid, nullptr, 0);
        ::close(fd);
        pid = -1;
    }
};
inline Robot LeRobot;

// ---------------------------------------------------------------- the program's side

inline double cpuProcessus() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The program as a user starts it, against the child's robot, its main window shown: nothing of
// the test fixture runs beside it (no robot thread, no timer looking for message boxes).
struct Programme {
    QTemporaryDir dossier;
    Demarrage::Programme* p = nullptr;
    Session& session() const { return p->session(); }
    frm_Analyse_Bas_Niveau* F() const { return p->principale(); }
    ~Programme() {
        if (!p) return;
        Demarrage::Arreter();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

inline bool demarrer(Programme& b, benchmark::State& etat) {
    QSettings(QStringLiteral("Ormel"), QStringLiteral("Ormel")).clear();
    Demarrage::Options o;
    o.magasin = b.dossier.filePath(QStringLiteral("PROG.AUT"));
    for (int n = 1; n <= 4; ++n)
        o.peripheriques[n] = LeRobot.chemin;
    b.p = Demarrage::Demarrer(o);
    if (!b.p || !b.F() || !b.F()->isVisible() || !b.session().PortOpen()) {
        etat.SkipWithError("le programme n'a pas démarré sur le robot");
        return false;
    }
    return true;
}

inline bool attendre(const std::function<bool()>& fini, int plafond_ms) {
    QElapsedTimer h;
    h.start();
    while (!fini() && h.elapsed() < plafond_ms)
        Banc::patienter(5);
    return fini();
}

// The receive zone full and the code zone with it, as after a while of any robot's talk.
inline bool remplir(Programme& b, benchmark::State& etat) {
    Session& s = b.session();
    LeRobot.ordonner("remplir 4990");
    if (attendre([&] { return s.Text5.size() >= 4990; }, 30000)) return true;
    etat.SkipWithError("zone non remplie");
    return false;
}

} // namespace robot_fils

// main(): the robot's process first, then the program's display (headless unless one is asked
// for) and Google Benchmark's run.
#define ORMEL_BENCHMARK_ROBOT_FILS_MAIN()                                                                    \
    int main(int argc, char** argv) {                                                                        \
        if (!robot_fils::LeRobot.demarrer()) {                                                               \
            std::fprintf(stderr, "robot simulé : pas démarré\n");                                            \
            return 1;                                                                                        \
        }                                                                                                    \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");          \
        {                                                                                                    \
            QApplication app(argc, argv);                                                                    \
            preparerEssais();                                                                                \
            benchmark::Initialize(&argc, argv);                                                              \
            benchmark::RunSpecifiedBenchmarks();                                                             \
            benchmark::Shutdown();                                                                           \
        }                                                                                                    \
        robot_fils::LeRobot.arreter();                                                                       \
        return 0;                                                                                            \
    }
