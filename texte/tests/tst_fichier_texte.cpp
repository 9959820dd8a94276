// The reader of the program's text files: an ordinary file is read whole up to its limit; a
// folder, a named pipe, a device or a bigger file is refused, in French, without blocking.
#include "texte/FichierTexte.h"
#include "texte/NomsDeFichiers.h"
#include "texte/tests/GardeTube.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using FichierTexte::Etat;

// Checks what FichierTexte::Lire answers for real entries of a temporary folder, and how
// FichierTexte::taille writes a size. initTestCase creates the entries once, and the rows of
// lire_data then refer to them by name, so a new row usually needs its entry there first. lire
// decodes the name, reads with Limite as the ceiling and compares state, bytes and reason. The
// named pipe has a test of its own because a guard must be running while the reader works.
Q_DECLARE_METATYPE(FichierTexte::Etat)

namespace {

// Small enough to write files on both sides of it: 1000 bytes must be read, 1001 refused. The
// reason expected for "trop" quotes both figures, so a change here means changing that text too.
constexpr qint64 Limite = 1000;

// Goes through the system calls with the name as bytes, so that a name that is not UTF-8 reaches
// the disk unchanged.
bool ecrire(const QByteArray& nom, const QByteArray& octets) {
    const int fd = ::open(nom.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure. For "vide", write is given 0 bytes and returns 0, so the
    // comparison still holds.
    const bool ok = ::write(fd, octets.constData(), size_t(octets.size())) == ssize_t(octets.size());
    ::close(fd);
    return ok;
}

} // namespace

class TstFichierTexte : public QObject {
    Q_OBJECT
    QTemporaryDir Dossier;

    QByteArray nom(const char* n) const { return QFile::encodeName(Dossier.path()) + '/' + n; }

private slots:
    void initTestCase() {
        QVERIFY(Dossier.isValid());
        QVERIFY(ecrire(nom("vide"), {}));
        QVERIFY(ecrire(nom("texte"), "A\r\nB\n"));
        QVERIFY(ecrire(nom("limite"), QByteArray(Limite, 'x')));
        QVERIFY(ecrire(nom("trop"), QByteArray(Limite + 1, 'x')));
        // Three bytes, E9 74 E9: the escape stops at "t", which is not a hexadecimal digit. They
        // are not valid UTF-8.
        QVERIFY(ecrire(nom("\xE9t\xE9"), "latin"));
        QVERIFY(QDir(Dossier.path()).mkdir(u"dossier"_s));
        QCOMPARE(::symlink(nom("texte").constData(), nom("lien").constData()), 0);
    }

    // QTemporaryDir does not see a name that is not UTF-8.
    void cleanupTestCase() { ::unlink(nom("\xE9t\xE9").constData()); }

    void lire_data() {
        QTest::addColumn<QByteArray>("chemin");
        QTest::addColumn<Etat>("etat");
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("raison");
        QTest::newRow("fichier ordinaire lu tel quel")
            << nom("texte") << Etat::Lu << QByteArray("A\r\nB\n") << QString();
        QTest::newRow("fichier vide") << nom("vide") << Etat::Lu << QByteArray() << QString();
        QTest::newRow("juste a la limite")
            << nom("limite") << Etat::Lu << QByteArray(Limite, 'x') << QString();
        QTest::newRow("un octet de trop") << nom("trop") << Etat::TropGrand << QByteArray()
                                          << u"il est trop grand (1001 octets, pour 1000 octets au plus)"_s;
        QTest::newRow("nom en Latin-1") << nom("\xE9t\xE9") << Etat::Lu << QByteArray("latin") << QString();
        QTest::newRow("lien vers un fichier")
            << nom("lien") << Etat::Lu << QByteArray("A\r\nB\n") << QString();
        QTest::newRow("absent") << nom("absent") << Etat::Absent << QByteArray()
                                << u"le fichier ou l'un de ses dossiers n'existe pas"_s;
        // "texte" is an ordinary file used here as a folder. The state is the same as for a
        // missing file; only the reason tells the two apart.
        QTest::newRow("sous un fichier") << nom("texte/x") << Etat::Absent << QByteArray()
                                         << u"un élément du chemin n'est pas un dossier"_s;
        QTest::newRow("dossier") << nom("dossier") << Etat::PasUnFichier << QByteArray()
                                 << u"c'est un dossier"_s;
        // A source without end: the expected state is PasUnFichier and not TropGrand, so the kind
        // of entry has to win over the amount of data.
        QTest::newRow("/dev/zero") << QByteArray("/dev/zero") << Etat::PasUnFichier << QByteArray()
                                   << u"c'est un périphérique, pas un fichier ordinaire"_s;
    }

    void lire() {
        QFETCH(QByteArray, chemin);
        QFETCH(Etat, etat);
        QFETCH(QByteArray, octets);
        QFETCH(QString, raison);
        const FichierTexte::Lecture l = FichierTexte::Lire(NomsDeFichiers::decoder(chemin), Limite);
        QCOMPARE(l.etat, etat);
        QCOMPARE(l.octets, octets);
        QCOMPARE(l.raison, raison);
        QCOMPARE(l.lu(), etat == Etat::Lu);
    }

    // The guard must exist before the reading starts, and it lives until the end of the test, so
    // it also covers the second reading, through the link.
    void tubeNomme() {
        const QString chemin = Dossier.filePath(u"tube"_s);
        GardeTube tube(chemin);
        QVERIFY(tube.cree());
        const FichierTexte::Lecture l = FichierTexte::Lire(chemin, Limite);
        QCOMPARE(l.etat, Etat::PasUnFichier);
        QCOMPARE(l.raison, u"c'est un tube nommé (FIFO), pas un fichier ordinaire"_s);
        QVERIFY(!tube.ouvert());
        // Through a link too.
        QCOMPARE(::symlink(QFile::encodeName(chemin).constData(), nom("lien-tube").constData()), 0);
        QCOMPARE(FichierTexte::Lire(Dossier.filePath(u"lien-tube"_s), Limite).etat, Etat::PasUnFichier);
    }

    // A larger unit is used only when it divides the size exactly: 524288 gives 512 Kio, while
    // 1025 stays in octets. 4194304 is also 4096 Kio, but the largest exact unit wins.
    void taille_data() {
        QTest::addColumn<qint64>("octets");
        QTest::addColumn<QString>("texte");
        QTest::newRow("octets") << qint64(100) << u"100 octets"_s;
        QTest::newRow("Kio") << qint64(512 * 1024) << u"512 Kio"_s;
        QTest::newRow("Mio") << qint64(4 << 20) << u"4 Mio"_s;
        QTest::newRow("ni l'un ni l'autre") << qint64(1025) << u"1025 octets"_s;
    }

    void taille() {
        QFETCH(qint64, octets);
        QFETCH(QString, texte);
        QCOMPARE(FichierTexte::taille(octets), texte);
    }
};

QTEST_GUILESS_MAIN(TstFichierTexte)
#include "tst_fichier_texte.moc"
