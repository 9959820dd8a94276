/*
 * Turns a command line into an Appel, or into one French message saying why it is refused. lire()
 * lets QCommandLineParser split the line using the options described in Description, then applies
 * the rules the parser does not know: one mode at a time, options that fit that mode, repeats,
 * dependent options, values and required options. The checks run in a fixed order and the first
 * fault ends the reading. Values are stored under the option's long name, where donnee(), valeur()
 * and valeurs() find them. conclure() then writes the help, the version or the refusal and gives
 * the exit status.
 */
#include "arguments/Arguments.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Texte.h"

#include <QCommandLineParser>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace Arguments {

namespace {

// Messages name an option by its long form, even when the user typed the short one.
QString tirets(const OptionDecrite& o) {
    return u"--"_s + o.nom.toString();
}

// A text the user typed, for a message: a kept byte of a file name as \xHH.
QString montrer(const QString& texte) {
    return u"« "_s + NomsDeFichiers::affichable(texte) + u" »"_s;
}

// "--compile ou --load", "--a, --b ou --c".
QString enumerer(const QStringList& noms, const QString& et) {
    // One name comes back as it is, and an empty list gives an empty text; past this line last()
    // has an element to return.
    if (noms.size() < 2) return noms.join(QString());
    return QStringList(noms.mid(0, noms.size() - 1)).join(u", "_s) + u' ' + et + u' ' + noms.last();
}

// Shared by premiereFaute(), for a value absent at the end of the line, and verifier(), for an
// empty one, so both give the same message.
QString attendUneValeur(const OptionDecrite& o) {
    return u"l'option %1 attend une valeur : %2"_s.arg(tirets(o), o.valeur.toString());
}

// QCommandLineParser says what it found wrong in English: the first fault of the line, in the
// order of the line, is said here in French.
QString premiereFaute(Executable e, const QStringList& arguments) {
    // Starts at 1 because the program's name comes first.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // After "--" the arguments are positional, and a lone "-" is positional too, so neither
        // can be an option's fault.
        if (a == u"--") break;
        if (!a.startsWith(u'-') || a == u"-") continue;
        const QString nom = a.mid(a.startsWith(u"--") ? 2 : 1);
        // In --start=0200 the name stops at the equals sign, here "start"; the rest is the value.
        const qsizetype egal = nom.indexOf(u'=');
        const OptionDecrite* o = option(e, egal < 0 ? nom : nom.left(egal));
        if (!o)
            return u"option inconnue : "_s +
                   NomsDeFichiers::affichable(egal < 0 ? a : a.left(a.indexOf(u'=')));
        if (o->valeur.isEmpty() && egal >= 0) return u"l'option %1 ne prend pas de valeur"_s.arg(tirets(*o));
        // The ++i steps over the value, so that a value starting with a dash is not taken for an
        // option. When it runs past the end of the line, the value is missing.
        if (!o->valeur.isEmpty() && egal < 0 && ++i >= arguments.size()) return attendUneValeur(*o);
    }
    // Reached when the parser refused the line for a reason this walk does not recognise.
    return u"ligne de commande invalide"_s;
}

// The value's check shared by every mode that takes the option: empty when it holds, and the
// value as the modes read it in *valeur.
QString verifier(const OptionDecrite& o, QString* valeur) {
    if (valeur->isEmpty()) return attendUneValeur(o);
    switch (o.verification) {
    case Verification::Aucune:
        break;
    case Verification::Adresse: {
        static const QRegularExpression hex(u"^[0-9A-Fa-f]{1,4}$"_s);
        // The pattern is anchored at both ends, so a prefix such as 0x is refused. The value is
        // then brought to four capital digits: 1f becomes 001F.
        if (!hex.match(*valeur).hasMatch())
            return u"adresse de départ invalide : %1 (1 à 4 chiffres hexadécimaux)"_s.arg(montrer(*valeur));
        *valeur = valeur->toUpper().rightJustified(4, u'0');
        break;
    }
    case Verification::Com: {
        const qsizetype egal = valeur->indexOf(u'=');
        bool ok = false;
        // With no equals sign, or with one in first place, there is no number to read: ok stays
        // false and the next test refuses the value.
        const int n = egal > 0 ? valeur->left(egal).toInt(&ok) : 0;
        // "1=" is refused by the last condition: the sign is at 1, and 1 + 1 reaches the size, 2,
        // so no device follows.
        if (!ok || n < 1 || n > 4 || egal + 1 >= valeur->size())
            return u"l'option --com attend N=PERIPHERIQUE avec N de 1 à 4, par exemple --com 1=/dev/ttyUSB0 "
                   u"(reçu %1)"_s.arg(montrer(*valeur));
        break;
    }
    }
    return {};
}

} // namespace

QString Appel::valeur(QStringView nom) const {
    const QStringList v = Valeurs.value(nom.toString());
    // An option given without a value has an empty list here, so it goes on to the default like
    // one not given; use donnee() to tell the two apart.
    if (!v.isEmpty()) return v.last();
    const OptionDecrite* o = option(Lexecutable, nom);
    // The default holds only in the modes that take the option: --start gives 0100 under --compile
    // but an empty text for ormel's windows.
    return o && (o->modes & bit(Le_Mode)) ? o->defaut.toString() : QString();
}

Appel Appel::lire(Executable e, const QStringList& arguments) {
    Appel appel;
    appel.Lexecutable = e;
    // Sets the issue and the message, then returns appel, so each check below can end with "return
    // refus(...)".
    auto refus = [&](const QString& message) {
        appel.Lissue = Issue::Refus;
        appel.Erreur = message;
        return appel;
    };

    QCommandLineParser parseur;
    // "-start" reads as "--start", and "-xyz" is one unknown option, not three.
    parseur.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QList<const OptionDecrite*> siennes = optionsDe(e);
    for (const OptionDecrite* o : siennes) {
        QStringList noms;
        if (!o->court.isEmpty()) noms << o->court.toString();
        noms << o->nom.toString();
        // An empty value name declares a plain switch to the parser; otherwise the option requires
        // a value.
        parseur.addOption(QCommandLineOption(noms, o->explication.toString(), o->valeur.toString()));
    }
    // Comes before the search for --help: a line with an unknown option is refused even when it
    // also asks for help.
    if (!parseur.parse(arguments)) return refus(premiereFaute(e, arguments));

    // The options given, each once, in the order of the line.
    QList<const OptionDecrite*> donnees;
    // optionNames() repeats an option given twice and may hold its short or its long name; looking
    // up the description brings these back to one entry.
    for (const QString& n : parseur.optionNames()) {
        const OptionDecrite* o = option(e, n);
        if (o && !donnees.contains(o)) donnees << o;
    }
    // Help goes before the version wherever the two stand on the line, and both go before the
    // checks that follow.
    for (const OptionDecrite* o : donnees) {
        if (o->nom == u"help") {
            appel.Lissue = Issue::Aide;
            return appel;
        }
    }
    for (const OptionDecrite* o : donnees) {
        if (o->nom == u"version") {
            appel.Lissue = Issue::Version;
            return appel;
        }
    }
    if (!parseur.positionalArguments().isEmpty())
        return refus(u"argument inattendu : "_s + montrer(parseur.positionalArguments().constFirst()));

    // The mode: the one its option chooses, the program's default without one.
    QStringList choisis;
    for (const ModeDecrit* m : modesDe(e)) {
        if (m->option.isEmpty()) {
            // The mode without an option is the default; it must not replace one already chosen,
            // whatever the order of the table.
            if (choisis.isEmpty()) appel.Le_Mode = m->mode;
        } else if (parseur.isSet(m->option.toString())) {
            choisis << u"--"_s + m->option.toString();
            appel.Le_Mode = m->mode;
        }
    }
    if (choisis.size() > 1) return refus(enumerer(choisis, u"et"_s) + u" ne vont pas ensemble"_s);
    const ModeDecrit& choisi = Arguments::mode(appel.Le_Mode);

    // For an option foreign to the mode, the message depends on where it belongs. --com with
    // --compile belongs to the default mode, which has no option to name, so the message names
    // --compile instead. --labels without a mode option is said to need --compile.
    for (const OptionDecrite* o : donnees) {
        if (o->modes & bit(appel.Le_Mode)) continue;
        QStringList siens;
        bool parDefaut = false;
        for (const ModeDecrit* m : modesDe(e)) {
            if (!(o->modes & bit(m->mode))) continue;
            if (m->option.isEmpty())
                parDefaut = true;
            else
                siens << u"--"_s + m->option.toString();
        }
        // choisi.option is not empty here: the option fits the default mode but not the chosen
        // one, so the chosen mode is another, which has an option.
        if (parDefaut)
            return refus(u"l'option %1 ne vaut pas avec --%2"_s.arg(tirets(*o), choisi.option.toString()));
        return refus(u"l'option %1 ne vaut qu'avec %2"_s.arg(tirets(*o), enumerer(siens, u"ou"_s)));
    }
    // Counts by description rather than by spelling, so a short and a long name add up.
    auto fois = [&](const OptionDecrite* o) {
        qsizetype n = 0;
        for (const QString& nom : parseur.optionNames())
            n += option(e, nom) == o;
        return n;
    };
    for (const OptionDecrite* o : donnees)
        if (!o->repetable && fois(o) > 1)
            return refus(u"l'option %1 ne se donne qu'une fois"_s.arg(tirets(*o)));
    for (const OptionDecrite* o : donnees)
        if (!o->avec.isEmpty() && !parseur.isSet(o->avec.toString()))
            return refus(u"l'option %1 ne vaut qu'avec --%2"_s.arg(tirets(*o), o->avec.toString()));
    for (const OptionDecrite* o : donnees) {
        QStringList valeurs;
        if (!o->valeur.isEmpty()) {
            valeurs = parseur.values(o->nom.toString());
            // By reference: verifier() rewrites the value in place, and the normalised form is the
            // one stored.
            for (QString& v : valeurs) {
                const QString faute = verifier(*o, &v);
                if (!faute.isEmpty()) return refus(faute);
            }
        }
        // A switch is stored with an empty list, which is what makes donnee() true for it.
        appel.Valeurs.insert(o->nom.toString(), valeurs);
    }
    // Must come after the loop that fills Valeurs, since donnee() reads it. --load alone gives
    // "--load attend aussi --port PERIPHERIQUE".
    for (const OptionDecrite* o : siennes)
        if (o->obligatoire && (o->modes & bit(appel.Le_Mode)) && !appel.donnee(o->nom))
            return refus(u"--%1 attend aussi %2"_s.arg(choisi.option.toString(), ecriture(*o)));
    // Lissue starts as Refus and becomes Mode only here, once every check has passed.
    appel.Lissue = Issue::Mode;
    return appel;
}

int Appel::conclure(FILE* sortie, FILE* erreurs) const {
    switch (Lissue) {
    case Issue::Aide:
        // aide() ends with a newline, taken off before the text is written as a line.
        Texte::ecrireLigne(sortie, aide(Lexecutable).chopped(1));
        std::fflush(sortie);
        return 0;
    case Issue::Version:
        Texte::ecrireLigne(sortie, version(Lexecutable));
        std::fflush(sortie);
        return 0;
    case Issue::Refus:
        return refuser(Lexecutable, erreurs, Erreur);
    case Issue::Mode:
        break;
    }
    // Reached for Issue::Mode: nothing is written, and the caller has the mode to run.
    return 0;
}

int refuser(Executable e, FILE* erreurs, const QString& message) {
    Texte::ecrireLigne(erreurs, nom(e) + u" : "_s + message);
    Texte::ecrireLigne(erreurs, usage(e).chopped(1));
    Texte::ecrireLigne(erreurs, u"Le détail de chaque option : %1 --help"_s.arg(nom(e)));
    std::fflush(erreurs);
    return Sortie_Refus;
}

} // namespace Arguments
