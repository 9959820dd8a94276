// Where the run-time files are found: beside the program, then the installed data folder, then
// the folder of ORMEL_RESSOURCES, in a tree laid out like an installed prefix.
#include "interface/Ressources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Qt Test runs each _data slot first, then the test of the same name once per row. dossiers()
// checks the list of folders as plain strings; chemin() builds that list over a real temporary
// tree and checks which file is picked from it.
class TstRessources : public QObject {
    Q_OBJECT

private slots:
    void dossiers_data() {
        QTest::addColumn<QString>("programme");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QStringList>("attendus");
        // The data folder is derived from the program's: /opt/ormel/bin leads to
        // /opt/ormel/share/ormel.
        QTest::newRow("programme puis données installées puis variable")
            << u"/opt/ormel/bin"_s << u"/src/resources"_s
            << QStringList{u"/opt/ormel/bin"_s, u"/opt/ormel/share/ormel"_s, u"/src/resources"_s};
        QTest::newRow("sans variable")
            << u"/usr/bin"_s << QString() << QStringList{u"/usr/bin"_s, u"/usr/share/ormel"_s};
        // Without a program folder there is no installed data folder either, so the variable's
        // folder stands alone.
        QTest::newRow("sans application")
            << QString() << u"/src/resources"_s << QStringList{u"/src/resources"_s};
        // The trailing slash must not hide the duplicate: /usr/bin/ is /usr/bin, already listed.
        QTest::newRow("variable déjà cherchée")
            << u"/usr/bin"_s << u"/usr/bin/"_s << QStringList{u"/usr/bin"_s, u"/usr/share/ormel"_s};
    }
    void dossiers() {
        QFETCH(QString, programme);
        QFETCH(QString, variable);
        QFETCH(QStringList, attendus);
        QCOMPARE(Ressources::Dossiers(programme, variable), attendus);
    }

    // present: the folders holding the file; repertoire: a folder holding a folder of that name.
    void chemin_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QStringList>("presents");
        QTest::addColumn<QString>("repertoire");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("à côté du programme d'abord")
            << u"/Bonk.wav"_s << QStringList{u"bin"_s, u"share/ormel"_s, u"sources"_s} << QString()
            << u"bin"_s;
        QTest::newRow("préfixe déplacé : share/ormel")
            << u"/Bonk.wav"_s << QStringList{u"share/ormel"_s} << QString() << u"share/ormel"_s;
        QTest::newRow("installé avant la variable")
            << u"HLD_AIDE.TXT"_s << QStringList{u"share/ormel"_s, u"sources"_s} << QString()
            << u"share/ormel"_s;
        QTest::newRow("dans la variable seulement")
            << u"barre.png"_s << QStringList{u"sources"_s} << QString() << u"sources"_s;
        // bin comes first in the search but holds a folder called son1.wav, so the search must go
        // on to sources.
        QTest::newRow("un dossier du même nom ne compte pas")
            << u"/son1.wav"_s << QStringList{u"sources"_s} << u"bin"_s << u"sources"_s;
        QTest::newRow("nulle part") << u"/blaster1.wav"_s << QStringList() << QString() << QString();
    }
    void chemin() {
        QFETCH(QString, nom);
        QFETCH(QStringList, presents);
        QFETCH(QString, repertoire);
        QFETCH(QString, attendu);
        QTemporaryDir arbre;
        QVERIFY(arbre.isValid());
        const QDir racine(arbre.path());
        // The three folders exist in every row, so only the files placed in them decide the
        // result.
        for (const QString& d : {u"bin"_s, u"share/ormel"_s, u"sources"_s})
            QVERIFY(racine.mkpath(d));
        // Chemin() gets the name as the row gives it, with or without its leading slash; the paths
        // on disk use it without, "/Bonk.wav" becoming "Bonk.wav".
        const QString simple = nom.mid(nom.startsWith(u'/') ? 1 : 0);
        for (const QString& d : std::as_const(presents)) {
            QFile f(racine.filePath(d + u'/' + simple));
            // Opening for writing creates the file; it stays empty, since only its presence
            // counts.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (!repertoire.isEmpty()) QVERIFY(racine.mkpath(repertoire + u'/' + simple));

        // share/ormel is not passed in: it has to be found from bin.
        const QStringList dossiers =
            Ressources::Dossiers(racine.filePath(u"bin"_s), racine.filePath(u"sources"_s));
        const QString trouve = Ressources::Chemin(nom, dossiers);
        // An empty attendu means that an empty path is expected.
        QCOMPARE(trouve, attendu.isEmpty() ? QString() : racine.filePath(attendu + u'/' + simple));
    }
};

QTEST_GUILESS_MAIN(TstRessources)
#include "tst_ressources.moc"
