// "Sauve" in a program that is killed at random moments: the store file is always the old one
// or the new one, byte for byte. A full disk leaves the old file and tells the user, in French.
#include "Fautes.h"
#include "automaton/Magasin.h"
#include "texte/Texte.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray lireOctets(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return QByteArrayLiteral("<illisible>");
    return f.readAll();
}

// The random draws start from a fixed seed, so a run is the same on every machine; ORMEL_GRAINE
// gives another one, and the seed is printed so that a failure can be replayed.
quint32 graine(quint32 parDefaut) {
    bool ok = false;
    const quint32 g = qEnvironmentVariable("ORMEL_GRAINE").toUInt(&ok);
    return ok ? g : parDefaut;
}

// Everything in the folder but the store itself: what a save left behind.
QStringList restes(const QTemporaryDir& dossier) {
    QStringList noms = QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    noms.removeAll(u"PROG.AUT"_s);
    return noms;
}

// A helper process that is killed and reaped whatever happens to the test.
struct Programme {
    QProcess p;
    ~Programme() {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }
    // The next line of its output, empty when none came in time.
    QByteArray ligne(int ms = 10000) {
        QDeadlineTimer fin(ms);
        while (!p.canReadLine() && !fin.hasExpired() && p.state() == QProcess::Running)
            p.waitForReadyRead(int(qMax<qint64>(1, fin.remainingTime())));
        return p.readLine().trimmed();
    }
};

} // namespace

class TstFautesSauve : public QObject {
    Q_OBJECT
private slots:
    void tueEnPleineSauvegarde() {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"PROG.AUT"_s);
        const QByteArray octetsA = Magasin::Composer(Fautes::programmesGros('a'));
        const QByteArray octetsB = Magasin::Composer(Fautes::programmesGros('A'));
        QVERIFY(Magasin::Ecrire(chemin, Fautes::programmesGros('a')));

        const quint32 g = graine(4242);
        qInfo("graine %u (ORMEL_GRAINE=%u pour rejouer)", g, g);
        QRandomGenerator hasard(g);
        constexpr int Tours = 30;
        int anciens = 0, nouveaux = 0, entames = 0;
        for (int tour = 0; tour < Tours; ++tour) {
            Programme enfant;
            enfant.p.start(QStringLiteral(ORMEL_SAUVEUR), {u"boucle"_s, chemin});
            QVERIFY2(enfant.p.waitForStarted(), qPrintable(enfant.p.errorString()));
            const QByteArray avant = lireOctets(chemin);
            // A few saves in, then a random moment inside (or between) the next ones.
            const int saves = int(hasard.bounded(1, 4));
            for (int n = 0; n < saves; ++n)
                QVERIFY2(enfant.ligne().startsWith("sauve"), enfant.p.readAllStandardError().constData());
            const QDeadlineTimer moment(std::chrono::microseconds(hasard.bounded(0, 8000)), Qt::PreciseTimer);
            while (!moment.hasExpired()) {
            }
            enfant.p.kill();
            QVERIFY(enfant.p.waitForFinished(5000));
            QCOMPARE(enfant.p.exitStatus(), QProcess::CrashExit);
            const QByteArray vu = lireOctets(chemin);
            QVERIFY2(vu == octetsA || vu == octetsB,
                     qPrintable(u"tour %1 : %2 octets"_s.arg(tour).arg(vu.size())));
            (vu == avant ? anciens : nouveaux) += 1;
            // Where the system has no anonymous temporary files, a save killed half-way leaves
            // its named one behind; clear it for the next round.
            const QStringList laisses = restes(dossier);
            entames += laisses.isEmpty() ? 0 : 1;
            for (const QString& nom : laisses)
                QFile::remove(dossier.filePath(nom));
        }
        qInfo("%d programmes tués pendant leurs sauvegardes : %d fois l'ancien fichier, %d fois le nouveau, "
              "jamais un autre ; %d fois un fichier provisoire laissé (tué en pleine écriture)",
              Tours, anciens, nouveaux, entames);
    }

    void disquePlein() {
        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u"PROG.AUT"_s);
        QVERIFY(Magasin::Ecrire(chemin, Fautes::programmesGros('a')));
        const QByteArray ancien = lireOctets(chemin);

        Programme enfant;
        enfant.p.start(QStringLiteral(ORMEL_SAUVEUR), {u"plein"_s, chemin, u"65536"_s});
        QVERIFY(enfant.p.waitForFinished(30000));
        QCOMPARE(enfant.p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(enfant.p.exitCode(), 0);
        QStringList etat, boites, voyant;
        for (const QByteArray& l : enfant.p.readAllStandardOutput().split('\n')) {
            const QString t = QString::fromUtf8(l);
            if (t.startsWith(u"etat "_s))
                etat << t.mid(5);
            else if (t.startsWith(u"boite "_s))
                boites << t.mid(6);
            else if (t.startsWith(u"voyant "_s))
                voyant << t.mid(7);
        }
        QCOMPARE(lireOctets(chemin), ancien);
        QCOMPARE(restes(dossier), QStringList());
        QCOMPARE(etat.size(), 1);
        QVERIFY2(etat[0].startsWith(u"Impossible d'enregistrer les programmes : "_s), qPrintable(etat[0]));
        // The same words in the box, with the file and what became of the old one.
        QCOMPARE(boites.size(), 1);
        QCOMPARE(etat[0], Texte::premierePhrase(boites[0]));
        QVERIFY2(boites[0].contains(u"Fichier « %1 » : l'ancien est conservé tel quel."_s.arg(chemin)),
                 qPrintable(boites[0]));
        QCOMPARE(voyant, QStringList{u"rouge"_s}); // nothing saved: the light stays red
        qInfo("disque plein : « %s »", qPrintable(etat[0]));
    }
};

QTEST_GUILESS_MAIN(TstFautesSauve)
#include "tst_fautes_sauve.moc"
