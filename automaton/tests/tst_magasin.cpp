// The store file of the seven slots: how a file is understood, what "Sauve" writes, and that a
// save that fails or is killed never loses the previous file.
#include "automaton/Magasin.h"
#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"
#include "texte/tests/GardeTube.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using Programmes = std::array<QString, 7>;
// QTest::addColumn and QFETCH carry their values in a QVariant, and addColumn refuses at compile
// time a type that is not declared here. The macro takes one argument, so the comma in
// std::array<QString, 7> would split it in two, hence the alias. The declaration has to stay at
// global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Programmes)

namespace {

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file
// never passes for an empty one. The comparisons with expected bytes then fail and show the
// marker.
QByteArray lireOctets(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return QByteArrayLiteral("<illisible>");
    return f.readAll();
}

// Puts raw bytes on disk without going through Magasin, for contents that Ecrire would not
// produce: no header, LF alone, too many bytes. The flush comes before the result is given,
// because an error met only when the destructor closes the file would go unseen.
bool ecrireOctets(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(octets) == octets.size() &&
           f.flush();
}

// The random draws start from a fixed seed, so a run is the same on every machine; ORMEL_GRAINE
// gives another one, and the seed is printed so that a failure can be replayed.
quint32 graine(quint32 parDefaut) {
    bool ok = false;
    // An unset variable, or a text that is not an unsigned number, leaves ok false, and the
    // default seed is used.
    const quint32 g = qEnvironmentVariable("ORMEL_GRAINE").toUInt(&ok);
    return ok ? g : parDefaut;
}

// Everything in the folder but the store itself: temporary files a save left behind.
QStringList restes(const QTemporaryDir& dossier) {
    // Hidden files are listed too, since a temporary file may well have a name that starts with a
    // dot.
    QStringList noms = QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // Only the name PROG.AUT is taken out. A symbolic link placed beside the store is counted as a
    // remainder, which lectureSeule allows for.
    noms.removeAll(u"PROG.AUT"_s);
    return noms;
}

// Seven slots big enough for a save to be cut or killed half-way, each filled with its own letter:
// 'a' gives a to g. Once composed, a slot takes 10 bytes of header, 40000 letters and CR LF, so
// 40012 bytes, and the whole file 280084, well under Taille_Max.
Programmes gros(char motif) {
    Programmes p;
    for (int i = 0; i < 7; ++i)
        p[i] = QString(40000, QLatin1Char(motif + i)) + u"\r\n"_s;
    return p;
}

// A forked child that is killed and reaped whatever happens to the test, so a failed check never
// leaves it saving in the background.
struct Enfant {
    pid_t pid = -1;
    ~Enfant() {
        // The test matters because kill gives a special meaning to the other values: 0 signals the
        // caller's whole process group and -1 every process it may signal. The pid is 0 in the
        // child itself, and -1 after a failed fork or once the test has reaped the child.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Each header is exactly 10 bytes long, CR LF included. The rows of composer_data rely on it to
// cut this text between two headers: left(10) is the first header alone, mid(20) starts at the
// third, left(60) stops before the seventh.
const QByteArray septEnTetes =
    QByteArrayLiteral("#PROG 1 \r\n#PROG 2 \r\n#PROG 3 \r\n#PROG 4 \r\n#PROG 5 \r\n#PROG 6 \r\n#PROG 7 \r\n");

} // namespace

// Qt Test runs the private slots in the order declared here and calls the one named with the
// suffix _data first, to get the rows of its test; renaming one of a pair without the other
// separates them. The class has no member data: a test that needs files makes its own
// QTemporaryDir, anew for each row, so the tests can also run one at a time.
class TestMagasin : public QObject {
    Q_OBJECT

private slots:
    void analyser_data();
    void analyser();
    void composer_data();
    void composer();
    void allerRetour_data();
    void allerRetour();
    void lireEchec_data();
    void lireEchec();
    void lireALaLimite();
    void sansProgramme_data();
    void sansProgramme();
    void avantDeRemplacer_data();
    void avantDeRemplacer();
    void ecrireRefus_data();
    void ecrireRefus();
    void ecrireOu();
    void lectureSeule_data();
    void lectureSeule();
    void changementDepuisLaLecture();
    void fusion_data();
    void fusion();
    void questionChangement();
    void disquePlein_data();
    void disquePlein();
    void sauveInterrompue();
    void chemin();
};

// Bytes of a file and the slots they give; "recus" lists the slots whose light turns green.
void TestMagasin::analyser_data() {
    QTest::addColumn<QByteArray>("fichier");
    QTest::addColumn<Programmes>("attendu");
    QTest::addColumn<QList<int>>("recus");
    // Fills one slot and leaves the six others empty. The number is the one written in the header,
    // from 1 to 7, hence the shift by one for the array.
    const auto p = [](int n, const QString& texte) {
        Programmes r;
        r[n - 1] = texte;
        return r;
    };
    QTest::newRow("fichier d'exemple") << QByteArray("#PROG 1 \r\nPRA\r\nEND\r\n#PROG 2 \r\n#PROG 3 \r\n"
                                                     "#PROG 4 \r\n#PROG 5 \r\n#PROG 6 \r\n#PROG 7 \r\n")
                                       << p(1, u"PRA\r\nEND\r\n"_s) << QList<int>{1};
    QTest::newRow("fichier vide") << QByteArray() << Programmes{} << QList<int>{};
    QTest::newRow("sept en-tetes seuls") << septEnTetes << Programmes{} << QList<int>{};
    // Each stored line ends in CR LF whatever the file had, so B gains the end of line it lacks.
    // The next row is the opposite case: the final CR LF closes line A and does not count as the
    // start of an empty one.
    QTest::newRow("derniere ligne sans fin de ligne")
        << QByteArray("#PROG 2 \r\nA\r\nB") << p(2, u"A\r\nB\r\n"_s) << QList<int>{2};
    QTest::newRow("CR LF final n'ouvre pas de ligne")
        << QByteArray("#PROG 2 \r\nA\r\n") << p(2, u"A\r\n"_s) << QList<int>{2};
    QTest::newRow("ligne vide") << QByteArray("#PROG 1 \r\nA\r\n\r\nB\r\n") << p(1, u"A\r\n\r\nB\r\n"_s)
                                << QList<int>{1};
    // The light follows the stored text, not what can be seen of it: an empty line is stored as CR
    // LF, so the slot is not empty.
    QTest::newRow("une ligne vide seule allume le voyant")
        << QByteArray("#PROG 4 \r\n\r\n") << p(4, u"\r\n"_s) << QList<int>{4};
    QTest::newRow("avant le premier en-tete ignore")
        << QByteArray("X\r\nY\r\n#PROG 1 \r\nA\r\n") << p(1, u"A\r\n"_s) << QList<int>{1};
    // A header outside 1 to 7 still ends the slot before it. Its lines go nowhere until the next
    // header that names a real slot.
    QTest::newRow("sous #PROG 9 ignore")
        << QByteArray("#PROG 9 \r\nX\r\n#PROG 2 \r\nB\r\n") << p(2, u"B\r\n"_s) << QList<int>{2};
    QTest::newRow("sous #PROG 0 ignore") << QByteArray("#PROG 0 \r\nX\r\n") << Programmes{} << QList<int>{};
    QTest::newRow("#PROG12 hors des sept") << QByteArray("#PROG12\r\nX\r\n") << Programmes{} << QList<int>{};
    // A header is recognised inside a line too, here behind an apostrophe. That line ends slot 1,
    // starts slot 5 and is itself kept in neither. The expected value needs two slots, which the
    // helper p cannot give, so a lambda called on the spot builds it; other rows below do the
    // same.
    QTest::newRow("#PROG dans un script") << QByteArray("#PROG 1 \r\nA\r\n'#PROG 5 \r\nB\r\n") << [] {
        Programmes r;
        r[0] = u"A\r\n"_s;
        r[4] = u"B\r\n"_s;
        return r;
    }() << QList<int>{1, 5};
    QTest::newRow("en-tete sans blanc final")
        << QByteArray("#PROG 3\r\nC\r\n") << p(3, u"C\r\n"_s) << QList<int>{3};
    // The header need not start its line, and of the two numbers after it the last one counts: the
    // text goes to slot 6, not to slot 1.
    QTest::newRow("numero derriere un blanc")
        << QByteArray("x #PROG 1 6\r\nC\r\n") << p(6, u"C\r\n"_s) << QList<int>{6};
    QTest::newRow("en-tete repete: les lignes s'ajoutent")
        << QByteArray("#PROG 1 \r\nA\r\n#PROG 2 \r\nX\r\n#PROG 1 \r\nB\r\n") <<
        [] {
            Programmes r;
            r[0] = u"A\r\nB\r\n"_s;
            r[1] = u"X\r\n"_s;
            return r;
        }()
        << QList<int>{1, 2};
    QTest::newRow("LF seuls: chaque LF finit une ligne")
        << QByteArray("#PROG 1 \nA\nB\n") << p(1, u"A\r\nB\r\n"_s) << QList<int>{1};
    // The four lines are A, B, an empty one and C. The LF that follows B's CR LF closes the empty
    // line, and C gets an end of line although the file stops there.
    QTest::newRow("CR LF et LF melanges")
        << QByteArray("#PROG 3 \r\nA\nB\r\n\nC") << p(3, u"A\r\nB\r\n\r\nC\r\n"_s) << QList<int>{3};
    // Only a CR directly before an LF belongs to the end of line. "D\r\r\n" therefore keeps its
    // first CR, and "E\r" at the end of the file, with no LF after it, keeps its CR and then
    // receives CR LF.
    QTest::newRow("CR seul garde dans la ligne")
        << QByteArray("#PROG 1 \r\nA\rB\r\nD\r\r\nE\r") << p(1, u"A\rB\r\nD\r\r\nE\r\r\n"_s) << QList<int>{1};
    QTest::newRow("fichier en LF qui se vidait: printf '#PROG 1 \\nA\\nB\\n#PROG 2 \\nC\\n'")
        << QByteArray("#PROG 1 \nA\nB\n#PROG 2 \nC\n") <<
        [] {
            Programmes r;
            r[0] = u"A\r\nB\r\n"_s;
            r[1] = u"C\r\n"_s;
            return r;
        }()
        << QList<int>{1, 2};
    // The bytes E9 and 80 are é and € in this character set. 81 has no character there and comes
    // through as the control character of the same number, U+0081, instead of being dropped.
    QTest::newRow("Windows-1252") << QByteArray("#PROG 7 \r\n\xE9\x80\x81\r\n") << p(7, u"é€\u0081\r\n"_s)
                                  << QList<int>{7};
}

void TestMagasin::analyser() {
    QFETCH(QByteArray, fichier);
    QFETCH(Programmes, attendu);
    QFETCH(QList<int>, recus);
    const ContenuMagasin c = Magasin::Analyser(fichier);
    // The seven slots are checked in each row, so that text landing in a wrong slot is caught as
    // well as text missing from the right one.
    for (int n = 1; n <= 7; ++n) {
        QCOMPARE(c.Prog_Text[n - 1], attendu[n - 1]);
        QCOMPARE(c.recu[n - 1], recus.contains(n));
    }
}

void TestMagasin::composer_data() {
    QTest::addColumn<Programmes>("programmes");
    QTest::addColumn<QByteArray>("octets");
    Programmes exemple;
    exemple[0] = u"PRA\r\nEND\r\n"_s;
    QTest::newRow("fichier d'exemple") << exemple
                                       << QByteArray("#PROG 1 \r\nPRA\r\nEND\r\n#PROG 2 \r\n#PROG 3 \r\n"
                                                     "#PROG 4 \r\n#PROG 5 \r\n#PROG 6 \r\n#PROG 7 \r\n");
    QTest::newRow("sept emplacements vides") << Programmes{} << septEnTetes;
    Programmes sansFin;
    sansFin[1] = u"A\r\nB"_s;
    QTest::newRow("fin de ligne ajoutee")
        << sansFin << septEnTetes.left(10) + "#PROG 2 \r\nA\r\nB\r\n" + septEnTetes.mid(20);
    // A lone CR does not count as an end of line, so CR LF is added after it and the file holds CR
    // CR LF. The next row shows the other side: a final LF alone is accepted as an end of line and
    // nothing is added.
    Programmes crSeul;
    crSeul[0] = u"A\r"_s;
    QTest::newRow("CR seul final") << crSeul << "#PROG 1 \r\nA\r\r\n" + septEnTetes.mid(10);
    Programmes lfFinal;
    lfFinal[0] = u"A\n"_s;
    QTest::newRow("LF seul final: deja une fin de ligne")
        << lfFinal << "#PROG 1 \r\nA\n" + septEnTetes.mid(10);
    Programmes ligneVide;
    ligneVide[0] = u"\r\n"_s;
    QTest::newRow("ligne vide seule") << ligneVide << "#PROG 1 \r\n\r\n" + septEnTetes.mid(10);
    // A character outside Windows-1252 is written as a question mark, so it is lost at the next
    // reading. The slot has no end of line either, which explains the final CR LF.
    Programmes accents;
    accents[6] = u"é€\r\n中"_s;
    QTest::newRow("Windows-1252, hors du jeu en ?")
        << accents << septEnTetes.left(60) + "#PROG 7 \r\n\xE9\x80\r\n?\r\n";
}

void TestMagasin::composer() {
    QFETCH(Programmes, programmes);
    QFETCH(QByteArray, octets);
    QCOMPARE(Magasin::Composer(programmes), octets);
}

// Slots saved by "Sauve" and what opening the window reads back.
void TestMagasin::allerRetour_data() {
    QTest::addColumn<Programmes>("sauves");
    QTest::addColumn<Programmes>("relus");
    Programmes s, r;
    s[1] = u"A\r\nB"_s;
    s[2] = u"C\r\n"_s;
    // What is read back differs from what was saved only by the end of line added to slot 2.
    r = s;
    r[1] = u"A\r\nB\r\n"_s;
    QTest::newRow("emplacement 2 sans fin de ligne") << s << r;

    // A script that contains a header does not survive a save unchanged: written as it stands, the
    // line is a header when read again. It disappears, and the lines after it move from slot 1 to
    // slot 5.
    s = {};
    s[0] = u"MR 1\r\n'#PROG 5 \r\nMR 2\r\n"_s;
    r = {};
    r[0] = u"MR 1\r\n"_s;
    r[4] = u"MR 2\r\n"_s;
    QTest::newRow("#PROG dans un script devient un en-tete") << s << r;

    s = {};
    s[3] = u"PRA\r\n\r\n\r\nEND\r\n"_s;
    QTest::newRow("lignes vides") << s << s;

    // The text is written as it is, with CR LF added at its end. On reading, the LF after A ends a
    // line and becomes CR LF, while the CR between B and C stays inside the second line.
    s = {};
    s[0] = u"A\nB\rC"_s;
    r = {};
    r[0] = u"A\r\nB\rC\r\n"_s;
    QTest::newRow("LF seul relu en fin de ligne, CR seul garde") << s << r;

    // No reset of s is needed here, unlike above, because the loop overwrites all seven slots.
    for (int i = 0; i < 7; ++i)
        s[i] = u"' PROGRAMME %1\r\nGOTO FIN\r\nFIN:\r\n"_s.arg(i + 1);
    QTest::newRow("sept emplacements pleins") << s << s;
}

void TestMagasin::allerRetour() {
    QFETCH(Programmes, sauves);
    QFETCH(Programmes, relus);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"PROG.AUT"_s);
    // The text starts non-empty on purpose: finding it empty afterwards proves that a successful
    // Ecrire clears the message left by an earlier failure.
    QString erreur = u"x"_s;
    QVERIFY(Magasin::Ecrire(chemin, sauves, &erreur));
    QVERIFY(erreur.isEmpty());
    const QByteArray premier = lireOctets(chemin);
    QCOMPARE(premier, Magasin::Composer(sauves));

    const ContenuMagasin c = Magasin::Lire(chemin, &erreur);
    QVERIFY2(erreur.isEmpty(), qPrintable(erreur));
    for (int n = 0; n < 7; ++n) {
        QCOMPARE(c.Prog_Text[n], relus[n]);
        QCOMPARE(c.recu[n], !relus[n].isEmpty());
    }
    // Saved again, the slots as read give the same file, and reading it again does not double them.
    QVERIFY(Magasin::Ecrire(chemin, c.Prog_Text, &erreur));
    // The first reading has already brought the slots to a stable form, each line ended by CR LF,
    // so from then on saving and reading change nothing.
    QCOMPARE(Magasin::Lire(chemin).Prog_Text, c.Prog_Text);
    QVERIFY(restes(dossier).isEmpty());
}

void TestMagasin::lireEchec_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("raison");
    QTest::newRow("fichier absent") << u"PROG.AUT"_s << u"n'existe pas"_s;
    QTest::newRow("un dossier") << u"dossier"_s << u" : c'est un dossier."_s;
    QTest::newRow("un tube nomme") << u"tube"_s
                                   << u" : c'est un tube nommé (FIFO), pas un fichier ordinaire."_s;
    QTest::newRow("/dev/zero") << u"/dev/zero"_s << u" : c'est un périphérique, pas un fichier ordinaire."_s;
    // The file made in lireEchec has a header of 10 bytes and Taille_Max - 9 others. With a limit
    // of 1 Mio, or 1048576 bytes, this makes 1048577, the smallest size that is refused;
    // lireALaLimite checks the biggest one accepted.
    QTest::newRow("plus grand que la limite")
        << u"gros"_s << u" : il est trop grand (1048577 octets, pour 1 Mio au plus)."_s;
}

void TestMagasin::lireEchec() {
    QFETCH(QString, nom);
    QFETCH(QString, raison);
    QTemporaryDir dossier;
    QVERIFY(QDir(dossier.path()).mkdir(u"dossier"_s));
    // The biggest file read, with one header, and one byte more.
    QVERIFY(
        ecrireOctets(dossier.filePath(u"gros"_s), "#PROG 1 \r\n" + QByteArray(Magasin::Taille_Max - 9, 'x')));
    GardeTube tube(dossier.filePath(u"tube"_s));
    QVERIFY(tube.cree());
    // Only /dev/zero is given as an absolute path; the other names are taken inside the temporary
    // folder.
    const QString chemin = nom.startsWith(u'/') ? nom : dossier.filePath(nom);
    QString erreur;
    const ContenuMagasin c = Magasin::Lire(chemin, &erreur);
    // A failed reading returns the same empty slots and unlit lights as an empty file. The message
    // alone tells the two apart, so a caller that must know has to pass one.
    QCOMPARE(c.Prog_Text, Programmes{});
    QCOMPARE(c.recu, (std::array<bool, 7>{}));
    QVERIFY2(erreur.contains(u"« "_s + chemin + u" »"_s), qPrintable(erreur));
    QVERIFY2(erreur.contains(raison), qPrintable(erreur));
    QVERIFY(Magasin::Lire(chemin).Prog_Text == Programmes{}); // without a message too
    // A blocking open of a FIFO waits until some process opens its other end, so the reading has
    // to turn the FIFO down without opening it, or the caller could hang.
    QVERIFY(!tube.ouvert());
}

void TestMagasin::lireALaLimite() {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"PROG.AUT"_s);
    const QByteArray contenu = "#PROG 1 \r\n" + QByteArray(Magasin::Taille_Max - 10, 'x');
    QCOMPARE(contenu.size(), Magasin::Taille_Max);
    QVERIFY(ecrireOctets(chemin, contenu));
    QString erreur;
    const ContenuMagasin c = Magasin::Lire(chemin, &erreur);
    QVERIFY2(erreur.isEmpty(), qPrintable(erreur));
    // The single line of Taille_Max - 10 letters gains CR LF when stored, so the slot holds
    // 1048568 characters.
    QCOMPARE(c.Prog_Text[0].size(), Magasin::Taille_Max - 10 + 2);
}

// A file that is not empty but fills no slot: "Sauve" would replace its lines by seven headers.
void TestMagasin::sansProgramme_data() {
    QTest::addColumn<QByteArray>("fichier");
    QTest::addColumn<bool>("sansProgramme");
    // The line count takes in every line of the file, headers and ignored lines included: seven
    // for the headers alone, three for a #PROG 9 header with two lines under it. An unfinished
    // last line counts as one.
    QTest::addColumn<int>("lignes");
    QTest::newRow("fichier vide") << QByteArray() << false << 0;
    // Headers alone fill no slot either, yet the flag stays false: replacing them by seven headers
    // loses nothing. It takes at least one line that went nowhere, and no slot filled, to raise
    // it.
    QTest::newRow("sept en-tetes seuls: rien a perdre") << septEnTetes << false << 7;
    QTest::newRow("lignes sans aucun en-tete") << QByteArray("MR 1\r\nEND\r\n") << true << 2;
    QTest::newRow("une ligne sans fin") << QByteArray("x") << true << 1;
    QTest::newRow("lignes sous #PROG 9 seulement") << QByteArray("#PROG 9 \r\nA\r\nB\r\n") << true << 3;
    // One filled slot is enough to keep the flag down, even though the line A before the first
    // header is ignored and would be lost at the next save.
    QTest::newRow("lignes hors des sept, mais un programme")
        << QByteArray("A\r\n#PROG 2 \r\nB\r\n") << false << 3;
    QTest::newRow("fichier en LF qui se vidait") << QByteArray("#PROG 1 \nA\nB\n#PROG 2 \nC\n") << false << 5;
}

void TestMagasin::sansProgramme() {
    QFETCH(QByteArray, fichier);
    QFETCH(bool, sansProgramme);
    QFETCH(int, lignes);
    const ContenuMagasin c = Magasin::Analyser(fichier);
    QCOMPARE(c.sansProgramme, sansProgramme);
    QCOMPARE(c.lignes, qsizetype(lignes));

    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"PROG.AUT"_s);
    QVERIFY(ecrireOctets(chemin, fichier));
    QString erreur;
    // The contents were checked above through Analyser; only the message matters here. This file
    // can be read, yet Lire reports that no program came out of it, so a message does not always
    // mean that the reading failed.
    Magasin::Lire(chemin, &erreur);
    const QString question = Magasin::AvantDeRemplacer(chemin);
    if (sansProgramme) {
        // The message and the question share this beginning and differ after it, hence startsWith.
        // The number of lines takes the singular for 1, which the row with the single line "x"
        // covers.
        const QString attendu =
            u"Aucun programme n'a été chargé de « %1 ». Il contient %2, mais aucune sous un "
            u"en-tête « #PROG 1 » à « #PROG 7 »."_s.arg(chemin, lignes == 1 ? u"1 ligne"_s
                                                                            : u"%1 lignes"_s.arg(lignes));
        QVERIFY2(erreur.startsWith(attendu), qPrintable(erreur));
        QVERIFY2(question.startsWith(attendu), qPrintable(question));
        QVERIFY2(question.endsWith(u"Le remplacer quand même ?"_s), qPrintable(question));
    } else {
        QVERIFY2(erreur.isEmpty(), qPrintable(erreur));
        QVERIFY2(question.isEmpty(), qPrintable(question));
    }
}

// Before "Sauve" replaces a file it could not read, it asks too; it does not for what it will
// refuse anyway or for no file at all.
void TestMagasin::avantDeRemplacer_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("question");
    // An empty question means that "Sauve" goes on without asking. It covers two different cases
    // in this table: nothing would be lost, or Ecrire will refuse the path by itself, so that
    // asking first would serve no purpose.
    QTest::newRow("pas de fichier") << u"absent"_s << QString();
    QTest::newRow("magasin ordinaire") << u"ordinaire"_s << QString();
    QTest::newRow("trop grand pour etre lu")
        << u"gros"_s << u"n'a pas pu être lu : il est trop grand (1048577 octets, pour 1 Mio au plus)."_s;
    QTest::newRow("dossier: Ecrire le refuse") << u"dossier"_s << QString();
    QTest::newRow("tube nomme: Ecrire le refuse") << u"tube"_s << QString();
}

void TestMagasin::avantDeRemplacer() {
    QFETCH(QString, nom);
    QFETCH(QString, question);
    QTemporaryDir dossier;
    QVERIFY(QDir(dossier.path()).mkdir(u"dossier"_s));
    QVERIFY(ecrireOctets(dossier.filePath(u"gros"_s), QByteArray(Magasin::Taille_Max + 1, 'x')));
    Programmes p;
    p[0] = u"A\r\n"_s;
    QVERIFY(Magasin::Ecrire(dossier.filePath(u"ordinaire"_s), p));
    GardeTube tube(dossier.filePath(u"tube"_s));
    QVERIFY(tube.cree());
    const QString texte = Magasin::AvantDeRemplacer(dossier.filePath(nom));
    if (question.isEmpty())
        QCOMPARE(texte, QString());
    else {
        QVERIFY2(texte.contains(question), qPrintable(texte));
        QVERIFY2(texte.endsWith(u"Le remplacer quand même ?"_s), qPrintable(texte));
    }
    QVERIFY(!tube.ouvert());
}

// What "Sauve" refuses before writing anything, and what it says then: no old file is claimed
// kept where there was none.
void TestMagasin::ecrireRefus_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("raison");
    QTest::newRow("un dossier") << u"dossier"_s << u"c'est un dossier."_s;
    QTest::newRow("un tube nomme") << u"tube"_s << u"c'est un tube nommé (FIFO), pas un fichier ordinaire."_s;
    // The link is followed before the kind of file is judged: the reason given is that of the FIFO
    // it points to.
    QTest::newRow("un lien vers un tube nomme")
        << u"lien-tube"_s << u"c'est un tube nommé (FIFO), pas un fichier ordinaire."_s;
    QTest::newRow("un peripherique") << u"peripherique"_s
                                     << u"c'est un périphérique, pas un fichier ordinaire."_s;
    QTest::newRow("sous un fichier ordinaire")
        << u"fichier/PROG.AUT"_s << u"un élément du chemin n'est pas un dossier."_s;
}

void TestMagasin::ecrireRefus() {
    QFETCH(QString, nom);
    QFETCH(QString, raison);
    QTemporaryDir dossier;
    QVERIFY(QDir(dossier.path()).mkdir(u"dossier"_s));
    QVERIFY(ecrireOctets(dossier.filePath(u"fichier"_s), "x"));
    GardeTube tube(dossier.filePath(u"tube"_s));
    QVERIFY(tube.cree());
    QCOMPARE(::symlink("tube", QFile::encodeName(dossier.filePath(u"lien-tube"_s)).constData()), 0);
    // A device node of our own (the same device as /dev/null): a save that went wrong would
    // replace only this copy.
    const QByteArray peripherique = QFile::encodeName(dossier.filePath(u"peripherique"_s));
    // The node is made for its own row only, since && stops at the name for the others. Creating a
    // device needs a privilege that the user running the tests may lack; that row is then skipped
    // and the rest still run.
    if (nom == u"peripherique" && ::mknod(peripherique.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
        QSKIP("pas de droit de créer un nœud de périphérique ici");
    Programmes p;
    p[0] = u"A\r\n"_s;
    QString erreur;
    const QString chemin = dossier.filePath(nom);
    QVERIFY(!Magasin::Ecrire(chemin, p, &erreur));
    QVERIFY2(erreur.startsWith(u"Impossible d'enregistrer les programmes : "_s), qPrintable(erreur));
    QVERIFY2(erreur.contains(raison), qPrintable(erreur));
    QVERIFY2(erreur.endsWith(u"Fichier « %1 » : rien n'a été écrit."_s.arg(chemin)), qPrintable(erreur));
    // The regular file that one of the rows uses as if it were a folder must come out of the
    // refusal with its single byte intact.
    QCOMPARE(lireOctets(dossier.filePath(u"fichier"_s)), QByteArray("x"));
    QVERIFY(!tube.ouvert());
    struct stat st {};
    // lstat looks at the link itself where stat would follow it: a refused save must not have put
    // a regular file in its place.
    QCOMPARE(::lstat(QFile::encodeName(dossier.filePath(u"lien-tube"_s)).constData(), &st), 0);
    QVERIFY(S_ISLNK(st.st_mode));
    // The list is in the order of names that entryList gives, so the device goes in at index 3,
    // between lien-tube and tube. Comparing the whole listing also shows that no temporary file
    // stays behind. QDir::System is needed for the FIFO and the device to be listed at all.
    QStringList presents{u"dossier"_s, u"fichier"_s, u"lien-tube"_s, u"tube"_s};
    if (nom == u"peripherique") presents.insert(3, u"peripherique"_s);
    QCOMPARE(
        QDir(dossier.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        presents);
}

// Where the file goes: into folders created for it, under a name that is not UTF-8, through a
// symbolic link (which stays), with the old file's permissions.
void TestMagasin::ecrireOu() {
    QTemporaryDir dossier;
    Programmes p;
    p[0] = u"A\r\n"_s;
    QString erreur;
    const QString neuf = dossier.filePath(u"a/b/PROG.AUT"_s);
    QVERIFY2(Magasin::Ecrire(neuf, p, &erreur), qPrintable(erreur));
    QCOMPARE(Magasin::Lire(neuf).Prog_Text[0], u"A\r\n"_s);

    // The byte E9 alone is é in Latin-1 but not valid UTF-8. The name goes through decoder to
    // become a QString, and the stat on the raw bytes then proves that Ecrire turned it back into
    // exactly the same name on disk.
    const QByteArray latin1 = QFile::encodeName(dossier.path()) + "/\xE9t\xE9.aut";
    const QString nom = NomsDeFichiers::decoder(latin1);
    QVERIFY2(Magasin::Ecrire(nom, p, &erreur), qPrintable(erreur));
    struct stat st {};
    QCOMPARE(::stat(latin1.constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), qint64(Magasin::Composer(p).size()));
    QCOMPARE(Magasin::Lire(nom, &erreur).Prog_Text[0], u"A\r\n"_s);
    QVERIFY2(erreur.isEmpty(), qPrintable(erreur));
    ::unlink(latin1.constData()); // QTemporaryDir does not see a name that is not UTF-8

    const QString vrai = dossier.filePath(u"vrai.aut"_s), lien = dossier.filePath(u"lien.aut"_s);
    QVERIFY(Magasin::Ecrire(vrai, p));
    QCOMPARE(::chmod(QFile::encodeName(vrai).constData(), 0640), 0);
    QCOMPARE(::symlink("vrai.aut", QFile::encodeName(lien).constData()), 0);
    // A second slot is filled so that the save through the link differs from the first one;
    // without it, a save that did nothing would pass the comparison of bytes below.
    p[1] = u"B\r\n"_s;
    QVERIFY2(Magasin::Ecrire(lien, p, &erreur), qPrintable(erreur));
    QCOMPARE(::lstat(QFile::encodeName(lien).constData(), &st), 0);
    QVERIFY(S_ISLNK(st.st_mode));
    QCOMPARE(lireOctets(vrai), Magasin::Composer(p));
    QCOMPARE(::stat(QFile::encodeName(vrai).constData(), &st), 0);
    // The mask drops the bits for the kind of file and keeps the permissions. A file newly created
    // under the common umask of 022 would have 0644, so finding 0640 shows that the old mode was
    // carried over.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

// A store the user may not write, in a folder where a rename could replace it, is kept as it is
// and "Sauve" says why: its permission bits are read as the user meets them (the tests run as
// root, whom the system lets write anything).
void TestMagasin::lectureSeule_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("parLien");
    QTest::addColumn<QString>("droits"); // empty: the save goes ahead
    QTest::newRow("444") << 0444 << false << u"r--r--r--"_s;
    QTest::newRow("400") << 0400 << false << u"r--------"_s;
    QTest::newRow("444 par un lien") << 0444 << true << u"r--r--r--"_s;
    QTest::newRow("644") << 0644 << false << QString();
    // The right to write decides alone: with 0200 the owner may write but not read, and the save
    // still goes ahead.
    QTest::newRow("200") << 0200 << false << QString();
}

void TestMagasin::lectureSeule() {
    QFETCH(int, mode);
    QFETCH(bool, parLien);
    QFETCH(QString, droits);
    QTemporaryDir dossier;
    const QString vrai = dossier.filePath(u"PROG.AUT"_s);
    const QByteArray avant = "#PROG 1 \r\nGARDE\r\n";
    QVERIFY(ecrireOctets(vrai, avant));
    const QByteArray octets = QFile::encodeName(vrai);
    QCOMPARE(::chmod(octets.constData(), mode_t(mode)), 0);
    QString chemin = vrai;
    if (parLien) {
        chemin = dossier.filePath(u"lien.aut"_s);
        QCOMPARE(::symlink("PROG.AUT", QFile::encodeName(chemin).constData()), 0);
    }
    Programmes p;
    p[0] = u"NOUVEAU\r\n"_s;
    QString erreur;
    const bool ecrit = Magasin::Ecrire(chemin, p, &erreur);
    struct stat st {};
    QCOMPARE(::stat(octets.constData(), &st), 0);
    // Checked before the two outcomes part, because the mode must be the same after a save as
    // after a refusal.
    QCOMPARE(int(st.st_mode & 07777), mode);
    if (droits.isEmpty()) {
        QVERIFY2(ecrit, qPrintable(erreur));
        // The row with mode 0200 is read back here although its bits give nobody the right to
        // read: this relies on the tests running as root.
        QCOMPARE(lireOctets(vrai), Magasin::Composer(p));
        return;
    }
    QVERIFY(!ecrit);
    // The message names the path as it was given, so the link and not the file behind it, while
    // the permissions shown are those of the file.
    QCOMPARE(erreur,
             u"Impossible d'enregistrer les programmes : le fichier est en lecture seule (droits %1) : "
             u"rendez-le modifiable pour y enregistrer les programmes, ou nommez-en un autre avec "
             u"--magasin. Fichier « %2 » : l'ancien est conservé tel quel."_s.arg(droits, chemin));
    QCOMPARE(lireOctets(vrai), avant);
    // With a link, the one remainder is lien.aut itself, which restes does not filter out.
    QVERIFY(restes(dossier).size() == (parLien ? 1 : 0));
}

// "Sauve" reads the file again and tells whether anyone wrote it since this window read it: by
// its content, so a file written again the same is no change, and a file that came or went is.
void TestMagasin::changementDepuisLaLecture() {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"PROG.AUT"_s);
    // A missing file has a fingerprint of its own. Absence can then be compared like any content:
    // still missing is no change, and a file that has appeared since is one.
    const ContenuMagasin absent = Magasin::Lire(chemin);
    QCOMPARE(absent.empreinte, Magasin::EmpreinteAbsent());
    QVERIFY(!Magasin::Relire(chemin, absent.empreinte).change);

    Programmes p;
    p[0] = u"A\r\n"_s;
    QVERIFY(Magasin::Ecrire(chemin, p));
    Magasin::Releve r = Magasin::Relire(chemin, absent.empreinte);
    QVERIFY(r.change && r.lisible);
    QCOMPARE(r.contenu.Prog_Text[0], u"A\r\n"_s);

    const ContenuMagasin lu = Magasin::Lire(chemin);
    // The fingerprint worked out from the slots equals that of the file they were saved in, with
    // no need to read the file again.
    QCOMPARE(lu.empreinte, Magasin::Empreinte(p));
    QVERIFY(!Magasin::Relire(chemin, lu.empreinte).change);
    QVERIFY(Magasin::Ecrire(chemin, p)); // the same bytes again
    QVERIFY(!Magasin::Relire(chemin, lu.empreinte).change);

    p[1] = u"B\r\n"_s; // another window's save
    QVERIFY(Magasin::Ecrire(chemin, p));
    // The comparison is still made with the older reading, and the result brings the new contents
    // along with their own fingerprint, which can serve as the reference for the next comparison.
    r = Magasin::Relire(chemin, lu.empreinte);
    QVERIFY(r.change && r.lisible);
    QCOMPARE(r.contenu.Prog_Text[1], u"B\r\n"_s);
    QCOMPARE(r.contenu.empreinte, Magasin::Empreinte(p));

    QVERIFY(QFile::remove(chemin));
    r = Magasin::Relire(chemin, lu.empreinte);
    // A file that has gone counts as changed but not as readable, so change alone does not allow
    // the use of contenu.
    QVERIFY(r.change && !r.lisible);
}

// What each side changed since the reading, and what "Enregistrer mes modifications" writes: a
// slot changed here from here, every other as the file holds it now.
void TestMagasin::fusion_data() {
    QTest::addColumn<Programmes>("lu");
    QTest::addColumn<Programmes>("ici");
    QTest::addColumn<Programmes>("fichier");
    QTest::addColumn<Programmes>("attendu");
    QTest::addColumn<QString>("modifiesIci"); // the slots, "1" for prog1
    QTest::addColumn<QString>("modifiesFichier");
    const auto progs = [](std::initializer_list<std::pair<int, QString>> l) {
        Programmes p;
        for (const auto& [n, t] : l)
            p[size_t(n - 1)] = t;
        return p;
    };
    QTest::newRow("chacun le sien") << progs({}) << progs({{1, u"ICI\r\n"_s}}) << progs({{2, u"LA\r\n"_s}})
                                    << progs({{1, u"ICI\r\n"_s}, {2, u"LA\r\n"_s}}) << u"1"_s << u"2"_s;
    QTest::newRow("le meme des deux cotes : celui d'ici")
        << progs({{3, u"AVANT\r\n"_s}}) << progs({{3, u"ICI\r\n"_s}}) << progs({{3, u"LA\r\n"_s}})
        << progs({{3, u"ICI\r\n"_s}}) << u"3"_s << u"3"_s;
    // Emptying a slot is a modification like any other: slot 4, emptied here, stays empty although
    // the file still holds its text, and slot 5 comes from the file.
    QTest::newRow("vide ici, garde la-bas")
        << progs({{4, u"X\r\n"_s}}) << progs({}) << progs({{4, u"X\r\n"_s}, {5, u"Y\r\n"_s}})
        << progs({{5, u"Y\r\n"_s}}) << u"4"_s << u"5"_s;
    // A missing final end of line is not a modification, since "Sauve" adds it anyway: "A" here
    // and "A\r\n" at the reading count as equal, and no slot is reported as changed on this side.
    QTest::newRow("fin de ligne que Sauve ajoute")
        << progs({{1, u"A\r\n"_s}}) << progs({{1, u"A"_s}}) << progs({{1, u"A\r\n"_s}, {7, u"Z\r\n"_s}})
        << progs({{1, u"A\r\n"_s}, {7, u"Z\r\n"_s}}) << QString() << u"7"_s;
    QTest::newRow("rien ici") << progs({{2, u"B\r\n"_s}}) << progs({{2, u"B\r\n"_s}}) << progs({})
                              << progs({}) << QString() << u"2"_s;
}

void TestMagasin::fusion() {
    QFETCH(Programmes, lu);
    QFETCH(Programmes, ici);
    QFETCH(Programmes, fichier);
    QFETCH(Programmes, attendu);
    QFETCH(QString, modifiesIci);
    QFETCH(QString, modifiesFichier);
    const Programmes f = Magasin::Fusionner(lu, ici, fichier);
    // The bytes that would be saved are compared, not the slots, so the test does not depend on
    // whether the merge keeps a text with or without its final end of line.
    QCOMPARE(Magasin::Composer(f), Magasin::Composer(attendu));
    const EcartsMagasin e = Magasin::Comparer(lu, ici, fichier);
    // The flags become a string of slot numbers in rising order, the form used in the table: slots
    // 1 and 3 would give "13", and no change an empty string.
    QString vusIci, vusFichier;
    for (int i = 0; i < 7; ++i) {
        if (e.ici[size_t(i)]) vusIci += QString::number(i + 1);
        if (e.fichier[size_t(i)]) vusFichier += QString::number(i + 1);
    }
    QCOMPARE(vusIci, modifiesIci);
    QCOMPARE(vusFichier, modifiesFichier);
}

void TestMagasin::questionChangement() {
    EcartsMagasin e;
    // Slot 3 is changed on both sides, so it appears in both lists and brings in the extra
    // sentence that says which version would be written.
    e.ici[0] = e.ici[2] = true;
    e.fichier[1] = e.fichier[2] = true;
    QCOMPARE(Magasin::QuestionChangement(u"/x/prog.aut"_s, e),
             u"Le fichier des programmes « /x/prog.aut » a changé depuis qu'il a été lu : une autre fenêtre "
             u"d'Ormel, ou un autre programme, l'a enregistré entre-temps.\n\n"
             u"Modifiés ici : prog1, prog3.\nModifiés dans le fichier : prog2, prog3.\n"
             u"Modifiés des deux côtés : prog3 ; « Enregistrer mes modifications » y écrirait la version "
             u"d'ici.\n\n"
             u"« Enregistrer mes modifications » écrit les programmes modifiés ici et garde les autres tels "
             u"que le fichier les contient maintenant.\n« Recharger le fichier » reprend les sept programmes "
             u"du fichier : les modifications faites ici sont perdues.\n« Remplacer le fichier » écrit les "
             u"sept programmes tels qu'ils sont ici : les modifications du fichier sont perdues."_s);
    // With no flag set, both lists say "aucun", and the blank line follows at once: the sentence
    // about slots changed on both sides is left out.
    const QString sansRien = Magasin::QuestionChangement(u"p"_s, EcartsMagasin{});
    QVERIFY2(sansRien.contains(u"Modifiés ici : aucun.\nModifiés dans le fichier : aucun.\n\n"_s),
             qPrintable(sansRien));
}

// The file size limit makes the disk "full" after a given number of bytes of the new file.
void TestMagasin::disquePlein_data() {
    QTest::addColumn<bool>("ancien");
    QTest::addColumn<int>("limite");
    QTest::newRow("rien ne s'ecrit") << true << 0;
    // The limit of 10 bytes falls exactly after the first header. 140000 falls among the letters
    // of slot 4, which starts at byte 120036, and the last limit, 280083, lets everything through
    // but the final LF.
    QTest::newRow("coupe apres un en-tete") << true << 10;
    QTest::newRow("coupe au milieu") << true << 140000;
    QTest::newRow("coupe au dernier octet") << true << int(Magasin::Composer(gros('a')).size() - 1);
    QTest::newRow("sans ancien fichier") << false << 10;
}

void TestMagasin::disquePlein() {
    QFETCH(bool, ancien);
    QFETCH(int, limite);
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"PROG.AUT"_s);
    Programmes vieux;
    vieux[0] = u"PRA\r\nEND\r\n"_s;
    vieux[6] = u"ÉTÉ\r\n"_s;
    const QByteArray octetsAnciens = Magasin::Composer(vieux);
    if (ancien) QVERIFY(Magasin::Ecrire(chemin, vieux));

    int tube[2];
    QCOMPARE(::pipe(tube), 0);
    // The size limit applies to a whole process, so the save runs in a child and the parent can go
    // on writing. Memory is not shared after the fork, so the message comes back through the pipe,
    // which the limit does not affect. The child leaves by _exit: a normal return would run the
    // destructor of dossier and delete the folder under the parent.
    const pid_t enfant = ::fork();
    QVERIFY(enfant >= 0);
    if (enfant == 0) {
        ::close(tube[0]);
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
        const rlimit r{rlim_t(limite), rlim_t(limite)};
        ::setrlimit(RLIMIT_FSIZE, &r);
        QString erreur;
        const bool ok = Magasin::Ecrire(chemin, gros('a'), &erreur);
        const QByteArray message = erreur.toUtf8();
        [[maybe_unused]] auto n = ::write(tube[1], message.constData(), size_t(message.size()));
        ::_exit(ok ? 0 : 1);
    }
    ::close(tube[1]);
    QByteArray message;
    char morceau[512];
    // The loop ends when read returns 0, which needs every writing end closed: the parent's own,
    // just above, and the child's, closed when it exits. Reading everything before waitpid also
    // keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(tube[0], morceau, sizeof morceau)) > 0;)
        message.append(morceau, n);
    ::close(tube[0]);
    int etat = 0;
    QCOMPARE(::waitpid(enfant, &etat, 0), enfant);
    // A child killed by a signal, SIGXFSZ for instance, fails here: the save has to report the
    // full disk and return, not end the program.
    QVERIFY(WIFEXITED(etat));
    QCOMPARE(WEXITSTATUS(etat), 1);

    const QString erreur = QString::fromUtf8(message);
    QVERIFY2(erreur.contains(chemin), qPrintable(erreur));
    QVERIFY2(erreur.contains(u" : "_s + Raisons::systeme(EFBIG) + u". "_s), qPrintable(erreur));
    QVERIFY2(erreur.endsWith(ancien ? u"l'ancien est conservé tel quel."_s : u"rien n'a été écrit."_s),
             qPrintable(erreur));
    if (ancien)
        QCOMPARE(lireOctets(chemin), octetsAnciens);
    else
        QVERIFY(!QFile::exists(chemin));
    QCOMPARE(restes(dossier), QStringList());
}

// A save killed at any moment leaves the old file or the new one, never a mix or a cut file; a
// reader meanwhile sees one or the other too.
void TestMagasin::sauveInterrompue() {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"PROG.AUT"_s);
    // Both files have the same length and differ in every letter of the slots, so a file made of a
    // part of each equals neither and is caught, as is a shortened one.
    const Programmes a = gros('a'), b = gros('A');
    const QByteArray octetsA = Magasin::Composer(a), octetsB = Magasin::Composer(b);
    QVERIFY(Magasin::Ecrire(chemin, a));

    const quint32 g = graine(31415);
    qInfo("graine %u (ORMEL_GRAINE=%u pour rejouer)", g, g);
    QRandomGenerator hasard(g);
    for (int tour = 0; tour < 20; ++tour) {
        int tube[2];
        QCOMPARE(::pipe(tube), 0);
        // The structure holds the pid from the moment of the fork, so a check that fails anywhere
        // in the round still ends the child. The child never leaves its endless loop below, so it
        // runs neither the rest of the test nor its destructors.
        Enfant enfant{::fork()};
        QVERIFY(enfant.pid >= 0);
        if (enfant.pid == 0) {
            ::close(tube[0]);
            // The child tells once its first save has gone through, then keeps saving.
            const bool ok = Magasin::Ecrire(chemin, b);
            [[maybe_unused]] auto n = ::write(tube[1], ok ? "p" : "e", 1);
            for (;;) {
                Magasin::Ecrire(chemin, a);
                Magasin::Ecrire(chemin, b);
            }
        }
        ::close(tube[1]);
        char pret = 0;
        // This waits for the child's first save, so that the reads and the kill fall while it is
        // saving. If the child dies before writing its letter, read returns 0 and the check fails
        // instead of waiting for ever.
        QCOMPARE(::read(tube[0], &pret, 1), ssize_t(1));
        ::close(tube[0]);
        QCOMPARE(pret, 'p');
        // The kill falls after a random number of reads of the file, each of which must see a
        // whole file while the child saves.
        const int lectures = int(hasard.bounded(1, 200));
        // The upper bound of bounded is excluded, so there are 1 to 199 reads. A moment without
        // any file would be caught too: lireOctets would return its marker, which equals neither
        // content.
        for (int i = 0; i < lectures; ++i) {
            const QByteArray vu = lireOctets(chemin);
            QVERIFY2(vu == octetsA || vu == octetsB,
                     qPrintable(u"lecture %1 du tour %2: %3 octets"_s.arg(i).arg(tour).arg(vu.size())));
        }
        QCOMPARE(::kill(enfant.pid, SIGKILL), 0);
        int etat = 0;
        QCOMPARE(::waitpid(enfant.pid, &etat, 0), enfant.pid);
        // The child has been reaped and the system may give its number to another process; the
        // destructor must not signal it any more.
        enfant.pid = -1;
        // The child has to have ended by a signal: had it left by itself, the kill would have
        // interrupted nothing and the round would prove nothing.
        QVERIFY(WIFSIGNALED(etat));
        const QByteArray vu = lireOctets(chemin);
        QVERIFY2(vu == octetsA || vu == octetsB,
                 qPrintable(u"tour %1: %2 octets"_s.arg(tour).arg(vu.size())));
        // Where the system has no anonymous temporary files, a save killed half-way leaves its
        // named one behind; clear it for the next round.
        for (const QString& nom : restes(dossier))
            QFile::remove(dossier.filePath(nom));
    }
}

void TestMagasin::chemin() {
    // The slash in the expected ending requires a folder before the name; which folder it is stays
    // unchecked.
    QVERIFY(Magasin::CheminParDefaut().endsWith(u"/PROG.AUT"_s));
}

// The guiless form creates a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestMagasin)
#include "tst_magasin.moc"
