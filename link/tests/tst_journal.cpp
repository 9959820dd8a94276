// The session journal's file: opened by the exact bytes of its name, appended to, and refused in
// French when it cannot be, without ever waiting for a reader.
#include "link/Journal.h"
#include "texte/NomsDeFichiers.h"
#include "texte/tests/GardeTube.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

class TstJournal : public QObject {
    Q_OBJECT
private slots:
    void ouvrir_data() {
        QTest::addColumn<QByteArray>("nom");
        QTest::addColumn<QString>("raison"); // empty: opened
        QTest::newRow("fichier neuf") << QByteArray("session.log") << QString();
        QTest::newRow("nom en Latin-1") << QByteArray("s\xE9\x61nce.log") << QString();
        QTest::newRow("dossier") << QByteArray("dossier") << u"c'est un dossier"_s;
        QTest::newRow("tube nomme que personne ne lit")
            << QByteArray("tube") << u"c'est un tube nommé (FIFO) que personne ne lit"_s;
    }

    void ouvrir() {
        QFETCH(QByteArray, nom);
        QFETCH(QString, raison);
        QTemporaryDir dossier;
        QVERIFY(QDir(dossier.path()).mkdir(u"dossier"_s));
        GardeTube tube(dossier.filePath(u"tube"_s));
        QVERIFY(tube.cree());
        const QByteArray octets = QFile::encodeName(dossier.path()) + '/' + nom;
        const QString chemin = NomsDeFichiers::decoder(octets);
        QString erreur;
        {
            Journal j;
            QCOMPARE(j.ouvrir(chemin, &erreur), raison.isEmpty());
            QCOMPARE(j.estOuvert(), raison.isEmpty());
            if (raison.isEmpty()) j.envoye(u"MR1\r"_s);
        }
        if (!raison.isEmpty()) {
            QCOMPARE(erreur, u"Impossible d'ouvrir le journal « %1 » : %2"_s.arg(
                                 NomsDeFichiers::affichable(chemin), raison));
            return;
        }
        // A second session is appended after the first.
        {
            Journal j;
            QVERIFY2(j.ouvrir(chemin, &erreur), qPrintable(erreur));
        }
        QFile f(NomsDeFichiers::pourQt(chemin));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lignes = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ::unlink(octets.constData()); // QTemporaryDir does not see a name that is not UTF-8
        QCOMPARE(lignes.size(), 3);
        QVERIFY2(lignes[0].endsWith(u" -- début de session"_s), qPrintable(lignes[0]));
        QVERIFY2(lignes[1].endsWith(u" >> MR1<CR>"_s), qPrintable(lignes[1]));
        QVERIFY2(lignes[2].endsWith(u" -- début de session"_s), qPrintable(lignes[2]));
    }
};

QTEST_GUILESS_MAIN(TstJournal)
#include "tst_journal.moc"
