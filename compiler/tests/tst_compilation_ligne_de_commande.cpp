// ormel --compile: what reaches standard output and standard error, and the exit status.
#include "arguments/Arguments.h"
#include "compiler/LigneDeCommande.h"
#include "texte/NomsDeFichiers.h"
#include "texte/tests/GardeTube.h"
#include "texte/tests/SortiesDeProgramme.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// What one run leaves behind. The output stays as raw bytes so that CR LF and trailing spaces
// compare exactly, while the errors are decoded to text for the accented messages. statut keeps -1
// when the run could not start.
struct Resultat {
    int statut = -1;
    QByteArray sortie;
    QString erreurs;
};

// Runs the command line inside the test process, with temporary files in place of the two standard
// streams. "ormel" is put in front of the arguments because it fills the place of the program
// name. If a temporary file cannot be created, the default Resultat comes back and the status
// check of the calling test fails.
Resultat lancer(const QStringList& arguments) {
    FILE* sortie = std::tmpfile();
    FILE* erreurs = std::tmpfile();
    Resultat r;
    if (!sortie || !erreurs) return r;
    // As ormel's main: the command line read, then the compile when it holds.
    const Arguments::Appel appel =
        Arguments::Appel::lire(Arguments::Executable::Ormel, QStringList{u"ormel"_s} + arguments);
    // Only a call that resolves to Mode is compiled; another outcome is left to conclure, which
    // gets the same two streams and supplies the status.
    r.statut = appel.issue() == Arguments::Appel::Issue::Mode
                   ? compilerEnLigneDeCommande(appel, sortie, erreurs)
                   : appel.conclure(sortie, erreurs);
    // Both streams are read before fclose, since a file made by tmpfile is deleted once it is
    // closed.
    r.sortie = toutLire(sortie);
    r.erreurs = QString::fromLocal8Bit(toutLire(erreurs));
    std::fclose(sortie);
    std::fclose(erreurs);
    return r;
}

// A file under the exact bytes of its name.
bool ecrireNomBrut(const QByteArray& nom, const QByteArray& octets) {
    // POSIX open takes the name as bytes, so no Qt file name encoding comes between the test and
    // the disk. O_TRUNC lets a later call rewrite the same file.
    const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure, as does the -1 of an error.
    const bool ok = ::write(fd, octets.constData(), size_t(octets.size())) == ssize_t(octets.size());
    ::close(fd);
    return ok;
}

} // namespace

class TestLigneDeCommande : public QObject {
    Q_OBJECT

    QTemporaryDir m_dossier;

    // Writes a source file in the shared temporary folder and returns its path, or an empty string
    // when the file cannot be opened or fully written. The QFile is closed on return, so the
    // content is on disk before lancer reads it. Reusing a name replaces the earlier content,
    // which is what the table-driven tests do from row to row.
    QString fichier(const QString& nom, const QByteArray& contenu) {
        const QString chemin = m_dossier.filePath(nom);
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size()) return {};
        return chemin;
    }

private slots:
    // Qt Test runs this first and skips the tests if it fails, so they can rely on the folder.
    void initTestCase() { QVERIFY(m_dossier.isValid()); }
    void finsDeLigne_data();
    void finsDeLigne();
    void adresseDeDepart();
    void listeDesEtiquettesEtDiagnostics();
    void capaciteDepassee();
    void flots_data();
    void flots();
    void fichierIllisible_data();
    void fichierIllisible();
    void nomEnLatin1();
    void programme_data();
    void programme();
};

void TestLigneDeCommande::finsDeLigne_data() {
    QTest::addColumn<QByteArray>("source");
    // The three rows hold the same program and differ only in line endings, so one expected output
    // serves them all.
    QTest::newRow("LF seul") << QByteArray("START:\nMR 1\nV1 300\nIF CD GOTO START\nEND\n");
    QTest::newRow("CR LF") << QByteArray("START:\r\nMR 1\r\nV1 300\r\nIF CD GOTO START\r\nEND\r\n");
    QTest::newRow("mélange") << QByteArray("START:\r\nMR 1\nV1 300\r\nIF CD GOTO START\nEND\r\n");
}

void TestLigneDeCommande::finsDeLigne() {
    QFETCH(QByteArray, source);
    const Resultat r = lancer({u"--compile"_s, fichier(u"prog.txt"_s, source)});
    QCOMPARE(r.statut, 0);
    // V1 300 becomes two instructions, 04 FE and 04 2E, because 254 + 46 = 300. START is at the
    // default start address 0100, which the jump gives as 0E 01 (high byte) and 0D 00 (low byte).
    QCOMPARE(r.sortie, QByteArray("01 01 04 FE 04 2E 0B 01 0E 01 0D 00 FF FF "));
    QCOMPARE(r.erreurs, QString());
}

void TestLigneDeCommande::adresseDeDepart() {
    // The code goes out byte for byte: CR LF every 16 bytes, the label addresses from --start.
    const QByteArray source = QByteArray("GOTO L\nV1 1524\nV1 2032\nL:\nGOTO L\n");
    const QString chemin = fichier(u"fff0.txt"_s, source);
    // Addresses wrap at 16 bits. From FFF0, GOTO takes 4 bytes, V1 1524 takes 12 (6 x 254) and V1
    // 2032 takes 16 (8 x 254), so L falls at FFF0 + 20 hex = 10010, kept as 0010. The 36 bytes
    // make two full rows and a last row of 4 without CR LF.
    const Resultat r = lancer({u"--start"_s, u"fff0"_s, u"--compile"_s, chemin});
    QCOMPARE(r.statut, 0);
    QCOMPARE(r.sortie, QByteArray("0E 00 0D 10 04 FE 04 FE 04 FE 04 FE 04 FE 04 FE \r\n"
                                  "04 FE 04 FE 04 FE 04 FE 04 FE 04 FE 04 FE 04 FE \r\n"
                                  "0E 00 0D 10 "));
    // With start 8 the same 32 bytes put L at 40, or 0028. The options also come in the other
    // order here. Twelve characters cover the 4 bytes of the first jump.
    QCOMPARE(lancer({u"--compile"_s, chemin, u"--start"_s, u"8"_s}).sortie.left(12),
             QByteArray("0E 00 0D 28 "));
}

void TestLigneDeCommande::listeDesEtiquettesEtDiagnostics() {
    // A Windows-1252 label (é is E9) and a faulty line; stdout still holds the code only.
    const QByteArray source("D\xE9part:\nmr 1\nGOTO D\xE9part\nIF ZZ GOTO Nulle\nFIN:\n");
    const Resultat r = lancer({u"--compile"_s, fichier(u"etiquettes.txt"_s, source), u"--labels"_s});
    QCOMPARE(r.statut, 0);
    QCOMPARE(r.sortie, QByteArray("XX XX 0E 01 0D 00 0B XX 0E 00 0D 00 "));
    const QStringList lignes = r.erreurs.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lignes.contains(u"étiquette « Départ » : 0100"_s), qPrintable(r.erreurs));
    QVERIFY(lignes.contains(u"étiquette « FIN » : 010C"_s));
    QVERIFY(r.erreurs.contains(u"ligne 2 : ligne non reconnue"_s));
    QVERIFY(r.erreurs.contains(u"ligne 4 : capteur inconnu : « ZZ »"_s));
    QVERIFY(r.erreurs.contains(u"ligne 4 : étiquette inconnue : « Nulle »"_s));
    // No other kind of line may appear on standard error, such as a stray code byte or an
    // undecorated message.
    for (const QString& l : lignes)
        QVERIFY2(l.startsWith(u"ligne "_s) || l.startsWith(u"étiquette "_s), qPrintable(l));
}

void TestLigneDeCommande::capaciteDepassee() {
    // The code compiled up to the limit is still written; the status says it is incomplete.
    const QByteArray source = QByteArray("MR 1\nV1 1E400\nMR 2\n");
    const Resultat r = lancer({u"--compile"_s, fichier(u"grand.txt"_s, source)});
    QCOMPARE(r.statut, int(SortieCompilation::CapaciteDepassee));
    QCOMPARE(r.sortie, QByteArray("01 01 04 XX 01 02 "));
    QVERIFY2(r.erreurs.startsWith(u"ligne 2 : capacité dépassée"_s), qPrintable(r.erreurs));
}

// What floods standard error no longer does: a message repeated on every line is given three
// times and then counted, a huge operand is quoted cut.
void TestLigneDeCommande::flots_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("attendu"); // standard error, line by line
    QByteArray etiquettes;
    for (int i = 1; i <= 100000; ++i)
        etiquettes += "L" + QByteArray::number(i) + ":\n";
    QTest::newRow("100 000 étiquettes")
        << etiquettes
        << QStringList{
               u"ligne 502 : capacité dépassée : plus de 501 étiquettes, « L502 » n'est pas retenue"_s,
               u"ligne 503 : capacité dépassée : plus de 501 étiquettes, « L503 » n'est pas retenue"_s,
               u"ligne 504 : capacité dépassée : plus de 501 étiquettes, « L504 » n'est pas retenue"_s,
               u"lignes 505 à 100000 : le même message sur 99496 autres lignes (capacité dépassée : "
               u"plus de 501 étiquettes, « … » n'est pas retenue)"_s};
    QTest::newRow("opérande de 900 Ko")
        << "MR " + QByteArray(900000, '7') + "\n"
        << QStringList{u"ligne 1 : capacité dépassée : le nombre « %1… » dépasse 32 bits ou n'est pas fini ; "
                       u"octet écrit XX"_s.arg(QString(60, u'7'))};
}

void TestLigneDeCommande::flots() {
    QFETCH(QByteArray, source);
    QFETCH(QStringList, attendu);
    const Resultat r = lancer({u"--compile"_s, fichier(u"flot.txt"_s, source)});
    QCOMPARE(r.statut, int(SortieCompilation::CapaciteDepassee));
    // Comparing the whole list, not just looking for lines, also catches surplus output. The split
    // drops the empty part after the last newline.
    QCOMPARE(r.erreurs.split(u'\n', Qt::SkipEmptyParts), attendu);
}

// What cannot be a program file is refused with exit status 3 and the reason in French: a named
// pipe no longer blocks, a device no longer fills the memory.
void TestLigneDeCommande::fichierIllisible_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("raison");
    QTest::newRow("absent") << u"absent.txt"_s << u"le fichier ou l'un de ses dossiers n'existe pas"_s;
    QTest::newRow("dossier") << u"dossier"_s << u"c'est un dossier"_s;
    QTest::newRow("tube nomme") << u"tube"_s << u"c'est un tube nommé (FIFO), pas un fichier ordinaire"_s;
    QTest::newRow("/dev/zero") << u"/dev/zero"_s << u"c'est un périphérique, pas un fichier ordinaire"_s;
    QTest::newRow("plus de 1 Mio") << u"gros.txt"_s
                                   << u"il est trop grand (1048577 octets, pour 1 Mio au plus)"_s;
}

void TestLigneDeCommande::fichierIllisible() {
    // Every row prepares the folder, the oversized file and the pipe, whichever one it uses;
    // mkpath succeeds when the folder is already there. Nothing creates absent.txt, which must
    // stay missing.
    QFETCH(QString, nom);
    QFETCH(QString, raison);
    QVERIFY(QDir(m_dossier.path()).mkpath(u"dossier"_s));
    // One byte over the limit, the smallest size that must be refused.
    QVERIFY(!fichier(u"gros.txt"_s, QByteArray(Taille_Max_Programme + 1, '\n')).isEmpty());
    GardeTube tube(m_dossier.filePath(u"tube"_s));
    QVERIFY(tube.cree());
    // An absolute name such as /dev/zero is used as it is; the others are placed in the temporary
    // folder.
    const QString chemin = nom.startsWith(u'/') ? nom : m_dossier.filePath(nom);
    const Resultat r = lancer({u"--compile"_s, chemin});
    QCOMPARE(r.statut, int(SortieCompilation::FichierIllisible));
    QVERIFY(r.sortie.isEmpty());
    QCOMPARE(r.erreurs, u"ormel : impossible de lire le fichier « %1 » : %2\n"_s.arg(chemin, raison));
    QVERIFY(!tube.ouvert());
}

// A file named in Latin-1 ("\xE9t\xE9.rob"): the name decoded from the command line reaches it.
void TestLigneDeCommande::nomEnLatin1() {
    // E9 followed by an ASCII letter is not valid UTF-8, so this name survives only if decoding
    // and encoding it again give back the same bytes.
    const QByteArray nom = QFile::encodeName(m_dossier.path()) + "/\xE9t\xE9.rob";
    QVERIFY(ecrireNomBrut(nom, "MR 1\nEND\n"));
    // The file is removed before the checks, because a failing QCOMPARE leaves the function at
    // once.
    const Resultat r = lancer({u"--compile"_s, NomsDeFichiers::decoder(nom)});
    ::unlink(nom.constData());
    QCOMPARE(r.statut, 0);
    QCOMPARE(r.sortie, QByteArray("01 01 FF FF "));
}

// The program itself, given the exact bytes of its arguments, and stopped if it hangs.
void TestLigneDeCommande::programme_data() {
    QTest::addColumn<QByteArray>("nom");
    QTest::addColumn<int>("statut");
    QTest::addColumn<QByteArray>("sortie");
    QTest::newRow("nom en Latin-1") << QByteArray("\xE9t\xE9.rob") << 0 << QByteArray("01 01 FF FF ");
    QTest::newRow("tube nomme") << QByteArray("tube") << int(SortieCompilation::FichierIllisible)
                                << QByteArray();
    QTest::newRow("/dev/zero") << QByteArray("/dev/zero") << int(SortieCompilation::FichierIllisible)
                               << QByteArray();
}

// Unlike lancer, this starts the built executable, so its own main, its argument decoding and its
// real exit status are covered too. The streams go to files in the temporary folder, read back
// once it has ended.
void TestLigneDeCommande::programme() {
    QFETCH(QByteArray, nom);
    QFETCH(int, statut);
    QFETCH(QByteArray, sortie);
    const QByteArray dossier = QFile::encodeName(m_dossier.path());
    const QByteArray chemin = nom.startsWith('/') ? nom : dossier + '/' + nom;
    QVERIFY(ecrireNomBrut(dossier + "/\xE9t\xE9.rob", "MR 1\nEND\n"));
    GardeTube tube(m_dossier.filePath(u"tube"_s));
    QVERIFY(tube.cree());
    const QByteArray fichierSortie = dossier + "/sortie", fichierErreurs = dossier + "/erreurs";
    const int etat = executerOctets({ORMEL_PROGRAMME, "--compile", chemin}, fichierSortie, fichierErreurs, 60000);
    ::unlink((dossier + "/\xE9t\xE9.rob").constData());
    QFile erreurs(QFile::decodeName(fichierErreurs)), code(QFile::decodeName(fichierSortie));
    QVERIFY(erreurs.open(QIODevice::ReadOnly) && code.open(QIODevice::ReadOnly));
    const QString texteErreurs = QString::fromLocal8Bit(erreurs.readAll());
    // Checked before the status, so that a hang is reported as such and not as a wrong exit
    // status.
    QVERIFY2(etat != -1, "le programme ne s'est pas arrêté à temps");
    // The failure message carries the program's standard error, which would otherwise be lost with
    // the temporary folder.
    QVERIFY2(etat == statut, qPrintable(u"statut %1 : %2"_s.arg(etat).arg(texteErreurs)));
    QCOMPARE(code.readAll(), sortie);
    if (statut == int(SortieCompilation::FichierIllisible))
        QVERIFY2(texteErreurs.startsWith(u"ormel : impossible de lire le fichier « "_s),
                 qPrintable(texteErreurs));
    QVERIFY(!tube.ouvert());
}

QTEST_GUILESS_MAIN(TestLigneDeCommande)
#include "tst_compilation_ligne_de_commande.moc"
