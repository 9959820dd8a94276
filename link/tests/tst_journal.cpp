// The session journal's file: opened by the exact bytes of its name, appended to, written out in
// batches but never losing its tail, refused in French when it cannot be opened, and said once
// when it can no longer be written, without ever waiting for a reader.
#include "link/Journal.h"
#include "texte/NomsDeFichiers.h"
#include "texte/tests/GardeTube.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QStringList lignesDe(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// What the code writes on standard error meanwhile.
class ErreurStandard {
public:
    ErreurStandard() {
        Fichier.open();
        std::fflush(stderr);
        Avant = ::dup(2);
        ::dup2(Fichier.handle(), 2);
    }
    ~ErreurStandard() { rendre(); }
    QString texte() {
        rendre();
        Fichier.seek(0);
        return QString::fromLocal8Bit(Fichier.readAll());
    }

private:
    void rendre() {
        if (Avant < 0) return;
        std::fflush(stderr);
        ::dup2(Avant, 2);
        ::close(Avant);
        Avant = -1;
    }
    QTemporaryFile Fichier;
    int Avant = -1;
};

// A program of its own that writes lines into a journal and then meets `fin`: what the file
// holds afterwards, and how that program ended.
QStringList apresUneFin(const QString& chemin, const std::function<void()>& fin, int* statut) {
    const pid_t fils = ::fork();
    if (fils == 0) {
        // The defaults, whatever the test program set for itself.
        for (int s : {SIGTERM, SIGINT, SIGHUP, SIGABRT, SIGSEGV})
            std::signal(s, SIG_DFL);
        Journal j;
        if (!j.ouvrir(chemin, nullptr)) ::_exit(3);
        for (int i = 0; i < 100; ++i)
            j.recu(u"ligne %1\r\n"_s.arg(i));
        fin();
        ::_exit(0);
    }
    ::waitpid(fils, statut, 0);
    return lignesDe(chemin);
}

// A named pipe in a folder of its own, and a program's reading end of it, held without reading
// until the test reads or closes it.
struct TubeLu {
    QTemporaryDir dossier;
    const QString chemin = dossier.filePath(u"jf"_s);
    const bool cree = ::mkfifo(QFile::encodeName(chemin).constData(), 0600) == 0;
    const int lecteur =
        cree ? ::open(QFile::encodeName(chemin).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
};

} // namespace

class TstJournal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A write past a file size limit fails with EFBIG instead of ending the test.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    void ouvrir_data() {
        QTest::addColumn<QByteArray>("nom");
        QTest::addColumn<QString>("raison"); // empty: opened
        QTest::newRow("fichier neuf") << QByteArray("session.log") << QString();
        QTest::newRow("nom en Latin-1") << QByteArray("s\xE9\x61nce.log") << QString();
        QTest::newRow("dossier") << QByteArray("dossier") << u"c'est un dossier"_s;
        QTest::newRow("tube nomme que personne ne lit")
            << QByteArray("tube")
            << u"c'est un tube nommé (FIFO) que personne ne lit ; lancez d'abord le programme qui le lit"_s;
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

    // Lines are written out in batches: on their own a little later, or when the block is
    // full, in the order they came, each with its time to the millisecond.
    void ecritureGroupee() {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"j.log"_s);
        Journal j;
        QVERIFY(j.ouvrir(chemin, nullptr));
        j.recu(u"OK\r\n"_s);
        QTRY_COMPARE(lignesDe(chemin).size(), 2);
        QVERIFY(lignesDe(chemin)[1].contains(
            QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} << OK<CR><LF>$"_s)));
        // More than the block holds, before the time is up: written as it fills.
        const QString longue = QString(1000, u'x');
        const int n = int(2 * Journal::Taille_Tampon / longue.size());
        for (int i = 0; i < n; ++i)
            j.recu(longue + QString::number(i));
        const QStringList avant = lignesDe(chemin);
        QVERIFY(avant.size() > n / 3);
        QVERIFY(j.vider());
        const QStringList lignes = lignesDe(chemin);
        QCOMPARE(lignes.size(), n + 2);
        for (int i = 0; i < n; ++i)
            QVERIFY(lignes[i + 2].endsWith(longue + QString::number(i)));
        QCOMPARE(j.octetsEcrits(), QFileInfo(chemin).size());
    }

    // The tail is not lost: the journal goes, the program ends, a signal ends it, it aborts.
    void resteEcritALaFin_data() {
        QTest::addColumn<int>("signal"); // 0: the program ends on its own, by exit()
        QTest::newRow("exit") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("abort") << int(SIGABRT);
        QTest::newRow("faute de segmentation") << int(SIGSEGV);
    }
    void resteEcritALaFin() {
        QFETCH(int, signal);
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"j.log"_s);
        int statut = 0;
        const QStringList lignes = apresUneFin(
            chemin,
            [signal] {
                if (signal == SIGSEGV) {
                    // A real fault: a write to a page that may only be read.
                    auto* page = static_cast<volatile char*>(
                        ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
                    page[0] = 1;
                } else if (signal == SIGABRT)
                    std::abort();
                else if (signal != 0)
                    ::raise(signal);
                std::exit(0);
            },
            &statut);
        QCOMPARE(lignes.size(), 101);
        QVERIFY(lignes.last().endsWith(u"<< ligne 99<CR><LF>"_s));
        if (signal == 0)
            QVERIFY(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
        else
            QVERIFY2(WIFSIGNALED(statut) && WTERMSIG(statut) == signal, qPrintable(QString::number(statut)));
    }

    // A journal that can no longer be written says so once, in French, with the bytes it holds,
    // on standard error and to whoever listens (the window), and stops; nothing else is held up.
    void ecritureImpossible_data() {
        QTest::addColumn<QString>("chemin"); // empty: a file in a temporary folder
        QTest::addColumn<qint64>("limite");  // the file size limit, -1 none
        QTest::addColumn<QString>("raison");
        QTest::addColumn<qint64>("ecrits");
        QTest::newRow("/dev/full") << u"/dev/full"_s << qint64(-1) << u"plus de place sur le disque"_s
                                   << qint64(0);
        QTest::newRow("taille permise atteinte")
            << QString() << qint64(300) << u"fichier trop grand pour le système (taille permise dépassée)"_s
            << qint64(300);
    }
    void ecritureImpossible() {
        QFETCH(QString, chemin);
        QFETCH(qint64, limite);
        QFETCH(QString, raison);
        QFETCH(qint64, ecrits);
        QTemporaryDir dossier;
        if (chemin.isEmpty()) chemin = dossier.filePath(u"j.log"_s);
        rlimit avant{};
        ::getrlimit(RLIMIT_FSIZE, &avant);
        if (limite >= 0) {
            rlimit r = avant;
            r.rlim_cur = rlim_t(limite);
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &r) == 0);
        }
        ErreurStandard erreurs;
        {
            Journal j;
            QSignalSpy echecs(&j, &Journal::echec);
            QVERIFY(j.ouvrir(chemin, nullptr));
            for (int i = 0; i < 20; ++i)
                j.recu(u"ligne %1 du robot\r\n"_s.arg(i));
            QVERIFY(!j.vider());
            j.recu(u"encore\r\n"_s);
            QVERIFY(!j.vider());
            ::setrlimit(RLIMIT_FSIZE, &avant);
            QVERIFY(!j.estOuvert());
            QCOMPARE(j.octetsEcrits(), ecrits);
            const QString attendu =
                u"Le journal « %1 » ne peut plus être écrit : %2. Il a reçu %3 de cette session ; la session continue sans journal."_s
                    .arg(chemin, raison, ecrits == 0 ? u"0 octet"_s : u"%1 octets"_s.arg(ecrits));
            QCOMPARE(echecs.size(), 1);
            QCOMPARE(echecs[0][0].toString(), attendu);
            QCOMPARE(j.erreur(), attendu);
            QCOMPARE(erreurs.texte(), attendu + u'\n');
        }
        ::setrlimit(RLIMIT_FSIZE, &avant);
        if (limite >= 0) QCOMPARE(QFileInfo(chemin).size(), ecrits);
    }

    // A named pipe that another program reads is a fair journal. When that program stops
    // reading, or goes, the journal says so and stops; the session is never held up.
    void tubeNomme() {
        const TubeLu tube;
        const QString& chemin = tube.chemin;
        const int lecteur = tube.lecteur;
        QVERIFY(tube.cree);
        QVERIFY(lecteur >= 0);
        Journal j;
        QSignalSpy echecs(&j, &Journal::echec);
        QString erreur;
        QVERIFY2(j.ouvrir(chemin, &erreur), qPrintable(erreur));
        j.recu(u"OK\r\n"_s);
        QVERIFY(j.vider());
        QByteArray lu(4096, '\0');
        const ssize_t n = ::read(lecteur, lu.data(), size_t(lu.size()));
        QVERIFY(n > 0);
        lu.truncate(n);
        QVERIFY2(lu.endsWith(" << OK<CR><LF>\n"), lu.constData());

        // The reader holds the pipe and reads no more: the pipe fills, then the block.
        const QString longue = QString(1000, u'y');
        for (int i = 0; i < 1000 && echecs.isEmpty(); ++i)
            j.recu(longue);
        QCOMPARE(echecs.size(), 1);
        QVERIFY2(echecs[0][0].toString().contains(u"le programme qui lit le tube nommé ne suit plus"_s),
                 qPrintable(echecs[0][0].toString()));
        ::close(lecteur);
    }
    void tubeNommeFerme() {
        const TubeLu tube;
        const QString& chemin = tube.chemin;
        const int lecteur = tube.lecteur;
        QVERIFY(tube.cree);
        QVERIFY(lecteur >= 0);
        Journal j;
        QSignalSpy echecs(&j, &Journal::echec);
        QVERIFY(j.ouvrir(chemin, nullptr));
        QVERIFY(j.vider());
        ::close(lecteur);
        // Written to a pipe nobody holds: no SIGPIPE ends the program, the journal says it.
        j.recu(u"OK\r\n"_s);
        QVERIFY(!j.vider());
        QCOMPARE(echecs.size(), 1);
        QVERIFY2(echecs[0][0].toString().contains(u"le programme qui lisait le tube nommé l'a fermé"_s),
                 qPrintable(echecs[0][0].toString()));
    }

    // The reader went, then a signal ends the program while lines wait: the tail finds the pipe
    // closed, and the program still ends by that signal, not by the pipe's.
    void signalApresLeDepartDuLecteur() {
        QTemporaryDir dossier;
        const QByteArray chemin = QFile::encodeName(dossier.filePath(u"jf"_s));
        QVERIFY(::mkfifo(chemin.constData(), 0600) == 0);
        const int lecteur = ::open(chemin.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(lecteur >= 0);
        int pret[2];
        QVERIFY(::pipe(pret) == 0);
        const pid_t fils = ::fork();
        if (fils == 0) {
            ::close(lecteur);
            ::close(pret[0]);
            for (int s : {SIGTERM, SIGPIPE})
                std::signal(s, SIG_DFL);
            Journal j;
            if (!j.ouvrir(QFile::decodeName(chemin), nullptr)) ::_exit(3);
            j.recu(u"OK\r\n"_s); // gathered, not written yet
            const char c = 1;
            if (::write(pret[1], &c, 1) != 1) ::_exit(4);
            for (;;)
                ::pause();
        }
        ::close(pret[1]);
        char c = 0;
        const bool ouvert = ::read(pret[0], &c, 1) == 1; // the journal is open and holds a line
        ::close(pret[0]);
        ::close(lecteur);
        ::kill(fils, SIGTERM);
        int statut = 0;
        ::waitpid(fils, &statut, 0);
        QVERIFY(ouvert);
        QVERIFY2(WIFSIGNALED(statut) && WTERMSIG(statut) == SIGTERM, qPrintable(QString::number(statut)));
    }
};

QTEST_GUILESS_MAIN(TstJournal)
#include "tst_journal.moc"
