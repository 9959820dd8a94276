/*
 * Holds the two tables that describe the modes and options of ormel and ormel-sim, and builds the
 * usage lines and the help from them. The parser in Appel::lire() reads the same tables, so an
 * option is declared, checked and explained from a single entry. Modes are combined as bits: an
 * option belongs to a program when its bits meet that program's mask. The lookups return pointers
 * into static tables, which stay valid until the program ends. synopsis() gives the raw usage
 * lines, usage() wraps them, and aide() adds the modes and their options below.
 */
#include "arguments/Description.h"

using namespace Qt::Literals::StringLiterals;

namespace Arguments {

namespace {

// The options of the simulated robot apply with or without its arena. aide() explains them under
// the first of the two modes and lists only their names under the second.
constexpr unsigned Robot_Sur_Pty = bit(Mode::PseudoTerminal) | bit(Mode::Arene);

// The help is wrapped for an 80-column terminal; an option's explanation starts at column 26.
constexpr qsizetype Largeur = 80;
constexpr qsizetype Colonne_Explication = 26;

QString presentation(Executable e) {
    return e == Executable::Ormel
               ? u"Pilote un petit robot à PIC par une liaison série ; compile et charge ses programmes."_s
               : u"Le robot simulé d'Ormel, pour Ormel ou tout autre terminal série."_s;
}

// The words of a text, for wrapping: French keeps "«" with the word after it and ":", ";", "!",
// "?", "»" with the word before.
QStringList mots(const QString& texte) {
    // Splits on spaces, then glues: "« ADR H »" gives the two entries "« ADR" and "H »", so a line
    // is never cut just inside the quotation marks.
    QStringList liste;
    bool colle = false; // the last word was "«"
    for (const QString& mot : texte.split(u' ', Qt::SkipEmptyParts)) {
        const bool ponctuation = mot == u":" || mot == u";" || mot == u"!" || mot == u"?" || mot == u"»";
        // The test for an empty list lets a text begin with a punctuation mark: there is no word
        // before to join it to.
        if ((colle || ponctuation) && !liste.isEmpty())
            liste.last() += u' ' + mot;
        else
            liste << mot;
        // Set from the word just read, so the gluing reaches only the next word.
        colle = mot == u"«";
    }
    return liste;
}

// Words of texte, wrapped at Largeur, the first line after premier, the others after suite.
QString envelopper(const QString& texte, const QString& premier, const QString& suite) {
    QString resultat, ligne = premier;
    // Keeps an overlong word from causing an empty line: it is written after the indentation even
    // if it passes the width.
    bool vide = true; // nothing written on the line after its indentation yet
    for (const QString& mot : mots(texte)) {
        // The 1 is the space before the word. A line may hold exactly 80 characters; the word that
        // would make it 81 starts the next one.
        if (!vide && ligne.size() + 1 + mot.size() > Largeur) {
            resultat += ligne + u'\n';
            ligne = suite;
            vide = true;
        }
        if (!vide) ligne += u' ';
        ligne += mot;
        vide = false;
    }
    // The last line is still pending here. An empty text gives premier alone and a newline.
    return resultat + ligne + u'\n';
}

// A usage line wrapped between its bracketed groups, the lines after the first under the first
// option: "Usage : ormel [--simulateur [--vitesse-reelle]] [--com N=PERIPHERIQUE]" then
// "              [--magasin FICHIER] [--journal FICHIER]".
QString envelopperSynopsis(const QString& ligne, const QString& tete) {
    // Cuts the line into pieces that must not be split: a bracketed group with all it contains, or
    // a single word outside brackets.
    QStringList groupes;
    int profondeur = 0;
    for (const QString& mot : ligne.split(u' ', Qt::SkipEmptyParts)) {
        if (profondeur > 0)
            groupes.last() += u' ' + mot;
        else
            groupes << mot;
        // Counts the brackets still open after this word. In "[--simulateur [--vitesse-reelle]]"
        // the first word leaves 1 open; the second opens one and closes two, so the count returns
        // to 0 and the group ends.
        profondeur += int(mot.count(u'[')) - int(mot.count(u']'));
    }
    QString resultat, courante = tete + groupes.value(0);
    // As wide as the heading, the program's name and one space: "Usage : ormel" has 13 characters,
    // so the following lines are indented by 14.
    const QString suite(courante.size() + 1, u' ');
    // Starts at 1 because the first group, the program's name, is already on the line.
    for (qsizetype i = 1; i < groupes.size(); ++i) {
        if (courante.size() + 1 + groupes[i].size() > Largeur && courante != suite) {
            resultat += courante + u'\n';
            courante = suite + groupes[i];
        } else
            courante += u' ' + groupes[i];
    }
    return resultat + courante + u'\n';
}

// One letter takes a single dash, as in -h; a longer name takes two.
QString tiret(QStringView nom) {
    return (nom.size() == 1 ? u"-"_s : u"--"_s) + nom.toString();
}

} // namespace

// The order of the rows is the order of the usage lines and of the parts of the help. A row
// without .option is its program's default mode; each program has one, and Appel::lire() relies on
// it when no mode option is given. An .option must also have an entry in options() for the same
// program, or the parser will not know it and the help will leave it out.
const QList<ModeDecrit>& modes() {
    static const QList<ModeDecrit> table = {
        {.mode = Mode::Fenetres,
         .executable = Executable::Ormel,
         .titre = u"Fenêtres, sans --compile ni --load",
         .texte = u"Ouvre la fenêtre de configuration du port, puis la fenêtre principale avec le port "
                  u"ouvert.",
         .sorties = u"Sortie : 0 quand le programme est quitté, 1 si le robot simulé n'a pas pu démarrer, "
                    u"2 si la ligne de commande est invalide."},
        {.mode = Mode::Compilation,
         .executable = Executable::Ormel,
         .option = u"compile",
         .titre = u"Compilation, sans écran",
         .texte = u"Compile le programme du robot FICHIER (Windows-1252 ; une fin de ligne LF seule vaut "
                  u"CR LF) et écrit le texte de la fenêtre de code, octet pour octet avec ses fins de "
                  u"ligne CR LF, sur la sortie standard, qui ne reçoit rien d'autre. Les diagnostics vont "
                  u"sur la sortie d'erreur, un par ligne : « ligne N : message ».",
         .sorties = u"Sortie : 0, 1 si une capacité est dépassée (le code est quand même écrit), 2 si les "
                    u"arguments sont invalides, 3 si le fichier ne peut pas être lu (ce doit être un "
                    u"fichier ordinaire d'au plus 1 Mio) ou le code pas écrit."},
        {.mode = Mode::Chargement,
         .executable = Executable::Ormel,
         .option = u"load",
         .titre = u"Chargement, sans écran",
         .texte = u"Compile FICHIER comme --compile, puis l'écrit dans l'EEPROM du robot relié à "
                  u"PERIPHERIQUE, octet par octet depuis l'adresse de départ, par les mêmes opérations que "
                  u"le bouton « Load ». Les réglages de la ligne viennent du magasin de réglages. La "
                  u"progression et les messages vont sur la sortie d'erreur ; en cas d'échec, les "
                  u"premières adresses fautives sont citées. Ctrl+C arrête le chargement entre deux "
                  u"lignes.",
         .sorties = u"Sortie : 0 si chaque octet a été confirmé (et relu identique avec --verify), 1 sinon, "
                    u"2 arguments invalides, 3 fichier illisible, 4 port indisponible, 5 capacité du "
                    u"compilateur dépassée (rien n'est chargé), 129, 130 ou 143 arrêté par SIGHUP, SIGINT "
                    u"ou SIGTERM."},
        {.mode = Mode::PseudoTerminal,
         .executable = Executable::OrmelSim,
         .titre = u"Le robot sur un pseudo-terminal",
         .texte = u"Démarre le robot simulé sur un pseudo-terminal et écrit sur la sortie standard, sur "
                  u"une seule ligne, le chemin du périphérique à ouvrir (avec ormel --com "
                  u"1=PERIPHERIQUE ou tout autre terminal série), puis répond jusqu'à Ctrl+C (SIGINT) ou "
                  u"SIGTERM. Les réponses du robot sont décrites dans PROTOCOLE.md.",
         .complement = u"  Commandes lues sur l'entrée standard, une par ligne :\n"
                       u"  capteur HH              l'octet des capteurs (rapport CAPTEUR s'il change)\n"
                       u"  port L HH               change la valeur du port L\n"
                       u"  muet on|off             le robot se tait ou reprend\n"
                       u"  retard MS               change le retard des réponses\n"
                       u"  raccrocher              ferme la ligne (le programme voit une coupure)\n"
                       u"  revenir                 la ligne revient au même chemin (nouvel avis RESET)\n"
                       u"  envoyer TEXTE           envoie TEXTE et CR LF (\\r \\n \\t \\\\ \\xHH reconnus)\n"
                       u"  envoyer-brut TEXTE      envoie TEXTE tel quel, sans fin de ligne\n"
                       u"  etat                    l'adresse courante, l'état de marche, les fautes\n",
         .sorties = u"Sortie : 0 arrêté par un signal, 1 pseudo-terminal impossible à créer, 2 ligne de "
                    u"commande invalide.",
         .resume = true},
        {.mode = Mode::Arene,
         .executable = Executable::OrmelSim,
         .option = u"arene",
         .titre = u"Le robot et son arène",
         .texte = u"Le même robot sur son pseudo-terminal, son arène montrée dans une fenêtre : le robot "
                  u"vu de dessus avec sa traînée, les murs, les obstacles et les balises (à déplacer à la "
                  u"souris), ses capteurs, son programme. Il faut un écran.",
         .sorties = u"Sortie : 0 quand la fenêtre est fermée ou sur un signal, 1 pseudo-terminal impossible "
                    u"à créer, 2 ligne de commande invalide.",
         .resume = true},
        {.mode = Mode::Execution,
         .executable = Executable::OrmelSim,
         .option = u"executer",
         .titre = u"Exécution sans ligne ni écran",
         .texte = u"Le robot exécute FICHIER dans son arène de départ, sans pseudo-terminal, pendant S "
                  u"secondes de son temps (une minute en quelques dizaines de millisecondes), puis écrit "
                  u"son état final. FICHIER est un programme du robot (compilé comme par ormel --compile, "
                  u"ses diagnostics sur la sortie d'erreur) ou le texte de la fenêtre de code : des paires "
                  u"hexadécimales ou XX, séparées par des blancs. Il est chargé et démarré à l'adresse de "
                  u"départ, 7FFF au plus.",
         .sorties = u"Sortie : 0 terminé sur END, 1 fichier illisible ou code trop long pour l'EEPROM, 2 "
                    u"arguments invalides, 3 arrêté sur une faute, 4 toujours en marche à la fin de la "
                    u"durée, 5 arrêté à une ligne de --arret."},
    };
    return table;
}

// The order here is the order in the help. The same name may stand twice, as port, journal and
// vitesse-reelle do, provided the entries belong to different programs: option() returns the first
// match within one program. An empty .valeur makes a plain switch. Only start has a .defaut; a
// default told only in an explanation, such as the 10 seconds of duree, is not returned by
// Appel::valeur().
const QList<OptionDecrite>& options() {
    static const QList<OptionDecrite> table = {
        // ormel's windows.
        {.nom = u"simulateur",
         .modes = bit(Mode::Fenetres),
         .explication =
             u"démarre le robot simulé intégré et le place derrière le port choisi ; son arène "
             u"s'ouvre à côté de la fenêtre principale (F12 dans la fenêtre principale la rouvre)"},
        {.nom = u"vitesse-reelle",
         .modes = bit(Mode::Fenetres),
         .explication = u"ce robot répond à la vitesse des réglages du port et met 5 ms à écrire un octet "
                        u"de son EEPROM, comme un robot sur une vraie ligne (sans elle, il répond aussitôt)",
         .avec = u"simulateur"},
        {.nom = u"com",
         .valeur = u"N=PERIPHERIQUE",
         .modes = bit(Mode::Fenetres),
         .explication = u"le port numéro N (1 à 4) désigne ce périphérique, pour cette fois ; répétable "
                        u"(--com 1=/dev/ttyUSB0 --com 2=/dev/ttyACM0)",
         .verification = Verification::Com,
         .repetable = true},
        {.nom = u"magasin",
         .valeur = u"FICHIER",
         .modes = bit(Mode::Fenetres),
         .explication = u"le magasin de l'automate (les sept scripts, PROG.AUT) est ce fichier"},
        {.nom = u"journal",
         .valeur = u"FICHIER",
         .modes = bit(Mode::Fenetres),
         .explication = u"ajoute à FICHIER chaque texte envoyé et chaque morceau reçu, horodatés à la "
                        u"milliseconde, avec leur sens (>> envoyé, << reçu, -- événements) ; CR et LF y "
                        u"sont écrits <CR> et <LF>"},
        // ormel --compile and --load; --start is ormel-sim --executer's too.
        {.nom = u"compile",
         .valeur = u"FICHIER",
         .modes = bit(Mode::Compilation),
         .explication = u"compile ce programme du robot ; le code va sur la sortie standard"},
        {.nom = u"start",
         .valeur = u"HHHH",
         .modes = bit(Mode::Compilation) | bit(Mode::Chargement) | bit(Mode::Execution),
         .explication = u"adresse de départ, 1 à 4 chiffres hexadécimaux (0100 par défaut)",
         .verification = Verification::Adresse,
         .defaut = u"0100"},
        {.nom = u"labels",
         .modes = bit(Mode::Compilation),
         .explication = u"liste chaque étiquette et son adresse sur la sortie d'erreur"},
        {.nom = u"load",
         .valeur = u"FICHIER",
         .modes = bit(Mode::Chargement),
         .explication = u"compile ce programme et l'écrit dans le robot relié à --port"},
        {.nom = u"port",
         .valeur = u"PERIPHERIQUE",
         .modes = bit(Mode::Chargement),
         .explication = u"le périphérique du robot, par exemple /dev/ttyUSB0 ; obligatoire",
         .obligatoire = true},
        {.nom = u"rapide",
         .modes = bit(Mode::Chargement),
         .explication = u"chaque étape dès que le robot a confirmé la précédente (son écho et son « OK »), "
                        u"au lieu des pauses de 100 ms ; mêmes vérifications et mêmes reprises"},
        {.nom = u"verify",
         .modes = bit(Mode::Chargement),
         .explication = u"relit ensuite chaque octet (« ADR H » puis un « READ » par octet) et le compare "
                        u"à ce qui a été écrit"},
        // ormel-sim's robot on a pseudo-terminal, with its arena or without.
        {.nom = u"port",
         .valeur = u"L=HH",
         .modes = Robot_Sur_Pty,
         .explication = u"valeur (deux chiffres hexadécimaux) du port L (A, B ou C) rendue par PRA, PRB, "
                        u"PRC ; répétable (--port A=3F --port B=01)",
         .repetable = true},
        {.nom = u"capteur",
         .valeur = u"HH",
         .modes = Robot_Sur_Pty,
         .explication = u"octet des capteurs au départ (envoie un rapport CAPTEUR)"},
        {.nom = u"graine",
         .valeur = u"N",
         .modes = Robot_Sur_Pty,
         .explication = u"graine du tirage des fautes (1 par défaut)"},
        {.nom = u"perte-ok",
         .valeur = u"P",
         .modes = Robot_Sur_Pty,
         .explication = u"probabilité (0 à 1, ou 20%) de ne pas envoyer un « OK »"},
        {.nom = u"perte-echo",
         .valeur = u"P",
         .modes = Robot_Sur_Pty,
         .explication = u"probabilité de perdre l'écho de AH, AL, WD (la commande n'est pas exécutée)"},
        {.nom = u"corruption-echo",
         .valeur = u"P",
         .modes = Robot_Sur_Pty,
         .explication = u"probabilité d'altérer un chiffre de cet écho (la commande n'est pas exécutée)"},
        {.nom = u"retard",
         .valeur = u"MS",
         .modes = Robot_Sur_Pty,
         .explication = u"chaque réponse part MS millisecondes après sa ligne (60000 au plus)"},
        {.nom = u"muet", .modes = Robot_Sur_Pty, .explication = u"le robot n'exécute et ne répond plus rien"},
        {.nom = u"reset-ouverture",
         .valeur = u"MS",
         .modes = Robot_Sur_Pty,
         .explication =
             u"le robot redémarre chaque fois qu'un programme ouvre le périphérique, comme une "
             u"carte que la ligne DTR remet à zéro : pendant MS millisecondes (60000 au plus) il "
             u"perd les lignes qui arrivent, puis envoie RESET ; avec « ligne » pour MS, il perd la "
             u"première ligne et envoie RESET juste après"},
        {.nom = u"vitesse-reelle",
         .modes = Robot_Sur_Pty,
         .explication = u"le robot répond à la vitesse que le programme a donnée au port (bits de départ "
                        u"et d'arrêt compris : 4800 bauds 8N1 font 480 caractères par seconde), et met "
                        u"5 ms à écrire un octet de son EEPROM ; sans elle, il répond aussitôt"},
        {.nom = u"ecriture",
         .valeur = u"MS",
         .modes = Robot_Sur_Pty,
         .explication = u"temps d'écriture d'un octet de l'EEPROM (0 à 1000 ms, décimales permises ; 5 avec "
                        u"--vitesse-reelle, 0 sans)"},
        {.nom = u"journal",
         .modes = Robot_Sur_Pty,
         .explication = u"écrit chaque ligne reçue sur la sortie d'erreur"},
        // ormel-sim --arene and --executer.
        {.nom = u"arene",
         .modes = bit(Mode::Arene),
         .explication = u"montre l'arène du robot dans une fenêtre ; fermer la fenêtre arrête ormel-sim"},
        {.nom = u"executer",
         .valeur = u"FICHIER",
         .modes = bit(Mode::Execution),
         .explication = u"le robot exécute ce programme dans son arène et écrit son état final"},
        {.nom = u"duree",
         .valeur = u"S",
         .modes = bit(Mode::Execution),
         .explication = u"secondes de temps du robot (10 par défaut, 86400 au plus) ; l'exécution s'arrête "
                        u"plus tôt si le programme s'arrête"},
        {.nom = u"trace",
         .modes = bit(Mode::Execution),
         .explication = u"écrit chaque instruction (temps, adresse, code, instruction, octet des capteurs, "
                        u"x, y, cap, et pour un programme du robot le numéro et le texte de sa ligne) et "
                        u"chaque ligne envoyée"},
        {.nom = u"arret",
         .valeur = u"LIGNE",
         .modes = bit(Mode::Execution),
         .explication = u"pour un programme du robot, l'exécution s'arrête avant l'instruction de cette "
                        u"ligne (ou de la suivante qui en donne une) et écrit l'état du robot ; répétable, "
                        u"la première atteinte arrête",
         .repetable = true},
        // Every mode of both programs.
        {.nom = u"help", .court = u"h", .modes = Tous_Les_Modes, .explication = u"affiche cette aide"},
        {.nom = u"version", .modes = Tous_Les_Modes, .explication = u"affiche la version"},
    };
    return table;
}

QString nom(Executable e) {
    return e == Executable::Ormel ? u"ormel"_s : u"ormel-sim"_s;
}

// The bits of all the program's modes, against which an option's bits are tested.
unsigned masque(Executable e) {
    return e == Executable::Ormel ? Modes_Ormel : Modes_OrmelSim;
}

// The row is expected to exist: a mode without one would reach Q_UNREACHABLE, which is undefined
// behaviour, so a new Mode value needs its row in modes().
const ModeDecrit& mode(Mode m) {
    for (const ModeDecrit& d : modes())
        if (d.mode == m) return d;
    Q_UNREACHABLE();
}

QList<const ModeDecrit*> modesDe(Executable e) {
    QList<const ModeDecrit*> liste;
    // Iterates by reference, since the address of the table's own element is kept; the address of
    // a copy would dangle.
    for (const ModeDecrit& d : modes())
        if (d.executable == e) liste << &d;
    return liste;
}

// One bit in common is enough. --start, valid for two modes of ormel and one of ormel-sim, is in
// the lists of both programs.
QList<const OptionDecrite*> optionsDe(Executable e) {
    QList<const OptionDecrite*> liste;
    for (const OptionDecrite& o : options())
        if (o.modes & masque(e)) liste << &o;
    return liste;
}

// Here all the program's bits are required. --start lacks the windows mode, so it is not common to
// ormel; --help is. The usage and the help show common options once, apart from the modes.
bool commune(const OptionDecrite& o, Executable e) {
    return (o.modes & masque(e)) == masque(e);
}

// Accepts the long name or the short one, without dashes, and returns null for a name this program
// does not have, even if the other program has it.
const OptionDecrite* option(Executable e, QStringView nom) {
    for (const OptionDecrite* o : optionsDe(e))
        if (o->nom == nom || (!o->court.isEmpty() && o->court == nom)) return o;
    return nullptr;
}

// The form shown to the user, for example "-h, --help" or "--com N=PERIPHERIQUE".
QString ecriture(const OptionDecrite& o) {
    QString texte;
    if (!o.court.isEmpty()) texte = tiret(o.court) + u", "_s;
    texte += tiret(o.nom);
    if (!o.valeur.isEmpty()) texte += u' ' + o.valeur.toString();
    return texte;
}

// One unwrapped line for each mode, then one for the common options. For the loading mode: "ormel
// --load FICHIER --port PERIPHERIQUE [--start HHHH] [--rapide] [--verify]".
QStringList synopsis(Executable e) {
    QStringList lignes;
    const QList<const OptionDecrite*> siennes = optionsDe(e);
    for (const ModeDecrit* m : modesDe(e)) {
        QStringList ligne{nom(e)};
        // Null for the default mode. The comparisons with choix below then exclude nothing, as a
        // pointer from the list is never null.
        const OptionDecrite* choix = m->option.isEmpty() ? nullptr : option(e, m->option);
        if (choix) ligne << ecriture(*choix);
        // Required options come first and without brackets, right after the option that chooses
        // the mode.
        for (const OptionDecrite* o : siennes)
            if (o != choix && (o->modes & bit(m->mode)) && o->obligatoire) ligne << ecriture(*o);
        bool facultatives = false;
        for (const OptionDecrite* o : siennes) {
            // Leaves out what is written elsewhere on the line, the common options, which have a
            // line of their own, and those of other modes.
            if (o == choix || !(o->modes & bit(m->mode)) || commune(*o, e) || o->obligatoire) continue;
            if (!o->avec.isEmpty())
                continue; // inside the bracket of the option it needs
            else if (m->resume)
                facultatives = true;
            else {
                QString mot = u'[' + ecriture(*o);
                // Puts the options that need this one inside its bracket: "[--simulateur
                // [--vitesse-reelle]]". Only one level is followed, so an option that needs a
                // nested one would not be shown.
                for (const OptionDecrite* p : siennes)
                    if (p->avec == o->nom && (p->modes & bit(m->mode))) mot += u" ["_s + ecriture(*p) + u']';
                ligne << mot + u']';
            }
        }
        if (facultatives) ligne << u"[options]"_s;
        lignes << ligne.join(u' ');
    }
    QStringList communes;
    for (const OptionDecrite* o : siennes)
        if (commune(*o, e)) communes << tiret(o->nom);
    // The last line joins the common options by their long names: "ormel --help | --version".
    lignes << nom(e) + u' ' + communes.join(u" | "_s);
    return lignes;
}

QString usage(Executable e) {
    QString texte;
    const QStringList lignes = synopsis(e);
    // The later headings are eight spaces, the width of "Usage : ", so the program's name lines up
    // on each usage line.
    for (qsizetype i = 0; i < lignes.size(); ++i)
        texte += envelopperSynopsis(lignes[i], i == 0 ? u"Usage : "_s : u"        "_s);
    return texte;
}

// Writes the usage, the presentation, a part for each mode, then the common options. The text ends
// with a newline, which Appel::conclure() takes off.
QString aide(Executable e) {
    QString texte = usage(e);
    texte += u'\n' + envelopper(presentation(e), QString(), QString());

    const QList<const OptionDecrite*> siennes = optionsDe(e);
    const QString marge(Colonne_Explication, u' ');
    // Writes one option: its form on the left, its explanation wrapped from the explanation column
    // on.
    auto expliquer = [&](const OptionDecrite& o) {
        QString tete = u"  "_s + ecriture(o);
        // The form needs two spaces after it, so up to 24 characters share the line with the
        // explanation. "  --com N=PERIPHERIQUE" has 22 and is padded to 26; a form of 25 would
        // stand alone on its line.
        if (tete.size() + 2 > Colonne_Explication) {
            texte += tete + u'\n';
            // Once cleared, tete is padded into a blank margin, and the explanation starts on the
            // next line at the same column.
            tete.clear();
        }
        texte += envelopper(o.explication.toString(), tete.leftJustified(Colonne_Explication), marge);
    };
    unsigned vus = 0; // the modes whose part is written: their options are explained there
    for (const ModeDecrit* m : modesDe(e)) {
        texte += u'\n' + m->titre.toString();
        const OptionDecrite* choix = m->option.isEmpty() ? nullptr : option(e, m->option);
        if (choix) texte += u" ("_s + tiret(choix->nom) + u')';
        texte += u" :\n"_s + envelopper(m->texte.toString(), u"  "_s, u"  "_s);
        // The option that chooses the mode is explained first; the loop below skips it.
        if (choix) expliquer(*choix);
        QStringList deja;
        for (const OptionDecrite* o : siennes) {
            if (o == choix || !(o->modes & bit(m->mode)) || commune(*o, e)) continue;
            // An option already explained under an earlier mode is only named. --start is
            // explained with --compile, so the part for --load lists it after "Valent aussi, comme
            // ci-dessus".
            if (o->modes & vus)
                deja << tiret(o->nom);
            else
                expliquer(*o);
        }
        if (!deja.isEmpty())
            texte += envelopper(u"Valent aussi, comme ci-dessus : "_s + deja.join(u", "_s) + u'.', u"  "_s,
                                u"  "_s);
        // Added as it stands, not wrapped: its lines are already laid out in columns and carry
        // their own newlines, which envelopper() would not preserve as line ends.
        texte += m->complement.toString();
        texte += envelopper(m->sorties.toString(), u"  "_s, u"  "_s);
        // Must follow the loop over the options: set earlier, it would make this mode's own
        // options count as already explained.
        vus |= bit(m->mode);
    }
    texte += u"\nDans tous les modes :\n"_s;
    // The common options were skipped in each mode's part, so they are explained once here.
    for (const OptionDecrite* o : siennes)
        if (commune(*o, e)) expliquer(*o);
    return texte;
}

QString numeroDeVersion() {
    // ORMEL_VERSION is a macro that must expand to a string literal, as QStringLiteral takes
    // nothing else.
    return QStringLiteral(ORMEL_VERSION);
}

// The program's name and the number on one line, without a newline at the end, unlike usage() and
// aide().
QString version(Executable e) {
    return nom(e) + u' ' + numeroDeVersion();
}

} // namespace Arguments
