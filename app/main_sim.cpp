// ormel-sim: the simulated robot on its own, for any terminal program. Prints the device to
// open, then answers until SIGINT or SIGTERM; reads commands on its standard input meanwhile.
// With --executer it runs a program in its world instead, with no line at all; with --arene it
// shows its arena in a window as well.
#include "arene/FenetreArene.h"
#include "arguments/Arguments.h"
#include "interface/Placement.h"
#include "interface/PoseFenetre.h"
#include "sim/ExecutionLigneDeCommande.h"
#include "sim/RobotSimule.h"
#include "texte/Texte.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int TubeSignal[2] = {-1, -1};

// Only write is called here, as it is allowed in a signal handler; quitting is left to the
// notifier in main. The byte's value carries nothing.
void surSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(TubeSignal[1], &c, 1);
}

// Errors go to the standard error, which leaves the standard output to the device's path and the
// replies to "etat".
void erreur(const QString& texte) {
    std::fprintf(stderr, "ormel-sim : %s\n", texte.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Two hexadecimal digits (one is accepted), strictly.
bool lireOctet(const QString& texte, int* valeur) {
    bool ok = false;
    const uint v = texte.toUInt(&ok, 16);
    // Two digits at most keep the value within 0 to 255: "7" gives 7, "FF" gives 255, "100" is
    // refused. On refusal the caller's variable stays as it was.
    if (!ok || texte.isEmpty() || texte.size() > 2) return false;
    *valeur = int(v);
    return true;
}

// Takes a fraction or a percentage: "0.25" and "25%" both give 0.25, while "25" alone is refused
// as above 1. The text is passed by value because the sign is cut off it.
bool lireProbabilite(QString texte, double* valeur) {
    double echelle = 1;
    if (texte.endsWith(QLatin1Char('%'))) {
        texte.chop(1);
        echelle = 100;
    }
    bool ok = false;
    const double v = texte.toDouble(&ok) / echelle;
    // Written as a negation so that "nan", which fails both comparisons, is refused too.
    if (!ok || !(v >= 0 && v <= 1)) return false;
    *valeur = v;
    return true;
}

bool lireRetard(const QString& texte, int* ms) {
    bool ok = false;
    const int v = texte.toInt(&ok);
    if (!ok || v < 0 || v > 60000) return false;
    *ms = v;
    return true;
}

bool lirePort(const QString& lettre, const QString& valeur, char* l, int* v) {
    if (lettre.size() != 1) return false;
    // A lower-case letter is accepted. A character outside Latin-1 becomes 0 and fails the range
    // test that follows.
    const char c = lettre.toUpper().at(0).toLatin1();
    if (c < 'A' || c > 'C' || !lireOctet(valeur, v)) return false;
    *l = c;
    return true;
}

bool estHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The text of "envoyer", with its escapes, in the line's code page.
QByteArray decoderTexte(const QString& texte) {
    QByteArray octets;
    // The text becomes bytes before the escapes are read, so that \xE9 puts exactly the byte E9 on
    // the line, with no conversion after it.
    const QByteArray brut = Texte::versOctets(texte);
    for (qsizetype i = 0; i < brut.size(); ++i) {
        const char c = brut[i];
        // A backslash that ends the text has nothing to escape and is sent as it is.
        if (c != '\\' || i + 1 >= brut.size()) {
            octets += c;
            continue;
        }
        const char s = brut[++i];
        if (s == 'r')
            octets += '\r';
        else if (s == 'n')
            octets += '\n';
        else if (s == 't')
            octets += '\t';
        else if (s == 'x' && i + 2 < brut.size() && estHex(brut[i + 1]) && estHex(brut[i + 2])) {
            // i stands on the x: two more steps reach the second digit and the loop's own step
            // leaves it. Without two hexadecimal digits the x falls to the last branch, so "\xZ1"
            // sends "xZ1"; a doubled backslash sends one the same way.
            octets += char(brut.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            octets += s;
    }
    return octets;
}

// Reads commands from the standard input inside the event loop, so that the robot goes on
// answering between them. It keeps a reference to the robot, which must outlive it: main declares
// the robot first.
class Commandes : public QObject {
public:
    explicit Commandes(RobotSimule& robot) : Robot(robot), Lecteur(STDIN_FILENO, QSocketNotifier::Read) {
        connect(&Lecteur, &QSocketNotifier::activated, this, [this] { lire(); });
    }

private:
    void lire() {
        char tampon[4096];
        const ssize_t n = ::read(STDIN_FILENO, tampon, sizeof tampon);
        if (n <= 0) {
            // A descriptor at its end stays readable: left enabled, the notifier would fire
            // without pause.
            Lecteur.setEnabled(false); // end of input: keep answering until a signal
            return;
        }
        Tampon.append(tampon, n);
        qsizetype fin;
        // One read may bring several lines or a piece of one. Whole lines are executed in order
        // and the rest waits in Tampon for its newline, so a command may be longer than the 4096
        // bytes of a read.
        while ((fin = Tampon.indexOf('\n')) >= 0) {
            QByteArray ligne = Tampon.left(fin);
            Tampon.remove(0, fin + 1);
            if (ligne.endsWith('\r')) ligne.chop(1);
            executer(QString::fromUtf8(ligne));
        }
    }

    // Each test checks the command's name together with its arguments, so a known command with a
    // bad value, such as "retard 70000", falls through to the error at the end. A blank line does
    // nothing.
    void executer(const QString& ligne) {
        const QString commande = ligne.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        const QString reste = ligne.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty);
        const QStringList mots = reste.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        int v = 0;
        char lettre = 0;
        if (commande.isEmpty()) return;
        if (commande == u"capteur" && mots.size() == 1 && lireOctet(mots[0], &v)) {
            Robot.definirCapteur(v);
        } else if (commande == u"port" && mots.size() == 2 && lirePort(mots[0], mots[1], &lettre, &v)) {
            Robot.definirPort(lettre, v);
        } else if (commande == u"muet" && mots.size() == 1 && (mots[0] == u"on" || mots[0] == u"off")) {
            // The current faults are copied, changed in one field and handed back whole, so that
            // the other faults keep their settings.
            RobotSimule::Fautes f = Robot.fautes();
            f.muet = mots[0] == u"on";
            changerFautes(f);
        } else if (commande == u"retard" && mots.size() == 1 && lireRetard(mots[0], &v)) {
            RobotSimule::Fautes f = Robot.fautes();
            f.retardMs = v;
            changerFautes(f);
        } else if (commande == u"raccrocher" && mots.isEmpty()) {
            Robot.raccrocher();
        } else if (commande == u"revenir" && mots.isEmpty()) {
            QString raison;
            if (!Robot.revenir(&raison)) erreur(raison);
        } else if (commande == u"envoyer") {
            // Everything after the one blank that follows the command, blanks included.
            Robot.envoyer(decoderTexte(ligne.mid(ligne.indexOf(u"envoyer") + 8)) + "\r\n");
        } else if (commande == u"envoyer-brut") {
            // 13 is the twelve characters of the command and the one blank after it. The position
            // is searched for because blanks may precede the command. Unlike "envoyer", no CR LF
            // is added.
            Robot.envoyer(decoderTexte(ligne.mid(ligne.indexOf(u"envoyer-brut") + 13)));
        } else if (commande == u"etat" && mots.isEmpty()) {
            const RobotSimule::Fautes f = Robot.fautes();
            // The byte arrays built in the arguments live until the call ends, so the pointers
            // taken from them stay valid throughout the printing.
            std::printf("adresse %s, %s (depuis %s), muet %s, retard %d ms, graine %u, "
                        "OK supprimés %d, échos supprimés %d, échos altérés %d, ligne %s\n",
                        Texte::adresseHex(quint64(Robot.adresseCourante())).toLatin1().constData(),
                        Robot.enMarche() ? "en marche" : "arrêté",
                        Texte::adresseHex(quint64(Robot.adresseMarche())).toLatin1().constData(),
                        f.muet ? "oui" : "non", f.retardMs, f.graine, Robot.okSupprimes(),
                        Robot.echosSupprimes(), Robot.echosCorrompus(),
                        Robot.bauds() > 0 ? QByteArray::number(Robot.bauds()).append(" bauds").constData()
                                          : "sans vitesse");
            std::fflush(stdout);
        } else {
            erreur(QStringLiteral("commande inconnue ou mal formée : « %1 » (voir --help)").arg(ligne));
        }
    }

    // As definirFautes does, a change restarts the draws from the seed and clears the counters.
    void changerFautes(const RobotSimule::Fautes& f) { Robot.definirFautes(f); }

    RobotSimule& Robot;
    QSocketNotifier Lecteur;
    QByteArray Tampon;
};

} // namespace

int main(int argc, char* argv[]) {
    // The command line is read before any application object: only the arena needs a display,
    // and a refused line never does.
    const Arguments::Appel appel =
        Arguments::Appel::lire(Arguments::Executable::OrmelSim, Arguments::argumentsDuProcessus(argc, argv));
    if (appel.issue() != Arguments::Appel::Issue::Mode) return appel.conclure(stdout, stderr);
    // Declared before the robot, the notifiers and the arena window, hence destroyed after them;
    // its class depends on the mode, as a window needs a QApplication.
    std::unique_ptr<QCoreApplication> application;
    if (appel.mode() == Arguments::Mode::Arene)
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("ormel-sim"));
    // This mode uses none of what follows: no signal handler, no device and no commands on the
    // standard input.
    if (appel.mode() == Arguments::Mode::Execution) return executerEnLigneDeCommande(appel, stdout, stderr);

    // The robot's own values; the parser has checked the rest.
    RobotSimule::Fautes fautes;
    // Prints the refusal and gives the exit status, so that each check below can return it
    // directly.
    auto invalide = [](const QString& option, const QString& valeur) {
        return Arguments::refuser(Arguments::Executable::OrmelSim, stderr,
                                  QStringLiteral("valeur invalide pour --%1 : « %2 »").arg(option, valeur));
    };
    const QString graine = QStringLiteral("graine");
    if (appel.donnee(graine)) {
        bool ok = false;
        fautes.graine = appel.valeur(graine).toUInt(&ok);
        if (!ok) return invalide(graine, appel.valeur(graine));
    }
    // The pointers lead into fautes, so lireProbabilite fills the fields directly; an option not
    // given leaves its field at its default.
    const std::pair<QString, double*> probabilites[] = {
        {QStringLiteral("perte-ok"), &fautes.perteOk},
        {QStringLiteral("perte-echo"), &fautes.perteEcho},
        {QStringLiteral("corruption-echo"), &fautes.corruptionEcho}};
    for (const auto& [option, champ] : probabilites)
        if (appel.donnee(option) && !lireProbabilite(appel.valeur(option), champ))
            return invalide(option, appel.valeur(option));
    const QString retard = QStringLiteral("retard");
    if (appel.donnee(retard) && !lireRetard(appel.valeur(retard), &fautes.retardMs))
        return invalide(retard, appel.valeur(retard));
    fautes.muet = appel.donnee(u"muet");
    const QString redemarrage = QStringLiteral("reset-ouverture");
    if (appel.donnee(redemarrage)) {
        fautes.redemarrageOuverture = true;
        // The option takes either the word "ligne" or a delay from 0 to 60000 ms; the delay is
        // read only when the word is absent.
        fautes.demarrageLigne = appel.valeur(redemarrage) == u"ligne";
        if (!fautes.demarrageLigne && !lireRetard(appel.valeur(redemarrage), &fautes.demarrageMs))
            return invalide(redemarrage, appel.valeur(redemarrage));
    }
    const bool vitesseReelle = appel.donnee(u"vitesse-reelle");
    // A 24C256 stores a byte in 5 ms: what a robot on a real line takes.
    double ecritureMs = vitesseReelle ? 5 : 0;
    const QString ecriture = QStringLiteral("ecriture");
    // An explicit write time replaces the 5 ms of --vitesse-reelle, wherever the two stand on the
    // command line. Fractions of a millisecond are accepted.
    if (appel.donnee(ecriture)) {
        bool ok = false;
        ecritureMs = appel.valeur(ecriture).toDouble(&ok);
        if (!ok || !(ecritureMs >= 0 && ecritureMs <= 1000))
            return invalide(ecriture, appel.valeur(ecriture));
    }

    QList<std::pair<char, int>> ports;
    // The option may be repeated. "B=3F" splits at the first equals sign into "B" and "3F"; in
    // "A=1=2" the remainder "1=2" is refused as a byte.
    for (const QString& p : appel.valeurs(u"port")) {
        char l = 0;
        int v = 0;
        if (!lirePort(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1), &l, &v))
            return invalide(QStringLiteral("port"), p);
        ports.append({l, v});
    }
    // -1 stands for an option not given, since 0 is a valid sensor byte.
    int octetCapteur = -1;
    const QString capteur = QStringLiteral("capteur");
    if (appel.donnee(capteur) && !lireOctet(appel.valeur(capteur), &octetCapteur))
        return invalide(capteur, appel.valeur(capteur));

    // The pair must exist before the handlers are installed, as they write to its second end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, TubeSignal) != 0) {
        erreur(QStringLiteral("socketpair impossible"));
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = surSignal;
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls resume where they can. Otherwise a signal could make the read in
    // Commandes fail, which it takes for the end of input.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    // A signal that comes before the event loop runs is not lost: its byte waits in the socket
    // until the loop starts and quits.
    QSocketNotifier notificationSignal(TubeSignal[0], QSocketNotifier::Read);
    QObject::connect(&notificationSignal, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });

    RobotSimule robot;
    robot.definirFautes(fautes);
    robot.suivreReglagesLigne(vitesseReelle);
    // Milliseconds become whole microseconds, rounded to the nearest by the added half: 0.0126 ms
    // gives 12.6, then 13.1, cut to 13.
    robot.definirTempsEcriture(std::chrono::microseconds(qint64(ecritureMs * 1000 + 0.5)));
    for (const auto& [l, v] : ports)
        robot.definirPort(l, v);
    if (appel.donnee(u"journal"))
        robot.definirJournal([](const QByteArray& ligne) {
            const QByteArray texte = "<- " + Texte::visible(Texte::depuisOctets(ligne)).toLocal8Bit() + '\n';
            std::fputs(texte.constData(), stderr);
            std::fflush(stderr);
        });
    QString raison;
    if (!robot.demarrer(&raison)) {
        erreur(raison);
        return 1;
    }
    if (octetCapteur >= 0) robot.definirCapteur(octetCapteur);
    // Flushed at once because a script reading through a pipe waits for this path to open the
    // device, and the buffer would otherwise hold it back.
    std::printf("%s\n", QFile::encodeName(robot.chemin()).constData());
    std::fflush(stdout);

    Commandes commandes(robot);
    std::unique_ptr<FenetreArene> vue;
    if (appel.mode() == Arguments::Mode::Arene) {
        vue = std::make_unique<FenetreArene>(robot);
        // Centred, inside the screen with its frame once the window manager has put one.
        if (const QScreen* ecran = vue->screen()) {
            const QRect zone = ecran->availableGeometry();
            // The window shrinks only if it exceeds the available area less one margin on each
            // side.
            vue->resize(
                vue->size().boundedTo(zone.size() - QSize(2 * Placement::Marge, 2 * Placement::Marge)));
            Placement::poser(vue.get(), Placement::auCentre(vue->size(), zone), QMargins(), zone);
        }
        vue->show();
    }
    // quit ends the loop with 0, so SIGINT and SIGTERM give a normal exit status. The window and
    // the command reader are then destroyed before the robot they refer to.
    return app.exec();
}
