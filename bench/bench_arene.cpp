// Cost of the arena window over a simulated robot on its pseudo-terminal: 10 s with the robot
// still (the window should ask nothing), and 10 s with the robot driving round the arena (frames
// painted, CPU of the whole process and of the window's thread), at the robot's own pace and ten
// times as fast (a trail ten times as long, cut every few seconds). The same over the built-in
// robot of --simulateur, which runs on the window's thread; and that robot running a compiled
// program at x10, followed at its source (its statements tinted, the line under way highlighted in
// an editor beside it: the lines highlighted a second). Run it on a real display (Xvfb will
// do: QT_QPA_PLATFORM=xcb) for the painting and its flushing to cost what they cost.
//
// With --avant=DOSSIER (the bin/ folder of another build, today's for instance) it also runs the
// two programs that show the arena, `ormel-sim --arene` and `ormel --simulateur`, of that build
// and of this one side by side, as processes on the display, and prints the CPU of each (idle,
// running at x1, at x10, paused) and the ratio of this build's figure to the other's:
//
//   xvfb-run -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb build/bench/bench_arene
//       --avant=/chemin/vers/autre/build/bin [--echelles=1,1.5] [--duree=10]
//
// Each program is driven as a user would, with xdotool: ormel-sim's robot gets the program over
// the pseudo-terminal it prints; in ormel the program is typed in the editor, compiled, loaded
// ("Load rapide") and started with RUN_IN by clicks on the main window; the speed is set with the
// keyboard in the arena window. --echelles gives the screen scalings to measure at
// (QT_SCALE_FACTOR). Linux with X11 only.
#include "CpuProcessus.h"
#include "arene/FenetreArene.h"
#include "compiler/Compilateur.h"
#include "interface/ZoneTexte.h"
#include "sim/LigneSimulee.h"
#include "sim/RobotSimule.h"
#include "terminal/MarquesEditeur.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int Duree_Ms = 10000;

// V1 150, V2 150, BOUCLE: MF 0, R 1, IF CD GOTO TOURNE, GOTO BOUCLE,
// TOURNE: MB 0, R 2, MR 2, R 5, GOTO BOUCLE, compiled at 0100.
const QByteArray Demi_Tour("\x04\x96\x14\x96\x02\x00\x05\x01\x0B\x01\x0E\x01\x0D\x12\x0E\x01\x0D\x04"
                           "\x03\x00\x05\x02\x01\x02\x05\x05\x0E\x01\x0D\x04",
                           30);

double secondes(const rusage& u) {
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
double cpu(int qui) {
    rusage u{};
    getrusage(qui, &u);
    return secondes(u);
}

void patienter(int ms) {
    QEventLoop boucle;
    QTimer::singleShot(ms, Qt::PreciseTimer, &boucle, &QEventLoop::quit);
    boucle.exec();
}

// Duree_Ms of the window as it goes: the time measured, the CPU of the whole process and of the
// window's thread, the frames painted a second. Returns the seconds measured.
double mesurerFenetre(benchmark::State& etat, const FenetreArene& fenetre) {
    const int images = fenetre.imagesPeintes();
    const double processus = cpu(RUSAGE_SELF), fil = cpu(RUSAGE_THREAD);
    QElapsedTimer h;
    h.start();
    patienter(Duree_Ms);
    const double s = double(h.nsecsElapsed()) / 1e9;
    etat.SetIterationTime(s);
    etat.counters["cpu_processus_pourcent"] = 100 * (cpu(RUSAGE_SELF) - processus) / s;
    etat.counters["cpu_fenetre_pourcent"] = 100 * (cpu(RUSAGE_THREAD) - fil) / s;
    etat.counters["images_par_s"] = (fenetre.imagesPeintes() - images) / s;
    return s;
}

// The robot on its pseudo-terminal, in a thread of its own.
struct SurPty {
    RobotSimule robot;
    bool demarrer() { return robot.demarrer(); }
    void charger(const QByteArray& octets) { robot.ecrireEeprom(0x100, octets); }
};
// The built-in robot, on the event loop's thread.
struct Integre {
    LigneSimulee robot;
    bool demarrer() { return robot.ouvrir(ReglagesLiaison()); }
    void charger(const QByteArray& octets) { robot.robot().ecrireEeprom(0x100, octets); }
};

template <class Banc> void mesurer(benchmark::State& etat, bool enMouvement, int facteur = 1) {
    for (auto _ : etat) {
        Banc banc;
        auto& robot = banc.robot;
        if (!banc.demarrer()) {
            etat.SkipWithError("robot simulé");
            return;
        }
        FenetreArene fenetre(robot);
        fenetre.show();
        robot.definirFacteurTemps(facteur);
        if (enMouvement) {
            banc.charger(Demi_Tour);
            robot.lancer(0x100);
        }
        patienter(1500); // shown, laid out, first frames
        mesurerFenetre(etat, fenetre);
        etat.counters["instructions_robot"] = double(robot.instantane().instructions);
        etat.counters["points_trainee"] = double(robot.instantane().trainee.size());
    }
}

// The built-in robot running the program compiled, followed at its source: the arena numbers and
// tints its statements, an editor box beside it highlights the line under way, as ormel's Text3
// does (its text the program's, its highlight moved whenever the line changes).
// Demi_Tour spends most of its time in its R; the loop without R moves the highlight at every
// refresh of the panel.
void source(benchmark::State& etat, const QString& texte) {
    const ProgrammeCompile p = Compilateur().Compiler(texte, QStringLiteral("0100"));
    for (auto _ : etat) {
        Integre banc;
        auto& robot = banc.robot;
        if (!banc.demarrer() || !p.diagnostics.isEmpty()) {
            etat.SkipWithError("robot simulé, ou programme compilé autrement");
            return;
        }
        FenetreArene fenetre(robot, [&p] { return p; });
        ZoneTexte editeur;
        editeur.definirTexte(p.source, true);
        MarquesEditeur marques(&editeur);
        marques.marquerCompilation(p);
        int changements = 0;
        fenetre.definirLiensSource({[] { return QList<int>(); }, [](int) {},
                                    [&](int adresse, bool tenu, bool decrit) {
                                        const int ligne = decrit && adresse >= 0 ? p.ligneDe(adresse) : 0;
                                        if (ligne != marques.ligneExecution()) ++changements;
                                        marques.montrerExecution(ligne, tenu);
                                    }});
        editeur.resize(170, 153);
        editeur.show();
        fenetre.show();
        robot.definirSource(Executeur::instructionsDe(p), {});
        robot.definirFacteurTemps(10);
        banc.charger(p.octets);
        robot.lancer(0x100);
        patienter(1500);
        const int avant = changements;
        const double s = mesurerFenetre(etat, fenetre);
        etat.counters["lignes_par_s"] = (changements - avant) / s;
    }
}

void Arene_Integre_Source_x10(benchmark::State& etat) {
    source(etat, QStringLiteral("V1 150\r\nV2 150\r\nBOUCLE:\r\nMF 0\r\nR 1\r\nIF CD GOTO TOURNE\r\n"
                                "GOTO BOUCLE\r\nTOURNE:\r\nMB 0\r\nR 2\r\nMR 2\r\nR 5\r\nGOTO BOUCLE\r\n"));
}
BENCHMARK(Arene_Integre_Source_x10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Integre_Source_Boucle_x10(benchmark::State& etat) {
    source(etat, QStringLiteral("V1 150\r\nV2 150\r\nBOUCLE:\r\nMF 0\r\nIF CD GOTO TOURNE\r\nV1 150\r\n"
                                "GOTO BOUCLE\r\nTOURNE:\r\nMR 2\r\nMF 0\r\nGOTO BOUCLE\r\n"));
}
BENCHMARK(Arene_Integre_Source_Boucle_x10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Repos(benchmark::State& etat) {
    mesurer<SurPty>(etat, false);
}
BENCHMARK(Arene_Repos)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Animation(benchmark::State& etat) {
    mesurer<SurPty>(etat, true);
}
BENCHMARK(Arene_Animation)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Animation_x10(benchmark::State& etat) {
    mesurer<SurPty>(etat, true, 10);
}
BENCHMARK(Arene_Animation_x10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Integre_Repos(benchmark::State& etat) {
    mesurer<Integre>(etat, false);
}
BENCHMARK(Arene_Integre_Repos)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Integre_Animation(benchmark::State& etat) {
    mesurer<Integre>(etat, true);
}
BENCHMARK(Arene_Integre_Animation)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void Arene_Integre_Animation_x10(benchmark::State& etat) {
    mesurer<Integre>(etat, true, 10);
}
BENCHMARK(Arene_Integre_Animation_x10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- two builds side by side

struct Reglages {
    QString avant;             // the other build's bin/ folder
    QString apres;             // this build's
    QList<double> echelles{1}; // QT_SCALE_FACTOR values
    int dureeMs = Duree_Ms;
};
Reglages Cote;

double pourcentSur(qint64 pid, int ms) {
    const double avant = cpuDuProcessus(pid);
    QElapsedTimer h;
    h.start();
    patienter(ms);
    const double apres = cpuDuProcessus(pid);
    return avant < 0 || apres < 0 ? -1 : 100 * (apres - avant) / (double(h.nsecsElapsed()) / 1e9);
}

QString xdotool(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(10000)) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The first visible window of that process with that title, once it is shown; empty if it is not
// within the ceiling.
QString fenetre(qint64 pid, const QString& titre) {
    QElapsedTimer h;
    h.start();
    while (h.elapsed() < 30000) {
        const QString w =
            xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), titre})
                .section(u'\n', 0, 0);
        if (!w.isEmpty()) return w;
        patienter(200);
    }
    return {};
}

// The pseudo-terminal ormel-sim prints.
QString pseudoTerminal(QProcess& p) {
    QElapsedTimer h;
    h.start();
    while (h.elapsed() < 30000) {
        if (p.canReadLine()) return QString::fromLocal8Bit(p.readLine()).trimmed();
        p.waitForReadyRead(200);
    }
    return {};
}

// The main window of ormel, clicked where its controls stand: their places in twips (the same in
// every build), a frame's children from the frame's corner, at the screen's scaling.
struct Principale {
    QString w;
    double echelle;
    void cliquer(int x, int y, int l, int h) const {
        const auto px = [this](int twips) { return QString::number(qRound(twips / 15.0 * echelle)); };
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), w, px(x + l / 2), px(y + h / 2)});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        patienter(300);
    }
};

// The program typed in the editor, compiled, loaded fast and started, as a user does it.
void lancerParLaFenetre(const QString& w, double echelle) {
    const Principale f{w, echelle};
    constexpr int Envoi_X = 5280, Envoi_Y = 480;        // the frame "Zone d'envoi"
    constexpr int Automate_X = 5160, Automate_Y = 4320; // the frame "Automate"
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), w});
    f.cliquer(5280, 4560, 615, 375);                            // COM: the "Automate" frame
    f.cliquer(Automate_X + 2880, Automate_Y + 240, 2535, 2295); // the editor Text3
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    for (const char* ligne : {"V1 150", "V2 150", "BOUCLE:", "MF 0", "R 1", "IF CD GOTO TOURNE",
                              "GOTO BOUCLE", "TOURNE:", "MB 0", "R 2", "MR 2", "R 5", "GOTO BOUCLE"}) {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
                 QString::fromLatin1(ligne)});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    }
    f.cliquer(Envoi_X + 4560, Envoi_Y + 1200, 855, 255);  // Compile
    f.cliquer(Envoi_X + 1800, Envoi_Y + 2640, 1215, 255); // Load rapide
    f.cliquer(Envoi_X + 4560, Envoi_Y + 1560, 855, 255);  // Load
    patienter(5000);                                      // 30 bytes at the robot's pace
    f.cliquer(Envoi_X + 4560, Envoi_Y + 1920, 855, 255);  // RUN_IN
}

// The robot's program written at 0100 and started, over its own line, answers drained as they come.
struct Ligne {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> lecteur;
    explicit Ligne(const QString& chemin) {
        fd = ::open(QFile::encodeName(chemin).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) return;
        lecteur = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(lecteur.get(), &QSocketNotifier::activated, [this] {
            char tampon[4096];
            while (::read(fd, tampon, sizeof tampon) > 0) {
            }
        });
    }
    ~Ligne() {
        lecteur.reset();
        if (fd >= 0) ::close(fd);
    }
    void envoyer(const QByteArray& ligne) {
        const QByteArray l = ligne + '\r';
        if (::write(fd, l.constData(), size_t(l.size())) != l.size())
            std::fprintf(stderr, "écriture perdue\n");
        patienter(5); // the robot takes a line at a time
    }
};

struct Mesure {
    double repos = -1, x1 = -1, x10 = -1, pause = -1;
};

// One program of one build: idle, then running Demi_Tour at x1 and at x10, then paused.
Mesure mesurerProgramme(const QString& dossier, bool ormel, double echelle, QString* erreur) {
    Mesure m;
    QTemporaryDir maison;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(echelle));
    // Settings and store in a folder of their own, not the user's.
    env.insert(QStringLiteral("HOME"), maison.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), maison.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), maison.path() + QStringLiteral("/data"));
    p.setProcessEnvironment(env);
    if (ormel) p.setStandardOutputFile(maison.path() + QStringLiteral("/sortie.txt"));
    p.setStandardErrorFile(maison.path() + QStringLiteral("/erreurs.txt"));
    p.start(dossier + (ormel ? QStringLiteral("/ormel") : QStringLiteral("/ormel-sim")),
            ormel ? QStringList{QStringLiteral("--simulateur")} : QStringList{QStringLiteral("--arene")});
    if (!p.waitForStarted(10000)) {
        *erreur = QStringLiteral("ne démarre pas : ") + p.errorString();
        return m;
    }
    const QString pty = ormel ? QString() : pseudoTerminal(p);
    const QString arene = fenetre(p.processId(), QStringLiteral("Arène du robot simulé"));
    const QString principale =
        ormel ? fenetre(p.processId(), QStringLiteral("Kelvo Robot Commander")) : QString();
    if ((!ormel && pty.isEmpty()) || arene.isEmpty() || (ormel && principale.isEmpty())) {
        *erreur = !ormel && pty.isEmpty() ? QStringLiteral("pas de pseudo-terminal du robot")
                  : arene.isEmpty()       ? QStringLiteral("pas de fenêtre de l'arène")
                                          : QStringLiteral("pas de fenêtre principale");
        p.kill();
        p.waitForFinished();
        return m;
    }
    patienter(2000); // laid out, shown, settled
    m.repos = pourcentSur(p.processId(), Cote.dureeMs);

    std::unique_ptr<Ligne> ligne;
    if (ormel) {
        lancerParLaFenetre(principale, echelle);
    } else {
        ligne = std::make_unique<Ligne>(pty);
        ligne->envoyer("ADR H0100");
        for (const char o : Demi_Tour)
            ligne->envoyer("WD " + QByteArray::number(quint8(o), 16).rightJustified(2, '0').toUpper());
        ligne->envoyer("ADR H0100");
        ligne->envoyer("RU");
    }
    patienter(1500);
    m.x1 = pourcentSur(p.processId(), Cote.dureeMs);

    // The speed box is the last control of the window's focus chain, Pause the first that can
    // take the focus while the robot runs: the same keys reach them in every build.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), arene});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
             QStringLiteral("shift+Tab"), QStringLiteral("ctrl+a"), QStringLiteral("1"), QStringLiteral("0"),
             QStringLiteral("Return")});
    patienter(1500);
    m.x10 = pourcentSur(p.processId(), Cote.dureeMs);

    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), arene});
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
             QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"),
             QStringLiteral("space")});
    patienter(1500);
    m.pause = pourcentSur(p.processId(), Cote.dureeMs);

    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished();
    }
    return m;
}

std::map<std::string, Mesure> Resultats;

void CoteACote(benchmark::State& etat, QString dossier, bool ormel, double echelle, std::string cle) {
    for (auto _ : etat) {
        QString erreur;
        QElapsedTimer h;
        h.start();
        const Mesure m = mesurerProgramme(dossier, ormel, echelle, &erreur);
        etat.SetIterationTime(double(h.nsecsElapsed()) / 1e9);
        if (!erreur.isEmpty()) {
            etat.SkipWithError(erreur.toLocal8Bit().constData());
            return;
        }
        etat.counters["cpu_repos_pourcent"] = m.repos;
        etat.counters["cpu_x1_pourcent"] = m.x1;
        etat.counters["cpu_x10_pourcent"] = m.x10;
        etat.counters["cpu_pause_pourcent"] = m.pause;
        Resultats[cle] = m;
    }
}

void enregistrerCoteACote() {
    for (const double echelle : Cote.echelles)
        for (const bool ormel : {false, true})
            for (const auto& [build, dossier] :
                 {std::pair{"avant", Cote.avant}, std::pair{"apres", Cote.apres}}) {
                const std::string nom = std::string(ormel ? "ormel_simulateur" : "ormel_sim_arene") + "/" +
                                        build + "/echelle_" + QString::number(echelle).toStdString();
                benchmark::RegisterBenchmark(("CoteACote/" + nom).c_str(), CoteACote, dossier, ormel, echelle,
                                             nom)
                    ->UseManualTime()
                    ->Iterations(1)
                    ->Unit(benchmark::kSecond);
            }
}

void resumer() {
    if (Resultats.empty()) return;
    std::printf("\nCPU d'un cœur (%%), cette construction (après) contre %s (avant) :\n",
                Cote.avant.toLocal8Bit().constData());
    // Titles padded by hand: printf counts the bytes of "é", not the characters.
    auto colonne = [](std::string t) {
        const auto caracteres = QString::fromStdString(t).size();
        return t + std::string(size_t(std::max<qsizetype>(0, 34 - caracteres)), ' ');
    };
    std::printf("%s %8s %8s %8s %8s\n", colonne("programme, échelle").c_str(), "repos", "x1", "x10", "pause");
    auto rang = [&colonne](const std::string& titre, const Mesure& m) {
        std::printf("%s %8.2f %8.2f %8.2f %8.2f\n", colonne(titre).c_str(), m.repos, m.x1, m.x10, m.pause);
    };
    for (const double echelle : Cote.echelles)
        for (const char* programme : {"ormel_sim_arene", "ormel_simulateur"}) {
            const std::string suffixe = "/echelle_" + QString::number(echelle).toStdString();
            const auto a = Resultats.find(std::string(programme) + "/avant" + suffixe);
            const auto b = Resultats.find(std::string(programme) + "/apres" + suffixe);
            const std::string titre = std::string(programme) + suffixe;
            if (a != Resultats.end()) rang(titre + " avant", a->second);
            if (b != Resultats.end()) rang(titre + " après", b->second);
            if (a != Resultats.end() && b != Resultats.end()) {
                auto r = [](double apres, double avant) { return avant > 0 ? apres / avant : 0.0; };
                const Mesure& x = a->second;
                const Mesure& y = b->second;
                rang(titre + " après/avant",
                     {r(y.repos, x.repos), r(y.x1, x.x1), r(y.x10, x.x10), r(y.pause, x.pause)});
            }
        }
}

// Takes the side-by-side options out of the command line before Google Benchmark reads it.
void lireOptions(int* argc, char** argv) {
    int garde = 1;
    for (int i = 1; i < *argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a.startsWith(u"--avant="))
            Cote.avant = a.mid(8);
        else if (a.startsWith(u"--echelles=")) {
            Cote.echelles.clear();
            for (const QString& e : a.mid(11).split(u','))
                if (e.toDouble() > 0) Cote.echelles << e.toDouble();
        } else if (a.startsWith(u"--duree="))
            Cote.dureeMs = qMax(1, a.mid(8).toInt()) * 1000;
        else
            argv[garde++] = argv[i];
    }
    *argc = garde;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    lireOptions(&argc, argv);
    QApplication app(argc, argv);
    Cote.apres = QStringLiteral(ORMEL_BIN);
    if (!Cote.avant.isEmpty()) {
        if (qgetenv("QT_QPA_PLATFORM") != "xcb" || xdotool({QStringLiteral("version")}).isEmpty())
            std::fprintf(stderr, "--avant demande un écran X11 (QT_QPA_PLATFORM=xcb) et xdotool\n");
        else
            enregistrerCoteACote();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    resumer();
    return 0;
}
