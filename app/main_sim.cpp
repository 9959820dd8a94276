// ormel-sim: the simulated robot on its own, for any terminal program. Prints the device to
// open, then answers until SIGINT or SIGTERM; reads commands on its standard input meanwhile.
// With --executer it runs a program in its world instead, with no line at all; with --arene it
// shows its arena in a window as well.
#include "arene/FenetreArene.h"
#include "sim/ExecutionLigneDeCommande.h"
#include "sim/RobotSimule.h"
#include "texte/Texte.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* const Aide =
    "Utilisation : ormel-sim [options]\n"
    "\n"
    "Robot simulé d'Ormel sur un pseudo-terminal. Le programme écrit sur sa sortie\n"
    "standard, sur une seule ligne, le chemin du périphérique à ouvrir (avec Ormel ou\n"
    "tout autre terminal série), puis répond jusqu'à Ctrl+C (SIGINT) ou SIGTERM.\n"
    "Les réponses du robot sont décrites dans PROTOCOLE.md.\n"
    "\n"
    "Options :\n"
    "  -h, --help               affiche cette aide\n"
    "  --port L=HH              valeur (deux chiffres hexadécimaux) du port L (A, B ou C)\n"
    "                           rendue par PRA, PRB, PRC ; répétable (--port A=3F --port B=01)\n"
    "  --capteur HH             octet des capteurs au départ (envoie un rapport CAPTEUR)\n"
    "  --graine N               graine du tirage des fautes (1 par défaut)\n"
    "  --perte-ok P             probabilité (0 à 1, ou 20%) de ne pas envoyer un \"OK\"\n"
    "  --perte-echo P           probabilité de perdre l'écho de AH, AL, WD (commande non exécutée)\n"
    "  --corruption-echo P      probabilité d'altérer un chiffre de cet écho (commande non exécutée)\n"
    "  --retard MS              chaque réponse part MS millisecondes après sa ligne\n"
    "  --muet                   le robot n'exécute et ne répond plus rien\n"
    "  --vitesse-reelle         le robot répond à la vitesse que le programme a donnée au port\n"
    "                           (bits de départ et d'arrêt compris : 4800 bauds 8N1 font 480\n"
    "                           caractères par seconde), et met 5 ms à écrire un octet de son\n"
    "                           EEPROM ; sans elle, il répond aussitôt\n"
    "  --ecriture MS            temps d'écriture d'un octet de l'EEPROM (0 à 1000 ms, décimales\n"
    "                           permises ; 5 avec --vitesse-reelle, 0 sans)\n"
    "  --journal                écrit chaque ligne reçue sur la sortie d'erreur\n"
    "  --arene                  montre l'arène du robot dans une fenêtre (le robot, ses\n"
    "                           capteurs, son programme) ; fermer la fenêtre arrête ormel-sim\n"
    "\n"
    "Commandes lues sur l'entrée standard, une par ligne :\n"
    "  capteur HH               change l'octet des capteurs (rapport CAPTEUR s'il change)\n"
    "  port L HH                change la valeur du port L\n"
    "  muet on|off              le robot se tait ou reprend\n"
    "  retard MS                change le retard des réponses\n"
    "  raccrocher               ferme la ligne (le programme voit une coupure)\n"
    "  revenir                  la ligne revient au même chemin (nouvel avis RESET)\n"
    "  envoyer TEXTE            envoie TEXTE suivi de CR LF (\\r \\n \\t \\\\ \\xHH reconnus)\n"
    "  envoyer-brut TEXTE       envoie TEXTE tel quel, sans fin de ligne\n"
    "  etat                     affiche l'adresse courante, l'état de marche et les fautes\n"
    "\n"
    "Exécution sans ligne ni pseudo-terminal :\n"
    "  ormel-sim --executer FICHIER [--start HHHH] [--duree S] [--trace]\n"
    "  --executer FICHIER       le robot exécute FICHIER dans son arène et écrit son état\n"
    "                           final ; FICHIER est un programme du robot (compilé comme\n"
    "                           par ormel --compile) ou le texte de la fenêtre de code (que\n"
    "                           des paires hexadécimales ou XX, séparées par des blancs)\n"
    "  --start HHHH             adresse de chargement et de départ (0100 par défaut)\n"
    "  --duree S                secondes de temps du robot (10 par défaut, 86400 au plus) ;\n"
    "                           l'exécution s'arrête plus tôt si le programme s'arrête\n"
    "  --trace                  écrit chaque instruction (temps, adresse, code, instruction,\n"
    "                           octet des capteurs, x, y, cap) et chaque ligne envoyée\n"
    "  Code de sortie : 0 terminé sur END, 1 fichier illisible ou code trop long pour\n"
    "  l'EEPROM, 2 arguments invalides, 3 arrêté sur une faute, 4 toujours en marche\n"
    "  à la fin de la durée.\n";

int TubeSignal[2] = {-1, -1};

void surSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(TubeSignal[1], &c, 1);
}

void erreur(const QString& texte) {
    std::fprintf(stderr, "ormel-sim : %s\n", texte.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Two hexadecimal digits (one is accepted), strictly.
bool lireOctet(const QString& texte, int* valeur) {
    bool ok = false;
    const uint v = texte.toUInt(&ok, 16);
    if (!ok || texte.isEmpty() || texte.size() > 2) return false;
    *valeur = int(v);
    return true;
}

bool lireProbabilite(QString texte, double* valeur) {
    double echelle = 1;
    if (texte.endsWith(QLatin1Char('%'))) {
        texte.chop(1);
        echelle = 100;
    }
    bool ok = false;
    const double v = texte.toDouble(&ok) / echelle;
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
    const QByteArray brut = Texte::versOctets(texte);
    for (qsizetype i = 0; i < brut.size(); ++i) {
        const char c = brut[i];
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
            octets += char(brut.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            octets += s;
    }
    return octets;
}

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
            Lecteur.setEnabled(false); // end of input: keep answering until a signal
            return;
        }
        Tampon.append(tampon, n);
        qsizetype fin;
        while ((fin = Tampon.indexOf('\n')) >= 0) {
            QByteArray ligne = Tampon.left(fin);
            Tampon.remove(0, fin + 1);
            if (ligne.endsWith('\r')) ligne.chop(1);
            executer(QString::fromUtf8(ligne));
        }
    }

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
            Robot.envoyer(decoderTexte(ligne.mid(ligne.indexOf(u"envoyer-brut") + 13)));
        } else if (commande == u"etat" && mots.isEmpty()) {
            const RobotSimule::Fautes f = Robot.fautes();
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
    // Only the arena needs a display: without it the robot runs anywhere, a server included.
    bool fenetre = false, executer = false;
    for (int i = 1; i < argc; ++i) {
        fenetre = fenetre || std::strcmp(argv[i], "--arene") == 0;
        executer = executer || std::strcmp(argv[i], "--executer") == 0;
    }
    std::unique_ptr<QCoreApplication> application;
    if (fenetre && !executer)
        application = std::make_unique<QApplication>(argc, argv);
    else
        application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QCoreApplication::setApplicationName(QStringLiteral("ormel-sim"));
    if (executer) return executerEnLigneDeCommande(QCoreApplication::arguments(), stdout, stderr);

    QCommandLineParser parseur;
    const QCommandLineOption aide({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("L=HH"));
    const QCommandLineOption capteur(QStringLiteral("capteur"), QString(), QStringLiteral("HH"));
    const QCommandLineOption graine(QStringLiteral("graine"), QString(), QStringLiteral("N"));
    const QCommandLineOption perteOk(QStringLiteral("perte-ok"), QString(), QStringLiteral("P"));
    const QCommandLineOption perteEcho(QStringLiteral("perte-echo"), QString(), QStringLiteral("P"));
    const QCommandLineOption corruption(QStringLiteral("corruption-echo"), QString(), QStringLiteral("P"));
    const QCommandLineOption retard(QStringLiteral("retard"), QString(), QStringLiteral("MS"));
    const QCommandLineOption muet(QStringLiteral("muet"), QString());
    const QCommandLineOption journal(QStringLiteral("journal"), QString());
    const QCommandLineOption arene(QStringLiteral("arene"), QString());
    const QCommandLineOption vitesseReelle(QStringLiteral("vitesse-reelle"), QString());
    const QCommandLineOption ecriture(QStringLiteral("ecriture"), QString(), QStringLiteral("MS"));
    parseur.addOptions({aide, port, capteur, graine, perteOk, perteEcho, corruption, retard, muet, journal,
                        arene, vitesseReelle, ecriture});
    if (!parseur.parse(QCoreApplication::arguments())) {
        if (!parseur.unknownOptionNames().isEmpty())
            erreur(QStringLiteral("option inconnue : %1 (voir --help)")
                       .arg(parseur.unknownOptionNames().join(u", ")));
        else
            erreur(QStringLiteral("ligne de commande invalide : %1 (voir --help)").arg(parseur.errorText()));
        return 2;
    }
    if (parseur.isSet(aide)) {
        std::fputs(Aide, stdout);
        return 0;
    }
    if (!parseur.positionalArguments().isEmpty()) {
        erreur(QStringLiteral("argument inattendu : %1 (voir --help)")
                   .arg(parseur.positionalArguments().join(u" ")));
        return 2;
    }

    RobotSimule::Fautes fautes;
    auto invalide = [](const QString& option, const QString& valeur) {
        erreur(QStringLiteral("valeur invalide pour --%1 : « %2 »").arg(option, valeur));
        return 2;
    };
    if (parseur.isSet(graine)) {
        bool ok = false;
        fautes.graine = parseur.value(graine).toUInt(&ok);
        if (!ok) return invalide(graine.names().constFirst(), parseur.value(graine));
    }
    const std::pair<const QCommandLineOption*, double*> probabilites[] = {
        {&perteOk, &fautes.perteOk}, {&perteEcho, &fautes.perteEcho}, {&corruption, &fautes.corruptionEcho}};
    for (const auto& [option, champ] : probabilites)
        if (parseur.isSet(*option) && !lireProbabilite(parseur.value(*option), champ))
            return invalide(option->names().constFirst(), parseur.value(*option));
    if (parseur.isSet(retard) && !lireRetard(parseur.value(retard), &fautes.retardMs))
        return invalide(retard.names().constFirst(), parseur.value(retard));
    fautes.muet = parseur.isSet(muet);
    // A 24C256 stores a byte in 5 ms: what a robot on a real line takes.
    double ecritureMs = parseur.isSet(vitesseReelle) ? 5 : 0;
    if (parseur.isSet(ecriture)) {
        bool ok = false;
        ecritureMs = parseur.value(ecriture).toDouble(&ok);
        if (!ok || !(ecritureMs >= 0 && ecritureMs <= 1000))
            return invalide(ecriture.names().constFirst(), parseur.value(ecriture));
    }

    QList<std::pair<char, int>> ports;
    for (const QString& p : parseur.values(port)) {
        char l = 0;
        int v = 0;
        if (!lirePort(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1), &l, &v))
            return invalide(port.names().constFirst(), p);
        ports.append({l, v});
    }
    int octetCapteur = -1;
    if (parseur.isSet(capteur) && !lireOctet(parseur.value(capteur), &octetCapteur))
        return invalide(capteur.names().constFirst(), parseur.value(capteur));

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, TubeSignal) != 0) {
        erreur(QStringLiteral("socketpair impossible"));
        return 1;
    }
    struct sigaction sa {};
    sa.sa_handler = surSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    QSocketNotifier notificationSignal(TubeSignal[0], QSocketNotifier::Read);
    QObject::connect(&notificationSignal, &QSocketNotifier::activated, &app,
                     [] { QCoreApplication::quit(); });

    RobotSimule robot;
    robot.definirFautes(fautes);
    robot.suivreReglagesLigne(parseur.isSet(vitesseReelle));
    robot.definirTempsEcriture(std::chrono::microseconds(qint64(ecritureMs * 1000 + 0.5)));
    for (const auto& [l, v] : ports)
        robot.definirPort(l, v);
    if (parseur.isSet(journal))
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
    std::printf("%s\n", QFile::encodeName(robot.chemin()).constData());
    std::fflush(stdout);

    Commandes commandes(robot);
    std::unique_ptr<FenetreArene> vue;
    if (parseur.isSet(arene)) {
        vue = std::make_unique<FenetreArene>(robot);
        vue->show();
    }
    return app.exec();
}
