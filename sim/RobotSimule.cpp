#include "sim/RobotSimule.h"

#include "sim/ReglagesPty.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString raisonSysteme(const char* quoi) {
    return QStringLiteral("%1 : %2").arg(QLatin1String(quoi), QString::fromLocal8Bit(std::strerror(errno)));
}

void fermerFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool ajouterDrapeaux(int fd, int drapeauxFd, int drapeauxStatut) {
    const int fdf = ::fcntl(fd, F_GETFD);
    const int stf = ::fcntl(fd, F_GETFL);
    return fdf >= 0 && stf >= 0 && ::fcntl(fd, F_SETFD, fdf | drapeauxFd) == 0 &&
           ::fcntl(fd, F_SETFL, stf | drapeauxStatut) == 0;
}

} // namespace

RobotSimule::RobotSimule() : Dossier(QDir::tempPath() + QStringLiteral("/ormel-robot-XXXXXX")) {
    // QSerialPort takes a lock file named after the device: a name of its own per robot lets
    // several simulated robots run side by side.
    if (Dossier.isValid())
        Lien = Dossier.path() + QStringLiteral("/ttyRobot-") + QFileInfo(Dossier.path()).fileName().right(6);
}

RobotSimule::~RobotSimule() {
    {
        std::lock_guard l(Verrou);
        Arret = true;
        reveiller();
    }
    if (Fil.joinable()) Fil.join();
    std::lock_guard l(Verrou);
    fermerPty();
    fermerFd(Tube[0]);
    fermerFd(Tube[1]);
    fermerFd(Veilleur);
}

bool RobotSimule::ouvrirPty(QString* erreur) {
    auto echec = [&](const QString& raison) {
        fermerFd(Maitre);
        fermerFd(Esclave);
        if (erreur) *erreur = QStringLiteral("Robot simulé : %1").arg(raison);
        return false;
    };
    if (!Dossier.isValid())
        return echec(QStringLiteral("dossier temporaire impossible à créer (%1)").arg(Dossier.errorString()));
    if (::openpty(&Maitre, &Esclave, nullptr, nullptr, nullptr) != 0) return echec(raisonSysteme("openpty"));
    termios t{};
    if (::tcgetattr(Esclave, &t) != 0) return echec(raisonSysteme("tcgetattr"));
    ::cfmakeraw(&t);
    if (::tcsetattr(Esclave, TCSANOW, &t) != 0) return echec(raisonSysteme("tcsetattr"));
    if (!ajouterDrapeaux(Maitre, FD_CLOEXEC, O_NONBLOCK) || !ajouterDrapeaux(Esclave, FD_CLOEXEC, 0))
        return echec(raisonSysteme("fcntl"));
    const char* nom = ::ptsname(Maitre);
    if (!nom) return echec(raisonSysteme("ptsname"));

    // The link is replaced in one step, so a program looking for the device never sees a
    // half-made one.
    const QByteArray lien = QFile::encodeName(Lien);
    const QByteArray provisoire = lien + ".nouveau";
    ::unlink(provisoire.constData());
    if (::symlink(nom, provisoire.constData()) != 0) return echec(raisonSysteme("symlink"));
    if (::rename(provisoire.constData(), lien.constData()) != 0) {
        ::unlink(provisoire.constData());
        return echec(raisonSysteme("rename"));
    }
    // Every opening of the device by a program is seen, for a robot that restarts then.
    if (Veilleur >= 0) {
        if (Veille >= 0) ::inotify_rm_watch(Veilleur, Veille);
        Veille = ::inotify_add_watch(Veilleur, nom, IN_OPEN);
    }
    LigneMorte = false;
    Bout.couper();
    return true;
}

void RobotSimule::fermerPty() {
    if (Maitre < 0) return;
    fermerFd(Maitre);
    fermerFd(Esclave);
    ::unlink(QFile::encodeName(Lien).constData());
    Sortie.clear();
    Bout.couper();
}

void RobotSimule::reveiller() {
    if (Tube[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(Tube[1], &c, 1); // a full pipe is awake anyway
    }
}

bool RobotSimule::demarrer(QString* erreur) {
    std::lock_guard l(Verrou);
    if (Fil.joinable()) {
        if (erreur) *erreur = QStringLiteral("Robot simulé : déjà démarré");
        return false;
    }
    if (::pipe2(Tube, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (erreur) *erreur = QStringLiteral("Robot simulé : %1").arg(raisonSysteme("pipe"));
        return false;
    }
    Veilleur = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC); // without it, no restart on opening
    if (!ouvrirPty(erreur)) {
        fermerFd(Tube[0]);
        fermerFd(Tube[1]);
        fermerFd(Veilleur);
        return false;
    }
    // The notice of its start is on the line when this returns, not whenever the thread gets
    // to it: a program that opens the line afterwards finds it there, as it would find a robot's
    // that was switched on first.
    const auto maintenant = Horloge::now();
    Bout.envoyer(QByteArrayLiteral("RESET\r\n"), maintenant);
    Sortie += Bout.aEmettre(maintenant);
    ecrireSortie();
    Fil = std::thread([this] { boucle(); });
    return true;
}

QString RobotSimule::chemin() const {
    std::lock_guard l(Verrou);
    return Lien;
}

void RobotSimule::envoyer(const QByteArray& octets) {
    std::lock_guard l(Verrou);
    if (Maitre < 0) return;
    Bout.envoyer(copieProfonde(octets), Horloge::now());
    reveiller();
}

QList<QByteArray> RobotSimule::lignesRecues() const {
    std::lock_guard l(Verrou);
    QList<QByteArray> copie;
    const QList<BoutRobot::LigneRecue>& lignes = Bout.lignes();
    copie.reserve(lignes.size());
    for (const BoutRobot::LigneRecue& ligne : lignes)
        copie.append(copieProfonde(ligne.texte));
    return copie;
}

QList<BoutRobot::LigneRecue> RobotSimule::lignesDatees() const {
    std::lock_guard l(Verrou);
    QList<BoutRobot::LigneRecue> copie;
    const QList<BoutRobot::LigneRecue>& lignes = Bout.lignes();
    for (const BoutRobot::LigneRecue& ligne : lignes)
        copie.append({copieProfonde(ligne.texte), ligne.quand});
    return copie;
}

void RobotSimule::definirVitesse(int bauds, double bitsParCaractere) {
    std::lock_guard l(Verrou);
    Bout.definirVitesse(bauds, bitsParCaractere);
}

void RobotSimule::definirTempsEcriture(std::chrono::microseconds duree) {
    std::lock_guard l(Verrou);
    Bout.definirTempsEcriture(duree);
}

void RobotSimule::suivreReglagesLigne(bool suivre) {
    std::lock_guard l(Verrou);
    SuivreReglages = suivre;
    lireReglagesLigne();
}

int RobotSimule::bauds() const {
    std::lock_guard l(Verrou);
    return Bout.bauds();
}

void RobotSimule::lireReglagesLigne() {
    ReglagesPty r;
    if (SuivreReglages && lireReglagesPty(Esclave, &r) &&
        (r.bauds != Bout.bauds() || r.bitsParCaractere != Bout.bitsParCaractere()))
        Bout.definirVitesse(r.bauds, r.bitsParCaractere);
}

QByteArray RobotSimule::octetsRecus() const {
    std::lock_guard l(Verrou);
    return copieProfonde(Bout.octets());
}

void RobotSimule::effacerHistorique() {
    std::lock_guard l(Verrou);
    Bout.effacerHistorique();
}

QByteArray RobotSimule::eeprom() const {
    std::lock_guard l(Verrou);
    return copieProfonde(Logique.eeprom());
}

void RobotSimule::ecrireEeprom(int adresse, const QByteArray& octets) {
    std::lock_guard l(Verrou);
    Logique.ecrireEeprom(adresse, octets); // copied byte by byte
    changer();
}

int RobotSimule::adresseCourante() const {
    std::lock_guard l(Verrou);
    return Logique.adresseCourante();
}

bool RobotSimule::enMarche() const {
    std::lock_guard l(Verrou);
    return Logique.enMarche();
}

int RobotSimule::adresseMarche() const {
    std::lock_guard l(Verrou);
    return Logique.adresseMarche();
}

void RobotSimule::definirPort(char lettre, int valeur) {
    std::lock_guard l(Verrou);
    Logique.definirPort(lettre, valeur);
}

void RobotSimule::definirCapteur(int octet) {
    std::lock_guard l(Verrou);
    const QByteArray rapport = Logique.changerCapteur(octet);
    if (!rapport.isEmpty() && Maitre >= 0) Bout.envoyer(rapport, Horloge::now());
    changer();
}

void RobotSimule::lancer(int adresse) {
    std::lock_guard l(Verrou);
    Logique.lancer(adresse);
    changer();
}

// The robot asleep until its next line would report a changed sensor only then: every outside
// change wakes its thread.
void RobotSimule::changer() {
    ++Revision;
    if (Avis) Avis();
    reveiller();
}

void RobotSimule::deplacerObstacle(int i, const QRectF& rectangle) {
    std::lock_guard l(Verrou);
    Logique.monde().deplacerObstacle(i, rectangle);
    changer();
}

void RobotSimule::deplacerBalise(int i, const QPointF& position) {
    std::lock_guard l(Verrou);
    Logique.monde().deplacerBalise(i, position);
    changer();
}

void RobotSimule::placerRobot(const Pose& pose) {
    std::lock_guard l(Verrou);
    Logique.monde().placerRobot(pose);
    changer();
}

void RobotSimule::reinitialiserArene() {
    std::lock_guard l(Verrou);
    Logique.arreter();
    Logique.monde().reinitialiser();
    changer();
}

void RobotSimule::suspendre(bool suspendu) {
    std::lock_guard l(Verrou);
    Bout.suspendre(suspendu, Horloge::now());
    changer();
}

bool RobotSimule::suspendu() const {
    std::lock_guard l(Verrou);
    return Bout.suspendu();
}

void RobotSimule::definirFacteurTemps(int facteur) {
    std::lock_guard l(Verrou);
    Bout.definirFacteurTemps(facteur, Horloge::now());
    changer();
}

int RobotSimule::facteurTemps() const {
    std::lock_guard l(Verrou);
    return Bout.facteurTemps();
}

bool RobotSimule::unPas() {
    std::lock_guard l(Verrou);
    const bool fait = Bout.unPas(Horloge::now());
    changer();
    return fait;
}

bool RobotSimule::unPasSource() {
    std::lock_guard l(Verrou);
    const bool fait = Bout.unPasSource(Horloge::now());
    changer();
    return fait;
}

void RobotSimule::definirSource(const QList<Executeur::Instruction>& instructions,
                                const QList<int>& pointsArret) {
    std::lock_guard l(Verrou);
    Logique.definirInstructions(instructions);
    Logique.definirPointsArret(pointsArret);
    changer();
}

void RobotSimule::definirAvis(std::function<void()> avis) {
    std::lock_guard l(Verrou);
    Avis = std::move(avis);
}

quint64 RobotSimule::revision() const {
    std::lock_guard l(Verrou);
    return Revision;
}

RobotSimule::Instantane RobotSimule::instantane() const {
    std::lock_guard l(Verrou);
    return prendre(Logique, Bout, Revision);
}

void RobotSimule::definirFautes(const Fautes& f) {
    std::lock_guard l(Verrou);
    Logique.definirFautes(f);
}

RobotSimule::Fautes RobotSimule::fautes() const {
    std::lock_guard l(Verrou);
    return Logique.fautes();
}

int RobotSimule::echosSupprimes() const {
    std::lock_guard l(Verrou);
    return Logique.echosSupprimes();
}

int RobotSimule::okSupprimes() const {
    std::lock_guard l(Verrou);
    return Logique.okSupprimes();
}

int RobotSimule::echosCorrompus() const {
    std::lock_guard l(Verrou);
    return Logique.echosCorrompus();
}

void RobotSimule::definirJournal(std::function<void(const QByteArray&)> journal) {
    std::lock_guard l(Verrou);
    Journal = std::move(journal);
}

void RobotSimule::raccrocher() {
    std::unique_lock l(Verrou);
    if (Maitre < 0) return;
    if (!Fil.joinable()) {
        fermerPty();
        return;
    }
    // The thread may be inside poll() on the master: it closes the descriptor itself.
    DemandeRaccrocher = true;
    reveiller();
    Fait.wait(l, [this] { return !DemandeRaccrocher; });
}

bool RobotSimule::revenir(QString* erreur) {
    raccrocher();
    std::lock_guard l(Verrou);
    if (!Fil.joinable()) {
        if (erreur) *erreur = QStringLiteral("Robot simulé : pas démarré");
        return false;
    }
    if (Maitre >= 0) // another thread brought it back in between
        return true;
    if (!ouvrirPty(erreur)) return false;
    Logique.redemarrer();
    Bout.envoyer(QByteArrayLiteral("RESET\r\n"), Horloge::now());
    reveiller();
    return true;
}

void RobotSimule::ouvertureVue() {
    alignas(inotify_event) char tampon[4096];
    bool ouvert = false;
    for (;;) {
        const ssize_t n = ::read(Veilleur, tampon, sizeof tampon);
        if (n <= 0) break;
        for (ssize_t p = 0; p + ssize_t(sizeof(inotify_event)) <= n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(tampon + p);
            if (e->wd == Veille && (e->mask & IN_OPEN)) ouvert = true;
            p += ssize_t(sizeof(inotify_event)) + ssize_t(e->len);
        }
    }
    const FautesRobot f = Logique.fautes();
    if (!ouvert || !f.redemarrageOuverture || Maitre < 0) return;
    // What it was about to send is lost with the rest.
    Sortie.clear();
    Bout.redemarrer(Horloge::now(), std::chrono::milliseconds(std::max(f.demarrageMs, 0)), f.demarrageLigne);
}

void RobotSimule::ecrireSortie() {
    while (!Sortie.isEmpty() && Maitre >= 0 && !LigneMorte) {
        const ssize_t n = ::write(Maitre, Sortie.constData(), size_t(Sortie.size()));
        if (n > 0) {
            Sortie.remove(0, n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return; // poll() says when there is room again
        } else {
            Sortie.clear(); // the line is gone: what was waiting is lost, as on a cut cable
            return;
        }
    }
}

void RobotSimule::boucle() {
    std::unique_lock l(Verrou);
    for (;;) {
        if (DemandeRaccrocher) {
            fermerPty();
            DemandeRaccrocher = false;
            Fait.notify_all();
        }
        if (Arret) return;

        const auto maintenant = Horloge::now();
        Sortie += Bout.aEmettre(maintenant);
        ecrireSortie();
        // Whatever woke the thread (a line, the robot's own time) may have changed the robot.
        ++Revision;
        if (Avis) Avis();

        // A negative descriptor is left out by poll().
        pollfd fds[3] = {{Tube[0], POLLIN, 0}, {Veilleur, POLLIN, 0}, {-1, 0, 0}};
        const int maitre = (Maitre >= 0 && !LigneMorte) ? Maitre : -1;
        if (maitre >= 0) fds[2] = {maitre, short(POLLIN | (Sortie.isEmpty() ? 0 : POLLOUT)), 0};
        // Asleep until a byte comes, or until the robot next has something to send or to do. The
        // wake-up is to the microsecond: at 115200 baud an answer takes a millisecond or two, and
        // a poll() rounded up to whole milliseconds would stretch every one of them.
        timespec attente{};
        timespec* delai = nullptr;
        if (const auto echeance = Bout.prochaineEcheance()) {
            using namespace std::chrono;
            // What was due by now has left: only the robot's own time can be due already, and
            // it is caught up a millisecond later rather than in a spin.
            qint64 ns = duration_cast<nanoseconds>(*echeance - maintenant).count();
            ns = ns <= 0 ? 1000 * 1000 : std::min<qint64>(ns, qint64(60) * 1000 * 1000 * 1000);
            attente.tv_sec = time_t(ns / 1000000000);
            attente.tv_nsec = long(ns % 1000000000);
            delai = &attente;
        }

        l.unlock();
        const int r = ::ppoll(fds, 3, delai, nullptr);
        const int erreurPoll = errno;
        l.lock();
        if (r < 0) {
            if (erreurPoll != EINTR) { // ENOMEM and the like: try again a little later, never spin
                l.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                l.lock();
            }
            continue;
        }
        if (fds[0].revents & POLLIN) {
            char vidange[64];
            while (::read(Tube[0], vidange, sizeof vidange) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) ouvertureVue();
        if (maitre < 0 || maitre != Maitre) continue; // hung up meanwhile
        QList<QByteArray> pourJournal;
        bool lu = false;
        if (fds[2].revents & POLLIN) {
            // The program may have changed the port's settings since the last bytes.
            lireReglagesLigne();
            char tampon[4096];
            for (;;) {
                const ssize_t n = ::read(Maitre, tampon, sizeof tampon);
                if (n > 0) {
                    lu = true;
                    const qsizetype avant = Bout.lignes().size();
                    Bout.recevoir(tampon, n, Horloge::now());
                    if (Journal) {
                        const QList<BoutRobot::LigneRecue>& lignes = Bout.lignes();
                        for (qsizetype k = std::min(avant, lignes.size()); k < lignes.size(); ++k)
                            pourJournal.append(copieProfonde(lignes[k].texte));
                    }
                } else if (n < 0 && errno == EINTR) {
                    continue;
                } else {
                    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) LigneMorte = true;
                    break;
                }
            }
        }
        // We hold the slave open, so this should not happen; if it does, stop watching the
        // master rather than wake up on it forever.
        if (!lu && (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL))) LigneMorte = true;
        if (!pourJournal.isEmpty()) {
            const auto journal = Journal;
            l.unlock();
            for (const QByteArray& ligne : pourJournal)
                journal(ligne);
            l.lock();
        }
    }
}
