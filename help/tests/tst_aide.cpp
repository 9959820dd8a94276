// The help window: reading HLD_AIDE.TXT once per window, the missing file, and the text box
// that follows the window's size.
#include "help/Frm_Aide.h"
#include "texte/tests/GardeTube.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <optional>

namespace {

// Line separator of the text returned by texte(), which puts one before every line, so expected
// values start with it. The box is compared after replacing it with a single LF.
const QString CRLF = QStringLiteral("\r\n");

// True only when the file opens, takes every byte and flushes. Truncate makes a second call
// replace the earlier content, and the file is closed when the function returns, before a window
// reads it.
bool Ecrire(const QString& chemin, const QByteArray& octets) {
    QFile fichier(chemin);
    return fichier.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           fichier.write(octets) == octets.size() && fichier.flush();
}

// Finds the box through its object name, because the window keeps its pointer private. Gives
// nullptr when no child has that name.
QPlainTextEdit* Zone(Frm_Aide* fenetre) {
    return fenetre->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
}

} // namespace

// Tests of the help window against a file written into a temporary folder. The window reads its
// file in its constructor, so a test first writes the file or sets the path, then calls Instance()
// or Ouvrir(), then compares the text. The tests share the forced path and the single window, both
// static state of the process; init() sets the path and cleanup() removes both, so no test sees
// the window of another.
class TstAide : public QObject {
    Q_OBJECT

private:
    QTemporaryDir Dossier;
    QString Fichier() const { return Dossier.filePath(QStringLiteral("HLD_AIDE.TXT")); }

private slots:
    // Runs before each test function and each data row. The forced path replaces the whole search
    // list, so a help file installed elsewhere cannot change the result.
    void init() {
        QVERIFY(Dossier.isValid());
        Frm_Aide::CheminForce = Fichier();
    }

    // Runs after each row, failed ones included. Deleting nullptr does nothing, so tests that made
    // no window pass here too. The window has to go, or the next Instance() would return it with
    // the old text. The result of the removal is ignored because some rows leave no file.
    void cleanup() {
        delete Frm_Aide::Instance(false);
        QVERIFY(!Frm_Aide::Instance(false));
        Frm_Aide::CheminForce.clear();
        QFile::remove(Fichier());
    }

    void fenetre() {
        QVERIFY(Ecrire(Fichier(), "A\r\n"));
        Frm_Aide::Ouvrir();
        Frm_Aide* aide = Frm_Aide::Instance(false);
        QVERIFY(aide);
        QCOMPARE(aide->objectName(), QStringLiteral("Frm_Aide"));
        QCOMPARE(aide->windowTitle(), QStringLiteral("Aide"));
        QVERIFY(aide->isVisible());
        // 9210 x 6600 twips outside, to the pixel.
        QCOMPARE(aide->frameGeometry().width(), 614);
        QCOMPARE(aide->frameGeometry().height(), 440);
        QPlainTextEdit* zone = Zone(aide);
        QVERIFY(zone);
        QCOMPARE(zone->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The margin is 120 / 15 = 8 pixels and the width (9210 - 300) / 15 = 594. The height,
        // 6100 / 15 = 406.67, rounds to 407.
        QCOMPARE(zone->geometry(), QRect(8, 8, 594, 407));
    }

    void lecture_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("deux lignes A et B") << QByteArray("A\r\nB\r\n") << CRLF + u'A' + CRLF + u'B';
        QTest::newRow("dernière ligne sans fin") << QByteArray("A\r\nB") << CRLF + u'A' + CRLF + u'B';
        // An empty file has no line, hence no separator, yet it counts as read: cheminLu() must
        // still name it.
        QTest::newRow("fichier vide") << QByteArray() << QString();
        // One line end closes one empty line and opens no second, so a single separator is
        // expected.
        QTest::newRow("une ligne vide") << QByteArray("\r\n") << CRLF;
        QTest::newRow("ligne vide au milieu")
            << QByteArray("A\r\n\r\nB\r\n") << CRLF + u'A' + CRLF + CRLF + u'B';
        QTest::newRow("fins de ligne Linux") << QByteArray("A\nB\n") << CRLF + u'A' + CRLF + u'B';
        // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this
        // row tells the two decodings apart.
        QTest::newRow("Windows-1252") << QByteArray("\xC9t\xE9 \x80\r\n") << CRLF + QStringLiteral("Été €");
    }

    void lecture() {
        QFETCH(QByteArray, octets);
        QFETCH(QString, attendu);
        QVERIFY(Ecrire(Fichier(), octets));
        Frm_Aide* aide = Frm_Aide::Instance();
        // Instance() creates the window hidden, and the text is already loaded at that point.
        QVERIFY(!aide->isVisible());
        QCOMPARE(aide->texte(), attendu);
        QCOMPARE(aide->cheminLu(), Fichier());
        QCOMPARE(Zone(aide)->toPlainText(), QString(attendu).replace(CRLF, QStringLiteral("\n")));
    }

    void lueUneFoisParFenetre() {
        QVERIFY(Ecrire(Fichier(), "A\r\n"));
        Frm_Aide::Ouvrir();
        Frm_Aide* premiere = Frm_Aide::Instance(false);
        QVERIFY(Ecrire(Fichier(), "B\r\n"));
        // The window is still visible, so this call only raises it; the new content B must not
        // show up.
        Frm_Aide::Ouvrir();
        QCOMPARE(Frm_Aide::Instance(false), premiere);
        QCOMPARE(premiere->texte(), CRLF + u'A');

        // Hiding keeps the window and its text.
        premiere->hide();
        Frm_Aide::Ouvrir();
        QCOMPARE(Frm_Aide::Instance(false)->texte(), CRLF + u'A');

        // Closing by the frame discards it: the next opening reads the file again.
        QVERIFY(premiere->close());
        // A window deleted on close goes away through a deferred deletion, so the event loop has
        // to run before the instance disappears. The old pointer must not be used after this.
        QTRY_VERIFY(!Frm_Aide::Instance(false));
        Frm_Aide::Ouvrir();
        QCOMPARE(Frm_Aide::Instance(false)->texte(), CRLF + u'B');
    }

    // Each row gives what stands at the file's path and the words expected in the message; %1
    // stands for the path. A kind starting with a slash is itself the path to read.
    void fichierManquant_data() {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("annonce");
        QTest::newRow("absent") << QStringLiteral("absent") << QStringLiteral("introuvable");
        QTest::newRow("dossier") << QStringLiteral("dossier")
                                 << QStringLiteral("ne peut pas être lu :\r\n    %1 : c'est un dossier");
        QTest::newRow("tube nommé") << QStringLiteral("tube")
                                    << QStringLiteral("ne peut pas être lu :\r\n    %1 : c'est un tube nommé "
                                                      "(FIFO), pas un fichier ordinaire");
        QTest::newRow("/dev/zero") << QStringLiteral("/dev/zero")
                                   << QStringLiteral(
                                          "ne peut pas être lu :\r\n    %1 : c'est un périphérique, "
                                          "pas un fichier ordinaire");
        QTest::newRow("plus de 4 Mio")
            << QStringLiteral("gros")
            << QStringLiteral("ne peut pas être lu :\r\n    %1 : il est trop grand "
                              "(4194305 octets, pour 4 Mio au plus)");
    }

    void fichierManquant() {
        QFETCH(QString, genre);
        QFETCH(QString, annonce);
        // Filled only in the named pipe row, and kept alive until the window has tried to read the
        // path.
        std::optional<GardeTube> tube;
        if (genre == QLatin1String("dossier")) QVERIFY(QDir().mkpath(Fichier()));
        if (genre == QLatin1String("tube")) QVERIFY(tube.emplace(Fichier()).cree());
        if (genre == QLatin1String("gros"))
            QVERIFY(Ecrire(Fichier(), QByteArray(Frm_Aide::Taille_Max + 1, 'x')));
        // Must come before Instance(), since the constructor takes the path from here.
        if (genre.startsWith(u'/')) Frm_Aide::CheminForce = genre;
        Frm_Aide* aide = Frm_Aide::Instance();
        QVERIFY(aide->cheminLu().isEmpty());
        const QString attendu = annonce.contains(QLatin1String("%1"))
                                    ? annonce.arg(QDir::toNativeSeparators(Frm_Aide::CheminForce))
                                    : annonce;
        QVERIFY2(aide->texte().contains(attendu), qPrintable(aide->texte()));
        // The path is also listed among the places searched, so it appears even in the "absent"
        // row, whose announcement does not contain it.
        QVERIFY(aide->texte().contains(QDir::toNativeSeparators(Frm_Aide::CheminForce)));
        QVERIFY(Zone(aide)->toPlainText().contains(QString(attendu).replace(CRLF, QStringLiteral("\n"))));
        QVERIFY(!Zone(aide)->toPlainText().contains(u'\r'));
        if (tube) QVERIFY(!tube->ouvert());
        // The file removal in cleanup() does not delete a folder, which would then block the path
        // for the next row.
        if (genre == QLatin1String("dossier")) QVERIFY(QDir(Fichier()).removeRecursively());
        tube.reset();
    }

    // The file is looked for beside the program, then in the installed data folder, then in
    // the folder named by ORMEL_RESSOURCES; found there when the others have none.
    void rechercheParVariable() {
        Frm_Aide::CheminForce.clear();
        // A null value means the variable was not set, which differs from set but empty; the
        // restoration below relies on that difference.
        const QByteArray avant = qgetenv("ORMEL_RESSOURCES");
        qputenv("ORMEL_RESSOURCES", QFile::encodeName(Dossier.path()));
        QVERIFY(Ecrire(Fichier(), "trouv\xE9\r\n"));
        // The list and the window are both obtained while the variable points to the temporary
        // folder. The variable is restored before the comparisons, because a failing one leaves
        // the function at once.
        const QStringList chemins = Frm_Aide::CheminsCandidats();
        Frm_Aide* aide = Frm_Aide::Instance();
        if (avant.isNull())
            qunsetenv("ORMEL_RESSOURCES");
        else
            qputenv("ORMEL_RESSOURCES", avant);
        const QString programme = QCoreApplication::applicationDirPath();
        QStringList attendus{programme + QStringLiteral("/HLD_AIDE.TXT"),
                             QDir::cleanPath(programme + QStringLiteral("/../share/ormel/HLD_AIDE.TXT")),
                             QDir::cleanPath(Fichier())};
#ifdef Q_OS_WIN
        attendus.prepend(QStringLiteral("C:\\PIC\\Pirou\\Halden\\HLD_AIDE.TXT"));
#endif
        QCOMPARE(chemins, attendus);
        // The first readable candidate wins, so this holds only when the places before the last
        // have no help file.
        QCOMPARE(aide->cheminLu(), QDir::cleanPath(Fichier()));
        QCOMPARE(aide->texte(), CRLF + QStringLiteral("trouvé"));
    }

    void elargir() {
        QVERIFY(Ecrire(Fichier(), "A\r\nB\r\n"));
        Frm_Aide::Ouvrir();
        Frm_Aide* aide = Frm_Aide::Instance(false);
        QPlainTextEdit* zone = Zone(aide);
        aide->resize(600, 400);
        // 300 twips are 20 pixels. The wait is there because the window system may apply a resize
        // later.
        QTRY_COMPARE(zone->width(), aide->frameGeometry().width() - 20);
        const int largeur = zone->width();
        const int hauteur = zone->height();
        // 1500 twips are 100 pixels: the window goes from 600 to 700 wide and the box must gain
        // exactly as much, with height and position unchanged.
        aide->resize(600 + 1500 / Frm_Aide::Twips_Par_Pixel, 400);
        QTRY_COMPARE((zone->width() - largeur) * Frm_Aide::Twips_Par_Pixel, 1500);
        QCOMPARE(zone->height(), hauteur);
        QCOMPARE(zone->pos(), QPoint(8, 8));
    }

    void geometrie_data() {
        QTest::addColumn<QSize>("exterieur");
        QTest::addColumn<QRect>("attendue");
        QTest::newRow("taille dessinée") << QSize(614, 440) << QRect(8, 8, 594, 407);
        QTest::newRow("nulle") << QSize(0, 0) << QRect(8, 8, 0, 0);
        QTest::newRow("négative") << QSize(-50, -50) << QRect(8, 8, 0, 0);
        // 19 x 15 = 285 twips, less 300, is negative, so the width is held at 0 while the height
        // keeps its normal value.
        QTest::newRow("plus étroite que 300 twips") << QSize(19, 440) << QRect(8, 8, 0, 407);
        QTest::newRow("moins haute que 500 twips") << QSize(614, 33) << QRect(8, 8, 594, 0);
        // The width is 20 x 15 - 300 = 0. The height leaves 34 x 15 - 500 = 10 twips, which rounds
        // up to one pixel.
        QTest::newRow("juste assez") << QSize(20, 34) << QRect(8, 8, 0, 1);
        QTest::newRow("plus haute que 32767 twips") << QSize(614, 3000) << QRect(8, 8, 594, 2967);
        QTest::newRow("immense") << QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)
                                 << QRect(8, 8, QWIDGETSIZE_MAX - 20, QWIDGETSIZE_MAX - 33);
        // INT_MAX x 15 does not fit in 32 bits, so the computation must stay in 64 bits before the
        // result is capped at the largest widget size.
        QTest::newRow("au-delà du toolkit")
            << QSize(INT_MAX, INT_MAX) << QRect(8, 8, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }

    void geometrie() {
        QFETCH(QSize, exterieur);
        QFETCH(QRect, attendue);
        QCOMPARE(Frm_Aide::GeometrieTexte(exterieur), attendue);
    }

    // A window shrunk below the room the box leaves around it: the box is cut to nothing in that
    // direction only, and keeps its size from the rule in the other.
    void fenetreMinuscule_data() {
        QTest::addColumn<QSize>("exterieur");
        QTest::addColumn<QSize>("zone");
        QTest::newRow("plus petite que 300 x 500 twips") << QSize(10, 10) << QSize(0, 0);
        QTest::newRow("plus étroite que 300 twips") << QSize(19, 440) << QSize(0, 407);
        QTest::newRow("moins haute que 500 twips") << QSize(614, 33) << QSize(594, 0);
    }
    void fenetreMinuscule() {
        QFETCH(QSize, exterieur);
        QFETCH(QSize, zone);
        QVERIFY(Ecrire(Fichier(), "A\r\n"));
        Frm_Aide::Ouvrir();
        Frm_Aide* aide = Frm_Aide::Instance(false);
        // resize() takes the inner size, so the frame, known once the window is shown, is
        // subtracted to reach the wanted outer size.
        aide->resize(exterieur - (aide->frameGeometry().size() - aide->size()));
        QTRY_COMPARE(aide->frameGeometry().size(), exterieur);
        QTRY_COMPARE(Zone(aide)->size(), zone);
    }

    // The help text shipped with the program: found through ORMEL_RESSOURCES, CR LF only,
    // Windows-1252 (its accented letters decode), and about this program.
    void fichierLivre() {
        const QString ressources = qEnvironmentVariable("ORMEL_RESSOURCES");
        if (ressources.isEmpty()) QSKIP("ORMEL_RESSOURCES n'est pas défini");
        Frm_Aide::CheminForce.clear();
        QFile fichier(ressources + QStringLiteral("/HLD_AIDE.TXT"));
        QVERIFY(fichier.open(QIODevice::ReadOnly));
        const QByteArray octets = fichier.readAll();
        QVERIFY(octets.endsWith("\r\n"));
        QCOMPARE(octets.count('\r'), octets.count('\n'));
        // Equal counts of CR and LF would also accept LF CR; counting the pairs as well proves
        // that no CR or LF stands alone.
        QCOMPARE(octets.count("\r\n"), octets.count('\n'));
        // Windows-1252 text would not be valid UTF-8 with its accents.
        QVERIFY(!octets.contains("\xC3\xA9"));

        Frm_Aide* aide = Frm_Aide::Instance();
        // Canonical paths are compared because the window cleans its candidate paths, and the same
        // file may be reached through a link.
        QCOMPARE(QFileInfo(aide->cheminLu()).canonicalFilePath(), QFileInfo(fichier).canonicalFilePath());
        const QString texte = aide->texte();
        QVERIFY(texte.startsWith(CRLF));
        for (const QString& mot :
             {QStringLiteral("Instant Commander"), QStringLiteral("Échap"), QStringLiteral("HLD_AIDE.TXT"),
              QStringLiteral("PROG.AUT"), QStringLiteral("--simulateur"), QStringLiteral("IFNBIT"),
              QStringLiteral("DELAYPC"), QStringLiteral("CAPTEUR")})
            QVERIFY2(texte.contains(mot), qPrintable(mot));
        QVERIFY(!texte.contains(QChar::ReplacementCharacter));
    }
};

// Supplies main() with a QApplication, which widgets need before they can be created.
QTEST_MAIN(TstAide)
#include "tst_aide.moc"
