// The sensors over the last minute: the reports the session recognises, a change kept and no
// more, what is older than a minute gone (its state kept for the start of the chart), the stops
// marked, and the CSV written, or the reason it could not be.
#include "BancSession.h"

#include "session/HistoriqueCapteurs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TstHistoriqueCapteurs : public QObject {
    Q_OBJECT
private slots:
    void changementsEtMinute() {
        HistoriqueCapteurs h;
        qint64 t = 1000;
        h.definirHorloge([&t] { return t; });
        h.noterRapport(0x08);
        QVERIFY(!h.changementRecent()); // a first value changes nothing: a chart of it stands still
        t = 1500;
        h.noterRapport(0x08); // the same byte: nothing kept
        h.noterRapport(0x18);
        t = 2000;
        h.marquer(u"point d'arrêt ligne 4"_s);
        t = 2500;
        h.noterBalises(0x2);
        QCOMPARE(h.etats().size(), 4);
        QCOMPARE(h.csv(), u"temps (ms),bit 0,bit 1,bit 2,bit 3,bit 4,bit 5,bit 6,bit 7,BA1,BA2,BA3,BA4,marque\r\n"
                          u"1000,0,0,0,1,0,0,0,0,,,,,\r\n"
                          u"1500,0,0,0,1,1,0,0,0,,,,,\r\n"
                          u"2000,0,0,0,1,1,0,0,0,,,,,\"point d'arrêt ligne 4\"\r\n"
                          u"2500,0,0,0,1,1,0,0,0,0,1,0,0,\r\n"_s);
        QVERIFY(h.changementRecent());

        // A minute later the first changes are gone; the state they left starts the minute.
        t = 61600;
        h.noterRapport(0x48);
        const QList<HistoriqueCapteurs::Etat> e = h.etats();
        QCOMPARE(e.size(), 4);
        QCOMPARE(e[0].temps, 1600);
        QCOMPARE(e[0].octet, 0x18);
        QCOMPARE(e[0].marque, QString());
        QCOMPARE(e[1].temps, 2000);
        QCOMPARE(e[2].balises, 0x2);
        QCOMPARE(e[3].octet, 0x48);
        t = 200000;
        QVERIFY(!h.changementRecent());
        QCOMPARE(h.etats().size(), 1); // the state now, at the start of the minute
        QCOMPARE(h.etats()[0].octet, 0x48);
    }

    // What the session recognises as a report is what the chart shows.
    void rapportsDeLaSession() {
        BancSession b;
        HistoriqueCapteurs h;
        QObject::connect(&b.session, &Session::rapportCapteur, &h, &HistoriqueCapteurs::noterRapport);
        b.ligne->envoyerDuRobot(b.robot().changerCapteur(0x18));
        QTRY_COMPARE(h.etats().size(), 1);
        b.ligne->envoyerDuRobot(b.robot().changerCapteur(0x58));
        QTRY_COMPARE(h.etats().size(), 2);
        QCOMPARE(h.etats().last().octet, 0x58);
    }

    void exporter() {
        QTemporaryDir d;
        HistoriqueCapteurs h;
        h.noterRapport(0x88);
        const QString chemin = d.filePath(u"capteurs.csv"_s);
        QString erreur;
        QVERIFY(h.exporter(chemin, &erreur));
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), h.csv());
        // A folder in the way: refused with its reason, nothing replaced.
        QVERIFY(QDir(d.path()).mkdir(u"dossier.csv"_s));
        QVERIFY(!h.exporter(d.filePath(u"dossier.csv"_s), &erreur));
        QVERIFY2(erreur.startsWith(u"Impossible d'écrire"_s), qPrintable(erreur));
        // In French, as every reason the program gives.
        QCOMPARE(erreur,
                 u"Impossible d'écrire « %1 » : c'est un dossier."_s.arg(d.filePath(u"dossier.csv"_s)));
    }
};

QTEST_GUILESS_MAIN(TstHistoriqueCapteurs)
#include "tst_historique_capteurs.moc"
