// Ormel as cmake --install lays it out under a prefix of its own. This program runs from that
// tree's bin/, beside the installed ormel and without ORMEL_RESSOURCES, so it finds the sounds,
// the bar picture and the help text exactly where the installed program would.
#include "compiler/Compilateur.h"
#include "help/Frm_Aide.h"
#include "interface/Ressources.h"
#include "interface/Sons.h"
#include "texte/Texte.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Prefixe() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u"/.."_s);
}

QByteArray Contenu(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Sortie {
    int code = -1;
    QByteArray sortie;
    QByteArray erreurs;
};

Sortie Lancer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(Prefixe() + u"/bin/"_s + programme, arguments);
    Sortie s;
    if (!p.waitForStarted() || !p.waitForFinished(60000)) return s;
    s.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    s.sortie = p.readAllStandardOutput();
    s.erreurs = p.readAllStandardError();
    return s;
}

} // namespace

class TstInstallation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsEmpty(Ressources::Variable),
                 "ORMEL_RESSOURCES doit être vide : seul l'arbre installé compte ici");
        QVERIFY2(QFileInfo(Prefixe() + u"/bin/ormel"_s).isExecutable(),
                 "ce programme doit tourner depuis le bin/ d'une installation d'Ormel");
    }

    // What the installation lays out: the programs, their data folder, the menu entry and its
    // icon, the metadata, the manual pages and the package's documentation.
    void fichiersInstalles_data() {
        QTest::addColumn<QString>("chemin");
        for (const char* f :
             {"bin/ormel", "bin/ormel-sim", "share/ormel/HLD_AIDE.TXT", "share/ormel/Bonk.wav",
              "share/ormel/woodblk.wav", "share/ormel/son1.wav", "share/ormel/blaster1.wav",
              "share/ormel/barre.png", "share/applications/org.ormel.Ormel.desktop",
              "share/metainfo/org.ormel.Ormel.metainfo.xml", "share/icons/hicolor/scalable/apps/ormel.svg",
              "share/icons/hicolor/48x48/apps/ormel.png", "share/icons/hicolor/256x256/apps/ormel.png",
              "share/man/man1/ormel.1.gz", "share/man/fr/man1/ormel.1.gz", "share/man/man1/ormel-sim.1.gz",
              "share/man/fr/man1/ormel-sim.1.gz", "share/doc/ormel/copyright",
              "share/doc/ormel/changelog.gz"})
            QTest::newRow(f) << QString::fromLatin1(f);
    }
    void fichiersInstalles() {
        QFETCH(QString, chemin);
        QVERIFY2(QFileInfo(Prefixe() + u'/' + chemin).isFile(), qPrintable(chemin));
    }

    // Each sound the program plays, and the bar picture, come from the installed data folder,
    // and are the files of the source tree.
    void ressources_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("son");
        QTest::newRow("Bonk.wav") << u"/Bonk.wav"_s << true;
        QTest::newRow("woodblk.wav") << u"/woodblk.wav"_s << true;
        QTest::newRow("son1.wav") << u"/son1.wav"_s << true;
        QTest::newRow("blaster1.wav") << u"/blaster1.wav"_s << true;
        QTest::newRow("barre.png") << u"barre.png"_s << false;
    }
    void ressources() {
        QFETCH(QString, nom);
        QFETCH(bool, son);
        const QString chemin = son ? Sons::Chemin(nom) : Ressources::Chemin(nom);
        const QString simple = nom.mid(nom.startsWith(u'/') ? 1 : 0);
        QCOMPARE(chemin, Prefixe() + u"/share/ormel/"_s + simple);
        QCOMPARE(Contenu(chemin), Contenu(QStringLiteral(ORMEL_SOURCES) + u"/resources/"_s + simple));
    }

    // The help window reads the installed HLD_AIDE.TXT and shows the same text as the file of
    // the source tree.
    void aide() {
        Frm_Aide* aide = Frm_Aide::Instance();
        QCOMPARE(aide->cheminLu(), Prefixe() + u"/share/ormel/HLD_AIDE.TXT"_s);
        const QString texte = aide->texte();
        delete aide;
        QVERIFY(texte.startsWith(u"\r\n"_s));
        QVERIFY2(texte.contains(u"Instant Commander"_s), qPrintable(texte.left(200)));

        Frm_Aide::CheminForce = QStringLiteral(ORMEL_SOURCES) + u"/resources/HLD_AIDE.TXT"_s;
        Frm_Aide* source = Frm_Aide::Instance();
        const QString attendu = source->texte();
        delete source;
        Frm_Aide::CheminForce.clear();
        QCOMPARE(texte, attendu);
    }

    // The installed programs start from the installed tree, without a display.
    void programmes() {
        const Sortie version = Lancer(u"ormel"_s, {u"--version"_s});
        QCOMPARE(version.code, 0);
        QCOMPARE(version.sortie, QByteArray("ormel " ORMEL_VERSION "\n"));

        const Sortie aide = Lancer(u"ormel"_s, {u"--help"_s});
        QCOMPARE(aide.code, 0);
        QVERIFY2(aide.sortie.startsWith("Usage : ormel"), aide.sortie.constData());
        QVERIFY2(aide.sortie.contains("--compile FICHIER"), aide.sortie.constData());

        const Sortie simulateur = Lancer(u"ormel-sim"_s, {u"--help"_s});
        QCOMPARE(simulateur.code, 0);
        QVERIFY(simulateur.sortie.startsWith("Usage : ormel-sim"));

        QTemporaryDir dossier;
        const QString programme = dossier.filePath(u"avance.txt"_s);
        const QByteArray source = "DEBUT:\r\nMR 1\r\nV1 300\r\nGOTO DEBUT\r\n";
        {
            QFile f(programme);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(source) == source.size());
        }
        const Sortie code = Lancer(u"ormel"_s, {u"--compile"_s, programme});
        QVERIFY2(code.code == 0, code.erreurs.constData());
        QCOMPARE(code.sortie,
                 Texte::versOctets(Compilateur().Compiler(QString::fromLatin1(source), u"0100"_s).texte()));
        QVERIFY(!code.sortie.isEmpty());
    }
};

QTEST_MAIN(TstInstallation)
#include "tst_installation.moc"
