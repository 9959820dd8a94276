#include "app/ChargementLigneDeCommande.h"

#include "app/Variable.h"
#include "compiler/chargeur/Chargement.h"
#include "compiler/Compilateur.h"
#include "compiler/LigneDeCommande.h"
#include "link/Liaison.h"
#include "session/PanneauEeprom.h"
#include "session/Session.h"
#include "texte/Texte.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Progress is shown as it happens.
void ecrire(const QString& ligne) {
    Texte::ecrireLigne(stderr, ligne);
    std::fflush(stderr);
}

QString usage() {
    return u"usage : ormel --load FICHIER --port PERIPHERIQUE [--start HHHH] [--rapide] [--verify]\n"
           u"  Compile FICHIER comme --compile, puis l'écrit dans l'EEPROM du robot relié à\n"
           u"  PERIPHERIQUE (par exemple /dev/ttyUSB0), octet par octet, depuis l'adresse de départ.\n"
           u"  --start HHHH  adresse de départ, 1 à 4 chiffres hexadécimaux (0100 par défaut)\n"
           u"  --rapide      chaque étape dès que le robot a confirmé la précédente, au lieu des\n"
           u"                pauses de 100 ms ; mêmes vérifications et mêmes reprises\n"
           u"  --verify      relit ensuite chaque octet (ADR H puis READ) et le compare\n"
           u"  Les réglages de la ligne viennent du magasin de réglages. La progression et les\n"
           u"  messages vont sur la sortie d'erreur. Ctrl+C arrête le chargement entre deux lignes.\n"
           u"  Sortie : 0 si chaque octet a été confirmé (et relu identique avec --verify), 1 sinon,\n"
           u"  2 arguments invalides, 3 fichier illisible, 4 port indisponible,\n"
           u"  5 capacité du compilateur dépassée (rien n'est chargé),\n"
           u"  129, 130 ou 143 arrêté par SIGHUP, SIGINT ou SIGTERM."_s;
}

int refuser(const QString& message) {
    ecrire(u"ormel : "_s + message);
    ecrire(usage());
    return SortieChargement::ArgumentsInvalides;
}

// A signal only writes its number into a pipe; the event loop reads it and ends the load
// between two lines, so the summary can say where it stopped.
int TubeSignaux[2] = {-1, -1};

void surSignal(int numero) {
    const unsigned char c = static_cast<unsigned char>(numero);
    [[maybe_unused]] const ssize_t n = ::write(TubeSignaux[1], &c, 1);
}

// Reads the bytes back the way the options window reads: "ADR H" and the start address, then one
// "READ" per byte. The robot answers a read with "R 0E" + address + "=" + byte: "0E" at
// characters 3 and 4, the byte at 10 and 11.
// Fast, each read ends with the robot's "OK" instead of GetAck's next poll.
QString nomSignal(int numero) {
    return numero == SIGINT ? u"SIGINT"_s : numero == SIGTERM ? u"SIGTERM"_s : u"SIGHUP"_s;
}

// signalRecu: the signal that ended the program meanwhile, 0 for none.
bool verifier(Session& s, const QString& depart, const QStringList& donnees, bool rapide,
              const int& signalRecu) {
    std::unique_ptr<Exclusivite> jeton = s.reserver(u"vérification"_s);
    if (!jeton) return false;
    auto confirmer = [&](const QString& ligne) {
        if (!rapide) return s.EnvoyerConfirme(ligne, jeton.get());
        s.Text1.definir(ligne);
        s.Text5.vider();
        if (!s.Command2_Click(jeton.get())) return 3;
        // "READ" CR LF, and "R 0Eaaaa=hh" CR LF "OK" CR LF with room to spare.
        return s.attendreReception([](const QString& t) { return t.contains(u"OK"_s); },
                                   s.delaiReponse(6 + PanneauEeprom::Caracteres_Reponse))
                   ? 1
                   : 3;
    };
    // Why the read-back stopped before its end, when it did.
    auto raisonArret = [&]() -> QString {
        switch (jeton->arret()) {
        case Exclusivite::Arret::Aucun:
            return {};
        case Exclusivite::Arret::Reset:
            return u"le robot a redémarré (avis « RESET »)"_s;
        case Exclusivite::Arret::LiaisonPerdue:
            return u"liaison perdue avec le robot"_s;
        case Exclusivite::Arret::Annulation:
        case Exclusivite::Arret::Fermeture:
        case Exclusivite::Arret::FinProgramme:
            break;
        }
        return signalRecu ? u"arrêtée par "_s + nomSignal(signalRecu) : u"le programme s'arrête"_s;
    };
    QElapsedTimer chrono;
    chrono.start();
    if (confirmer(u"ADR H"_s + depart + Texte::CRLF) != 1) {
        const QString raison = raisonArret();
        ecrire(u"ormel : vérification impossible, le robot n'a pas confirmé « ADR H%1 »%2."_s.arg(
            depart, raison.isEmpty() ? QString() : u" : "_s + raison));
        return false;
    }
    QStringList illisibles, differents;
    const quint64 base = Texte::valHexBrut(depart);
    const qsizetype total = donnees.size();
    qsizetype relus = 0; // bytes read back, in order from the start address
    for (; relus < total && !jeton->doitArreter(); ++relus) {
        const QString adresse = Texte::adresseHex(base + quint64(relus));
        const int ack = confirmer(u"READ"_s + Texte::CRLF);
        // A read cut short by a restart or a lost line was not read at all: it is counted with
        // those that follow it, not as a byte that could not be read.
        if (jeton->doitArreter()) break;
        const QString reponse = s.Text5.texte();
        if (ack != 1 || reponse.mid(2, 2) != u"0E"_s) {
            illisibles << adresse;
            continue;
        }
        const QString lu = reponse.mid(9, 2);
        // Write sends the last two characters of the data box as a byte: "XX" goes in as 00.
        const QString attendu = Texte::octetHex(Texte::valHexBrut(donnees[relus].right(2)));
        if (lu != attendu) differents << u"%1 (lu %2, attendu %3)"_s.arg(adresse, lu, attendu);
    }
    const qint64 ms = chrono.elapsed();
    if (relus < total)
        ecrire(u"ormel : vérification interrompue après %1 sur %2 : %3 ; %4, à partir de l'adresse %5."_s
                   .arg(Chargement::octets(relus))
                   .arg(total)
                   .arg(raisonArret(),
                        Texte::nombre(total - relus, u"octet non relu"_s, u"octets non relus"_s),
                        Texte::adresseHex(base + quint64(relus))));
    else
        ecrire(u"ormel : vérification de %1 en %2 ms (%3 ms par octet)."_s.arg(Chargement::octets(total))
                   .arg(ms)
                   .arg(total == 0 ? 0.0 : double(ms) / double(total), 0, 'f', 1));
    if (!illisibles.isEmpty())
        ecrire(u"ormel : %1, %2 %3."_s
                   .arg(Texte::nombre(illisibles.size(), u"octet illisible"_s, u"octets illisibles"_s))
                   .arg(illisibles.size() == 1 ? u"à l'adresse"_s : u"d'abord aux adresses"_s)
                   .arg(Chargement::premieres(illisibles)));
    if (!differents.isEmpty())
        ecrire(u"ormel : %1 : %2."_s
                   .arg(Texte::nombre(differents.size(), u"octet différent"_s, u"octets différents"_s))
                   .arg(Chargement::premieres(differents)));
    if (relus < total) return false;
    if (illisibles.isEmpty() && differents.isEmpty()) {
        ecrire(total == 1 ? u"ormel : vérification réussie, l'octet relu est identique."_s
               : total == 0
                   ? u"ormel : vérification réussie, il n'y avait aucun octet à relire."_s
                   : u"ormel : vérification réussie, les %1 octets relus sont identiques."_s.arg(total));
        return true;
    }
    return false;
}

} // namespace

int chargerEnLigneDeCommande(const QStringList& arguments) {
    QString fichier, peripherique;
    QString depart = u"0100"_s;
    bool verification = false;
    bool rapide = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--load" || a == u"--port" || a == u"--start") {
            if (i + 1 >= arguments.size()) return refuser(a + u" attend une valeur"_s);
            const QString& valeur = arguments[++i];
            if (a == u"--start") {
                static const QRegularExpression hex(u"^[0-9A-Fa-f]{1,4}$"_s);
                if (!hex.match(valeur).hasMatch())
                    return refuser(u"adresse de départ invalide : « "_s + valeur +
                                   u" » (1 à 4 chiffres hexadécimaux)"_s);
                depart = valeur.toUpper().rightJustified(4, u'0');
            } else if (a == u"--port")
                peripherique = valeur;
            else if (!fichier.isEmpty())
                return refuser(u"un seul fichier à la fois"_s);
            else
                fichier = valeur;
        } else if (a == u"--verify")
            verification = true;
        else if (a == u"--rapide")
            rapide = true;
        else if (a == u"--help" || a == u"-h") {
            ecrire(usage());
            return SortieChargement::Reussi;
        } else
            return refuser(u"argument inconnu : « "_s + a + u" »"_s);
    }
    if (fichier.isEmpty()) return refuser(u"aucun fichier à charger"_s);
    if (peripherique.isEmpty()) return refuser(u"--port PERIPHERIQUE est obligatoire"_s);

    QString programme, raison;
    if (!lireProgramme(fichier, &programme, &raison)) {
        ecrire(u"ormel : "_s + raison);
        return SortieChargement::FichierIllisible;
    }
    Compilateur compilateur;
    const QString code = compilateur.Compiler(programme, depart);
    for (const Diagnostic& d : compilateur.Diagnostics)
        ecrire(u"ligne %1 : "_s.arg(d.ligne) + d.message);
    if (compilateur.capaciteDepassee()) {
        ecrire(u"ormel : le programme dépasse une capacité du compilateur ; rien n'a été chargé."_s);
        return SortieChargement::CapaciteDepassee;
    }

    // The line's settings come from the settings store; DEVICE stands behind its port number.
    const Parametres p = Variable::LireStore();
    ReglagesLiaison r;
    r.numero = qBound<int>(1, p.Port, 4);
    r.peripherique = peripherique;
    r.reglages = Variable::TexteReglages(p);
    r.flux = p.Flux;
    Session session;
    session.definirLigne(new Liaison);
    session.definirReglages(r);
    if (!session.ouvrirPort()) {
        ecrire(u"ormel : impossible d'ouvrir « %1 » : %2"_s.arg(peripherique,
                                                                session.ligne()->derniereErreur()));
        return SortieChargement::PortIndisponible;
    }

    int signalRecu = 0;
    QSocketNotifier* notificateur = nullptr;
    if (::pipe2(TubeSignaux, O_CLOEXEC | O_NONBLOCK) == 0) {
        notificateur = new QSocketNotifier(TubeSignaux[0], QSocketNotifier::Read, &session);
        QObject::connect(notificateur, &QSocketNotifier::activated, &session, [&] {
            unsigned char c = 0;
            while (::read(TubeSignaux[0], &c, 1) == 1)
                if (!signalRecu) signalRecu = c;
            session.terminer();
        });
        for (int s : {SIGINT, SIGTERM, SIGHUP})
            std::signal(s, surSignal);
    }

    PanneauEeprom panneau(session);
    Chargement chargement(session, panneau);
    const bool terminal = isatty(fileno(stderr));
    QObject::connect(
        &chargement, &Chargement::progression, &session, [&](int n, int total, const QString& a) {
            const QByteArray ligne =
                u"chargement : %1/%2, adresse %3"_s.arg(n).arg(Chargement::octets(total), a).toLocal8Bit();
            std::fprintf(stderr, terminal ? "\r%s\033[K" : "%s\n", ligne.constData());
            std::fflush(stderr);
        });
    // A word on the way (the load starts again after the robot restarted) on a line of its own,
    // below the progress line.
    QObject::connect(&chargement, &Chargement::reprise, &session, [&](const QString& m) {
        if (terminal) std::fputc('\n', stderr);
        ecrire(u"ormel : "_s + m);
    });
    QElapsedTimer chrono;
    chrono.start();
    const BilanChargement bilan =
        chargement.Charger(code, depart, rapide ? Chargement::Allure::Rapide : Chargement::Allure::Cadencee);
    if (terminal && !bilan.refuse) std::fputc('\n', stderr);
    const qint64 ms = chrono.elapsed();

    int sortie = SortieChargement::Reussi;
    if (signalRecu) {
        ecrire(u"ormel : chargement arrêté par %1 avant l'adresse %2 (%3)."_s.arg(
            nomSignal(signalRecu), Chargement::adresseArret(bilan, depart), Chargement::ecritsSur(bilan)));
        sortie = 128 + signalRecu;
    } else {
        ecrire(u"ormel : "_s + bilan.message);
        // A refused load wrote nothing: its time would say nothing.
        if (!bilan.refuse && bilan.ecrits > 0)
            ecrire(u"ormel : chargement en %1 ms (%2 ms par octet)."_s.arg(ms).arg(double(ms) / bilan.ecrits,
                                                                                   0, 'f', 1));
        else if (!bilan.refuse)
            ecrire(u"ormel : aucun octet écrit (%1 ms)."_s.arg(ms));
        if (!bilan.reussi())
            sortie = SortieChargement::Echec;
        else if (verification &&
                 !verifier(session, depart, Chargement::octetsDuCode(code), rapide, signalRecu))
            sortie = signalRecu ? 128 + signalRecu : SortieChargement::Echec;
    }
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        std::signal(s, SIG_DFL);
    session.Ferme_Port();
    delete notificateur;
    if (TubeSignaux[0] >= 0) {
        ::close(TubeSignaux[0]);
        ::close(TubeSignaux[1]);
        TubeSignaux[0] = TubeSignaux[1] = -1;
    }
    return sortie;
}
