// The one parser of ormel and ormel-sim: what a line gives each mode, why a line is refused, the
// description it is made from, and the manual pages and the README that must agree with it.
#include "arguments/Arguments.h"
#include "texte/NomsDeFichiers.h"
#include "texte/tests/SortiesDeProgramme.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace Arguments;

// Executable is a column of every data table below, and Qt Test stores the cells of a row by their
// meta-type. Each row is then a whole command line, or a program whose texts are compared with the
// tables of options.
Q_DECLARE_METATYPE(Arguments::Executable)

namespace {

// ---------------------------------------------------------------- manual pages

// The arguments of a macro line: blanks separate them, except an escaped one ("\ "); double
// quotes group.
QStringList argumentsDeMacro(const QString& reste) {
    QStringList liste;
    QString courant;
    // commence records that an argument was opened, even if it holds nothing: a pair of quotes
    // with nothing between them gives an empty argument, whereas a run of blanks gives none.
    bool guillemets = false, commence = false;
    for (qsizetype i = 0; i < reste.size(); ++i) {
        const QChar c = reste[i];
        // The escape is copied with its backslash, because sansEchappements decodes it later. This
        // test comes before those for quotes and blanks so that an escaped one is plain text; a
        // backslash at the very end of the line falls to the last branch and is kept.
        if (c == u'\\' && i + 1 < reste.size()) {
            courant += c;
            courant += reste[++i];
            commence = true;
        } else if (c == u'"') {
            // A quote changes the state without ending the argument, so a"b c"d reads as the
            // single argument ab cd.
            guillemets = !guillemets;
            commence = true;
        } else if (c == u' ' && !guillemets) {
            if (commence) liste << courant;
            courant.clear();
            commence = false;
        } else {
            courant += c;
            commence = true;
        }
    }
    // No blank follows the last argument, so it is added here, even when its quotes were left
    // open.
    if (commence) liste << courant;
    return liste;
}

// Font changes vanish and the other escapes become their character. \e is replaced last: done
// earlier, the backslash it yields could join the next character, and \e- would end as a plain
// dash instead of a backslash and a dash.
QString sansEchappements(QString t) {
    static const QRegularExpression polices(u"\\\\f[BIRP]"_s);
    t.remove(polices);
    return t.replace(u"\\-"_s, u"-"_s).replace(u"\\ "_s, u" "_s).replace(u"\\e"_s, u"\\"_s);
}

// One line of a page as it reads: the font macros joined the way troff joins them (".B" and
// ".I" with blanks, the alternating ones without). *suite: it ends with \c, the next line
// follows without a blank.
QString rendre(const QString& ligne, bool* suite) {
    QString texte = ligne;
    // The match is anchored at both ends, so any other request, or plain text, goes through as it
    // stands. The second group is empty for a macro without arguments.
    static const QRegularExpression macro(u"^\\.(B|I|BR|RB|BI|IB|IR|RI)(?: (.*))?$"_s);
    const QRegularExpressionMatch m = macro.match(ligne);
    if (m.hasMatch()) {
        const QStringList args = argumentsDeMacro(m.captured(2));
        // A one-letter macro joins with blanks, a two-letter one with nothing. The line .BR
        // \-\-com " N=PERIPHERIQUE" gives two arguments, the second with its leading blank, and
        // reads as --com N=PERIPHERIQUE.
        texte = m.captured(1).size() == 1 ? args.join(u' ') : args.join(QString());
    }
    *suite = texte.endsWith(u"\\c"_s);
    // The two characters of \c go here, since sansEchappements does not know that escape and would
    // leave it in the text.
    if (*suite) texte.chop(2);
    return sansEchappements(texte);
}

// What documentation() compares with the tables. A page that cannot be opened leaves both lists
// empty, and the comparison then fails rather than the reading.
struct Page {
    QStringList synopsis; // its lines, as they read
    QStringList options;  // the tag of each paragraph of its OPTIONS section
};

// Walks the page once, with the current section deciding how a line is read. Only SYNOPSIS and
// OPTIONS give anything.
Page lirePage(const QString& chemin) {
    Page page;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return page;
    const QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n');
    QString section, courante;
    // Both flags speak of the line to come: colle, that it joins the text before it without a
    // blank; etiquette, that it is the tag of a paragraph.
    bool colle = false, etiquette = false;
    for (const QString& l : lignes) {
        if (l.startsWith(u".SH "_s)) {
            // The last usage line has no .br after it, so the heading of the next section is what
            // adds it to the list. This must happen before section changes.
            if (section == u"SYNOPSIS" && !courante.isEmpty()) page.synopsis << courante;
            // Four characters are the request and its blank; the quotes are dropped so that a
            // quoted heading and a bare one compare alike.
            section = l.mid(4).remove(u'"');
            courante.clear();
            continue;
        }
        if (section == u"SYNOPSIS") {
            // One usage line may be spread over several source lines; only .br ends it.
            if (l == u".br") {
                page.synopsis << courante;
                courante.clear();
            } else if (!l.startsWith(u".\\\"")) {
                bool suite = false;
                const QString texte = rendre(l, &suite);
                // Source lines are filled as troff fills them, with one blank between two, except
                // at the start of a usage line or after \c. For example ".B ormel" followed by
                // "[options]" gives "ormel [options]".
                courante += (courante.isEmpty() || colle ? QString() : u" "_s) + texte;
                // Set after the join, because the \c of this line concerns the next one.
                colle = suite;
            }
        } else if (section == u"OPTIONS") {
            // Only the line right after .TP is kept; the description below the tag is passed over.
            if (l == u".TP")
                etiquette = true;
            else if (etiquette) {
                // rendre needs somewhere to write its flag, but a tag is always one line here, so
                // the value is not used.
                bool suite = false;
                page.options << rendre(l, &suite);
                etiquette = false;
            }
        }
    }
    return page;
}

// ---------------------------------------------------------------- README

struct Readme {
    QHash<QString, QStringList> synopsis; // program -> its usage lines, "build/bin/" taken off
    QHash<QString, QStringList> options;  // program -> the first cell of each row of its table
};

// Gathers, for both programs in one reading, the usage lines of the indented code blocks and the
// rows of the option tables. A file that cannot be opened gives two empty hashes.
Readme lireReadme(const QString& chemin) {
    Readme r;
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return r;
    // The blank after the name matters: it keeps a line of ormel-sim from being taken for one of
    // ormel. The prefix is 4 blanks and the 10 characters of build/bin/, hence the 14 cut below,
    // which leaves the line starting with the program's name.
    static const QRegularExpression usage(u"^    build/bin/(ormel|ormel-sim) "_s);
    static const QRegularExpression entete(u"^\\| `(ormel|ormel-sim)` option \\|"_s);
    static const QRegularExpression code(u"`([^`]*)`"_s);
    QString table;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (const QRegularExpressionMatch m = usage.match(l); m.hasMatch())
            r.synopsis[m.captured(1)] << l.mid(14);
        // The heading row names the program whose rows follow. It is skipped at once, or it would
        // be counted as an option.
        if (const QRegularExpressionMatch m = entete.match(l); m.hasMatch()) {
            table = m.captured(1);
            continue;
        }
        // The first line that is not a table row closes the table, so rows of other tables further
        // down are not attributed to this program.
        if (!l.startsWith(u'|')) table.clear();
        if (table.isEmpty() || l.startsWith(u"|---")) continue;
        QStringList codes;
        // The row starts with a bar, so field 0 is the empty text before it and field 1 is the
        // first cell.
        const QString cellule = l.section(u'|', 1, 1);
        for (const QRegularExpressionMatch& m : code.globalMatch(cellule))
            codes << m.captured(1);
        // Only the text between backquotes counts. A cell holding `-h`, `--help` becomes "-h,
        // --help", the spelling that ecriture gives.
        r.options[table] << codes.join(u", "_s);
    }
    return r;
}

// Sorted, as triee does for the documents, so that they may list their options in an order of
// their own. A missing, extra or repeated option still makes the lists differ.
QStringList ecritures(Executable e) {
    QStringList liste;
    for (const OptionDecrite* o : optionsDe(e))
        liste << ecriture(*o);
    liste.sort();
    return liste;
}

// Takes its list by value: the sort works on a copy and the caller's order stays.
QStringList triee(QStringList liste) {
    liste.sort();
    return liste;
}

} // namespace

// Qt Test runs each slot once for every row of the slot of the same name ending in _data, or once
// when there is none. The column names are the link between the two, so a name changed in one must
// be changed in QFETCH or QTEST as well. Most slots pass a line to Appel::lire and look at its
// outcome; the last ones hold the tables, the help and the documents against each other.
class TstArguments : public QObject {
    Q_OBJECT
private slots:
    // A line each mode takes: its mode and what it reads. attendu: "nom" for an option given,
    // "nom=valeur" for its value (its default when not given, "v1|v2" for every value given).
    void acceptees_data() {
        QTest::addColumn<Executable>("executable");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("attendu");
        const auto O = Executable::Ormel;
        const auto S = Executable::OrmelSim;
        QTest::newRow("fenêtres sans option") << O << QStringList{} << Mode::Fenetres << QStringList{};
        // --com is given twice and both values are expected, in the order of the line.
        QTest::newRow("fenêtres") << O << QStringList{u"--simulateur"_s, u"--vitesse-reelle"_s,
                                                      u"--com"_s,        u"2=/a"_s,
                                                      u"--com"_s,        u"3=/b"_s,
                                                      u"--magasin"_s,    u"m"_s}
                                  << Mode::Fenetres
                                  << QStringList{u"simulateur"_s, u"vitesse-reelle"_s, u"com=2=/a|3=/b"_s,
                                                 u"magasin=m"_s};
        // --start is absent from the line, yet its value is expected: the default must be readable
        // like a given value.
        QTest::newRow("--compile, départ par défaut")
            << O << QStringList{u"--compile"_s, u"p.txt"_s} << Mode::Compilation
            << QStringList{u"compile=p.txt"_s, u"start=0100"_s};
        // Options may come before the one that chooses the mode. The address fa is padded and
        // capitalised to 00FA.
        QTest::newRow("--start complété à quatre chiffres capitales")
            << O << QStringList{u"--start"_s, u"fa"_s, u"--compile"_s, u"p"_s, u"--labels"_s}
            << Mode::Compilation << QStringList{u"start=00FA"_s, u"labels"_s};
        QTest::newRow("--start=HHHH, --compile=FICHIER")
            << O << QStringList{u"--compile=p"_s, u"--start=fff0"_s} << Mode::Compilation
            << QStringList{u"compile=p"_s, u"start=FFF0"_s};
        QTest::newRow("--load") << O << QStringList{u"--load"_s,       u"p"_s,        u"--port"_s,
                                                    u"/dev/ttyUSB0"_s, u"--rapide"_s, u"--verify"_s}
                                << Mode::Chargement
                                << QStringList{u"load=p"_s, u"port=/dev/ttyUSB0"_s, u"rapide"_s, u"verify"_s,
                                               u"start=0100"_s};
        // The --port of ormel-sim is another option than that of ormel: it repeats, and its values
        // come back untouched, b=01 keeping its small letter.
        QTest::newRow("pseudo-terminal")
            << S << QStringList{u"--port"_s, u"A=3F"_s,      u"--port"_s,   u"b=01"_s,
                                u"--muet"_s, u"--journal"_s, u"--retard"_s, u"20"_s}
            << Mode::PseudoTerminal
            << QStringList{u"port=A=3F|b=01"_s, u"muet"_s, u"journal"_s, u"retard=20"_s};
        QTest::newRow("--arene prend les options du pseudo-terminal")
            << S << QStringList{u"--arene"_s, u"--vitesse-reelle"_s, u"--ecriture"_s, u"2.5"_s} << Mode::Arene
            << QStringList{u"arene"_s, u"vitesse-reelle"_s, u"ecriture=2.5"_s};
        QTest::newRow("--executer") << S
                                    << QStringList{u"--executer"_s, u"p"_s, u"--start"_s, u"200"_s,
                                                   u"--trace"_s}
                                    << Mode::Execution
                                    << QStringList{u"executer=p"_s, u"start=0200"_s, u"trace"_s};
    }
    void acceptees() {
        QFETCH(Executable, executable);
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, attendu);
        // The program's name goes first, as in argv, so the row holds only what follows it.
        const Appel appel = Appel::lire(executable, QStringList{nom(executable)} + arguments);
        // Checked before the rest, with the parser's message shown on failure, because mode and
        // values mean something only for an accepted line.
        QVERIFY2(appel.issue() == Appel::Issue::Mode, qPrintable(appel.erreur()));
        QTEST(appel.mode(), "mode");
        for (const QString& a : attendu) {
            const QString n = a.section(u'=', 0, 0);
            // An option that was not given must have no values in the list, even if it has a
            // default; only valeur() may return that.
            QVERIFY2(appel.donnee(n) || appel.valeurs(n).isEmpty(), qPrintable(n));
            if (!a.contains(u'=')) {
                QVERIFY2(appel.donnee(n), qPrintable(n));
                continue;
            }
            // Given values are joined with a bar; without any, the default is read. For
            // "start=0100" on a line without --start, valeurs is empty and valeur gives 0100.
            const QString lu = appel.valeurs(n).isEmpty() ? appel.valeur(n) : appel.valeurs(n).join(u'|');
            // Everything after the first equals sign is the expected value, later signs included:
            // "com=2=/a|3=/b" gives "2=/a|3=/b".
            QCOMPARE(lu, a.section(u'=', 1));
        }
    }

    // The help and the version come before anything else the line holds, a wrong option
    // aside; a value is the next argument, whatever it looks like.
    void aideEtVersion_data() {
        QTest::addColumn<Executable>("executable");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Appel::Issue>("issue");
        QTest::newRow("-h") << Executable::Ormel << QStringList{u"-h"_s} << Appel::Issue::Aide;
        // --com does not go with --compile, but the request for help wins over that fault.
        QTest::newRow("--help avec un mode et ce qui n'en est pas")
            << Executable::Ormel << QStringList{u"--compile"_s, u"p"_s, u"--com"_s, u"1=/x"_s, u"--help"_s}
            << Appel::Issue::Aide;
        QTest::newRow("--help de ormel-sim")
            << Executable::OrmelSim << QStringList{u"--executer"_s, u"p"_s, u"-h"_s} << Appel::Issue::Aide;
        QTest::newRow("--version") << Executable::OrmelSim << QStringList{u"--arene"_s, u"--version"_s}
                                   << Appel::Issue::Version;
        // Here --help is the value of --compile, so the line is an ordinary compilation.
        QTest::newRow("--help pris comme fichier de --compile")
            << Executable::Ormel << QStringList{u"--compile"_s, u"--help"_s} << Appel::Issue::Mode;
        // An unknown option is the one fault that outranks help, even when it comes after it.
        QTest::newRow("une option inconnue avant tout")
            << Executable::Ormel << QStringList{u"--help"_s, u"--bidule"_s} << Appel::Issue::Refus;
    }
    void aideEtVersion() {
        QFETCH(Executable, executable);
        QFETCH(QStringList, arguments);
        const Appel appel = Appel::lire(executable, QStringList{nom(executable)} + arguments);
        QTEST(appel.issue(), "issue");
    }

    // Why a line is refused, word for word. The refusals every mode shares are run against the
    // programs themselves in tst_lignes_de_commande.
    void refusees_data() {
        QTest::addColumn<Executable>("executable");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("erreur");
        const auto O = Executable::Ormel;
        const auto S = Executable::OrmelSim;
        // The message quotes the value received, so each row fills %1 with its own.
        const QString com = u"l'option --com attend N=PERIPHERIQUE avec N de 1 à 4, par exemple --com "
                            u"1=/dev/ttyUSB0 (reçu « %1 »)"_s;
        // 0 and 5 are the nearest numbers outside the accepted range of 1 to 4.
        QTest::newRow("--com 0") << O << QStringList{u"--com"_s, u"0=/dev/x"_s} << com.arg(u"0=/dev/x"_s);
        QTest::newRow("--com 5") << O << QStringList{u"--com"_s, u"5=/dev/x"_s} << com.arg(u"5=/dev/x"_s);
        QTest::newRow("--com sans périphérique") << O << QStringList{u"--com"_s, u"1="_s} << com.arg(u"1="_s);
        QTest::newRow("--com sans numéro")
            << O << QStringList{u"--com"_s, u"/dev/x"_s} << com.arg(u"/dev/x"_s);
        QTest::newRow("départ non hexadécimal")
            << O << QStringList{u"--compile"_s, u"p"_s, u"--start"_s, u"0G00"_s}
            << u"adresse de départ invalide : « 0G00 » (1 à 4 chiffres hexadécimaux)"_s;
        // An empty value is treated as a missing one, so the message is not the one about invalid
        // digits. The attached form --start= in a later row gives the same.
        QTest::newRow("départ vide") << O << QStringList{u"--compile"_s, u"p"_s, u"--start"_s, QString()}
                                     << u"l'option --start attend une valeur : HHHH"_s;
        QTest::newRow("--start= vide") << S << QStringList{u"--executer"_s, u"p"_s, u"--start="_s}
                                       << u"l'option --start attend une valeur : HHHH"_s;
        QTest::newRow("fichier vide") << O << QStringList{u"--compile"_s, QString()}
                                      << u"l'option --compile attend une valeur : FICHIER"_s;
        // --labels is consumed as the address and then fails the check of hexadecimal digits; it
        // is not reported as an option lacking its value.
        QTest::newRow("la valeur est l'argument suivant")
            << O << QStringList{u"--compile"_s, u"p"_s, u"--start"_s, u"--labels"_s}
            << u"adresse de départ invalide : « --labels » (1 à 4 chiffres hexadécimaux)"_s;
        QTest::newRow("option d'un tiret inconnue") << O << QStringList{u"-x"_s} << u"option inconnue : -x"_s;
        // Letters after a single dash are not split into several options.
        QTest::newRow("-xyz est une seule option")
            << O << QStringList{u"-xyz"_s} << u"option inconnue : -xyz"_s;
        QTest::newRow("--bidule=3") << S << QStringList{u"--bidule=3"_s} << u"option inconnue : --bidule"_s;
        QTest::newRow("une option de ormel-sim dans ormel")
            << O << QStringList{u"--trace"_s} << u"option inconnue : --trace"_s;
        QTest::newRow("une option sans valeur qui en reçoit une")
            << O << QStringList{u"--compile"_s, u"p"_s, u"--labels=oui"_s}
            << u"l'option --labels ne prend pas de valeur"_s;
        // Three faults stand on this line, an unwanted value, an unknown name and a missing value;
        // the leftmost is the one reported.
        QTest::newRow("la première faute de la ligne")
            << O << QStringList{u"--labels=oui"_s, u"--bidule"_s, u"--start"_s}
            << u"l'option --labels ne prend pas de valeur"_s;
        QTest::newRow("deux fois le fichier")
            << O << QStringList{u"--compile"_s, u"p"_s, u"--compile"_s, u"q"_s}
            << u"l'option --compile ne se donne qu'une fois"_s;
        QTest::newRow("deux fois --magasin, sous ses deux formes")
            << O << QStringList{u"--magasin=a"_s, u"--magasin"_s, u"b"_s}
            << u"l'option --magasin ne se donne qu'une fois"_s;
        QTest::newRow("--vitesse-reelle sans --simulateur")
            << O << QStringList{u"--vitesse-reelle"_s}
            << u"l'option --vitesse-reelle ne vaut qu'avec --simulateur"_s;
        QTest::newRow("--load sans --port")
            << O << QStringList{u"--load"_s, u"p"_s} << u"--load attend aussi --port PERIPHERIQUE"_s;
        QTest::newRow("--port vide") << O << QStringList{u"--load"_s, u"p"_s, u"--port"_s, QString()}
                                     << u"l'option --port attend une valeur : PERIPHERIQUE"_s;
        // The windows have no option that could be named in the message, so it names the mode that
        // was chosen. --labels, in the next row, belongs to --compile and the message can say so.
        QTest::newRow("une option des fenêtres avec --load")
            << O << QStringList{u"--load"_s, u"p"_s, u"--port"_s, u"/x"_s, u"--simulateur"_s}
            << u"l'option --simulateur ne vaut pas avec --load"_s;
        QTest::newRow("--labels avec --load")
            << O << QStringList{u"--load"_s, u"p"_s, u"--port"_s, u"/x"_s, u"--labels"_s}
            << u"l'option --labels ne vaut qu'avec --compile"_s;
        QTest::newRow("après --, tout est argument")
            << O << QStringList{u"--"_s, u"--compile"_s} << u"argument inattendu : « --compile »"_s;
        // The lone surrogate 0xDCE9 carries the byte 0xE9 (0xDCE9 - 0xDC00) of a name that is not
        // UTF-8. The message must show that byte in readable form.
        QTest::newRow("un nom aux octets gardés, montré en \\xHH")
            << O << QStringList{u"--compile"_s, u"p"_s, QChar(char16_t(0xDCE9)) + u"t"_s}
            << u"argument inattendu : « \\xE9t »"_s;
        QTest::newRow("--journal de ormel-sim ne prend pas de fichier")
            << S << QStringList{u"--journal=j.txt"_s} << u"l'option --journal ne prend pas de valeur"_s;
    }
    void refusees() {
        QFETCH(Executable, executable);
        QFETCH(QStringList, arguments);
        const Appel appel = Appel::lire(executable, QStringList{nom(executable)} + arguments);
        QCOMPARE(appel.issue(), Appel::Issue::Refus);
        QTEST(appel.erreur(), "erreur");
    }

    // A file name that is not UTF-8 reaches the mode with its bytes, from argv on.
    void octetsGardes() {
        // 0xE9 followed by a letter or a dot is not valid UTF-8, so an ordinary decoding would
        // lose it. The letter t also ends the hexadecimal escape in the literal.
        QByteArray nom = "/tmp/\xE9t\xE9.rob";
        // argv needs writable characters, which these arrays own; they must live as long as argv
        // is read.
        QByteArray programme = "ormel", option = "--compile";
        char* argv[] = {programme.data(), option.data(), nom.data(), nullptr};
        const QStringList arguments = argumentsDuProcessus(3, argv);
        const Appel appel = Appel::lire(Executable::Ormel, arguments);
        QCOMPARE(appel.issue(), Appel::Issue::Mode);
        // Encoding the value again must give the very bytes of the start, which is what opening
        // the file depends on.
        QCOMPARE(NomsDeFichiers::encoder(appel.valeur(u"compile")), nom);
    }

    // The tables themselves: within a program every name is one option's, a mode's option
    // belongs to that mode alone, an option needs another of its own modes, and every option
    // has a mode.
    void description() {
        for (const Executable e : {Executable::Ormel, Executable::OrmelSim}) {
            // Long and short names share one set, so a short name cannot repeat a long one either.
            // The set is new for each program, since both may use the same name, as with --port
            // and --start.
            QSet<QString> noms;
            for (const OptionDecrite* o : optionsDe(e)) {
                QVERIFY2(!noms.contains(o->nom.toString()), qPrintable(o->nom.toString()));
                noms << o->nom.toString();
                if (!o->court.isEmpty()) {
                    QVERIFY2(!noms.contains(o->court.toString()), qPrintable(o->court.toString()));
                    noms << o->court.toString();
                }
                QVERIFY(!o->explication.isEmpty());
                if (!o->avec.isEmpty()) {
                    const OptionDecrite* autre = option(e, o->avec);
                    // The needed option must exist in every mode of the one that needs it. With
                    // modes 0b001 against 0b011 the common bits are 0b001 and the test passes;
                    // against 0b010 they are 0 and it fails.
                    QVERIFY2(autre && (autre->modes & o->modes) == o->modes, qPrintable(o->nom.toString()));
                }
            }
            for (const ModeDecrit* m : modesDe(e)) {
                // The default mode of a program is chosen by the absence of an option, so there is
                // nothing to look up.
                if (m->option.isEmpty()) continue;
                const OptionDecrite* choix = option(e, m->option);
                QVERIFY2(choix && choix->modes == bit(m->mode), qPrintable(m->option.toString()));
            }
        }
        // This walks the whole table rather than the lists by program, so that an entry without a
        // mode is seen too. The six modes fill bits 0 to 5, and a bit from 64 up is refused.
        for (const OptionDecrite& o : options())
            QVERIFY2(o.modes != 0 && (o.modes & ~Tous_Les_Modes) == 0, qPrintable(o.nom.toString()));
    }

    // The help explains every option of every mode, in 80 columns; the usage lines at its head
    // are the synopsis, wrapped.
    void aide_data() {
        QTest::addColumn<Executable>("executable");
        QTest::newRow("ormel") << Executable::Ormel;
        QTest::newRow("ormel-sim") << Executable::OrmelSim;
    }
    void aide() {
        QFETCH(Executable, executable);
        // The namespace is written out because the slot of the same name hides the function.
        const QString texte = Arguments::aide(executable);
        QVERIFY(texte.startsWith(usage(executable) + u'\n'));
        QString lignesUsage = usage(executable);
        // Turning each run of blanks and line ends into one blank undoes the wrapping, so the text
        // can be compared with the synopsis joined on one line.
        lignesUsage.replace(QRegularExpression(u"\\s+"_s), u" "_s);
        QCOMPARE(lignesUsage.trimmed(), u"Usage : "_s + synopsis(executable).join(u' '));
        for (const QString& l : texte.split(u'\n'))
            QVERIFY2(l.size() <= 80, qPrintable(l));
        // The line end and two blanks before, and the blank after, tie the match to an option's
        // own entry; a mention inside a sentence, or a longer name with the same beginning, does
        // not count.
        for (const OptionDecrite* o : optionsDe(executable))
            QVERIFY2(texte.contains(u"\n  "_s + ecriture(*o) + u' '), qPrintable(ecriture(*o)));
    }

    // A refusal: the program's name and the message, the usage, and where the details are.
    void refus() {
        // The refusal is written to a temporary file instead of the error output, so its exact
        // text can be read back; the file disappears when closed.
        FILE* erreurs = std::tmpfile();
        QVERIFY(erreurs);
        QCOMPARE(refuser(Executable::OrmelSim, erreurs, u"durée invalide"_s), Sortie_Refus);
        // The text is decoded from the encoding of the locale, then compared whole: message, usage
        // and last line, in that order.
        QCOMPARE(QString::fromLocal8Bit(toutLire(erreurs)), u"ormel-sim : durée invalide\n"_s + usage(Executable::OrmelSim) +
                                          u"Le détail de chaque option : ormel-sim --help\n"_s);
        std::fclose(erreurs);
    }

    // The manual pages and the README say the same options, spelt the same, with the same value
    // names, and the same usage lines; nothing more.
    void documentation_data() {
        QTest::addColumn<Executable>("executable");
        QTest::addColumn<QString>("page");
        QTest::newRow("ormel") << Executable::Ormel << u"paquet/ormel.1"_s;
        QTest::newRow("ormel-sim") << Executable::OrmelSim << u"paquet/ormel-sim.1"_s;
    }
    void documentation() {
        QFETCH(Executable, executable);
        QFETCH(QString, page);
        const Page p = lirePage(QStringLiteral(ORMEL_SOURCES) + u'/' + page);
        // Usage lines are compared in order, unlike the options, which are sorted on both sides
        // first.
        QCOMPARE(p.synopsis, synopsis(executable));
        QCOMPARE(triee(p.options), ecritures(executable));
        const Readme r = lireReadme(QStringLiteral(ORMEL_SOURCES) + u"/README.md"_s);
        // value() gives an empty list for a program the README does not mention, so the omission
        // shows up as a difference.
        QCOMPARE(r.synopsis.value(nom(executable)), synopsis(executable));
        QCOMPARE(triee(r.options.value(nom(executable))), ecritures(executable));
    }
};

// This main creates an application without a graphical interface, so the tests run without a
// display.
QTEST_GUILESS_MAIN(TstArguments)
#include "tst_arguments.moc"
