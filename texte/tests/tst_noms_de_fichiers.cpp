// File names as bytes: what a name from the command line becomes, that it comes back byte for
// byte, and that a file named in Latin-1 is reached.
#include "texte/NomsDeFichiers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TstNomsDeFichiers : public QObject {
    Q_OBJECT
private slots:
    void allerRetour_data() {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("commeQt"); // Qt decodes it the same way
        const auto garde = [](int octet) { return QString(QChar(char16_t(0xDC00 + octet))); };
        QTest::newRow("ASCII") << QByteArray("/tmp/prog.rob") << u"/tmp/prog.rob"_s << true;
        QTest::newRow("UTF-8") << QByteArray("\xC3\xA9t\xC3\xA9.rob") << u"été.rob"_s << true;
        QTest::newRow("hors du plan de base") << QByteArray("\xF0\x9F\x98\x80") << u"\U0001F600"_s << true;
        QTest::newRow("U+FFFD ecrit en UTF-8") << QByteArray("\xEF\xBF\xBD") << u"\uFFFD"_s << true;
        QTest::newRow("Latin-1") << QByteArray("\xE9t\xE9.rob")
                                 << garde(0xE9) + u't' + garde(0xE9) + u".rob"_s << false;
        QTest::newRow("UTF-8 et Latin-1 melanges")
            << QByteArray("\xC3\xA9-\xE9") << u"é-"_s + garde(0xE9) << false;
        QTest::newRow("sequence coupee en fin") << QByteArray("a\xC3") << u"a"_s + garde(0xC3) << false;
        QTest::newRow("forme trop longue") << QByteArray("\xC0\xAF") << garde(0xC0) + garde(0xAF) << false;
        QTest::newRow("demi-caractere UTF-16 encode")
            << QByteArray("\xED\xA0\x80") << garde(0xED) + garde(0xA0) + garde(0x80) << false;
        QTest::newRow("octet FF") << QByteArray("\xFF") << garde(0xFF) << false;
        QTest::newRow("suite sans debut") << QByteArray("\x80x") << garde(0x80) + u'x' << false;
    }

    void allerRetour() {
        QFETCH(QByteArray, octets);
        QFETCH(QString, nom);
        QFETCH(bool, commeQt);
        QCOMPARE(NomsDeFichiers::decoder(octets), nom);
        QCOMPARE(NomsDeFichiers::encoder(nom), octets);
        QCOMPARE(NomsDeFichiers::atteignableParQt(nom), commeQt);
        if (commeQt) {
            QCOMPARE(nom, QFile::decodeName(octets));
            QCOMPARE(NomsDeFichiers::pourQt(nom), nom);
        }
    }

    void affichable() {
        QCOMPARE(NomsDeFichiers::affichable(NomsDeFichiers::decoder("/tmp/\xE9t\xE9.rob")),
                 u"/tmp/\\xE9t\\xE9.rob"_s);
        QCOMPARE(NomsDeFichiers::affichable(u"/tmp/été \U0001F600"_s), u"/tmp/été \U0001F600"_s);
    }

    // A file whose name is not UTF-8: Qt alone cannot reach it, the kept bytes do.
    void fichierNommeEnLatin1() {
        QTemporaryDir dossier;
        const QByteArray octets = QFile::encodeName(dossier.path()) + "/\xE9t\xE9.rob";
        const int fd = ::open(octets.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "MR 1\n", 5), ssize_t(5));
        ::close(fd);

        const QString nom = NomsDeFichiers::decoder(octets);
        QVERIFY(!QFile::exists(QFile::decodeName(octets)));
        QCOMPARE(NomsDeFichiers::encoder(nom), octets);
        // Through Qt, by the descriptor held on the exact bytes; the same one each time.
        const QString pourQt = NomsDeFichiers::pourQt(nom);
        QVERIFY2(pourQt.startsWith(u"/proc/self/fd/"_s), qPrintable(pourQt));
        QCOMPARE(NomsDeFichiers::pourQt(nom), pourQt);
        QFile f(pourQt);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.errorString()));
        QCOMPARE(f.readAll(), QByteArray("MR 1\n"));
        f.close();
        // Another file under the same name (a device that went and came back) is reached anew.
        QCOMPARE(::unlink(octets.constData()), 0);
        QCOMPARE(NomsDeFichiers::pourQt(nom), nom);
        const int fd2 = ::open(octets.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        QVERIFY(fd2 >= 0);
        QCOMPARE(::write(fd2, "MR 2\n", 5), ssize_t(5));
        ::close(fd2);
        QFile g(NomsDeFichiers::pourQt(nom));
        QVERIFY2(g.open(QIODevice::ReadOnly), qPrintable(g.errorString()));
        QCOMPARE(g.readAll(), QByteArray("MR 2\n"));
        ::unlink(octets.constData()); // QTemporaryDir does not see a name that is not UTF-8
        // A name that leads nowhere is given back as it is: the caller's opening then fails.
        const QString absent = NomsDeFichiers::decoder(QFile::encodeName(dossier.path()) + "/\xE9");
        QCOMPARE(NomsDeFichiers::pourQt(absent), absent);
    }
};

QTEST_GUILESS_MAIN(TstNomsDeFichiers)
#include "tst_noms_de_fichiers.moc"
