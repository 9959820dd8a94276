// One MiB of random bytes from the robot (NUL and 0x80 to 0xFF among them): the zones stay at
// their limits, the window keeps answering, and an "OK" afterwards still acknowledges a line.
#include "Fautes.h"
#include "app/tests/Banc.h"
#include "link/Liaison.h"
#include "link/Reception.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TstFautesFlot : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void unMegaOctetAuHasard() {
        constexpr qint64 Total = 1 << 20;
        constexpr int Morceau = 16 * 1024;
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        Ligne* L = F->MSComm1;

        // Every millisecond: how long since the last look (the window's longest stall), the
        // zones' sizes, and how much came in since (at least the size of any one read).
        QElapsedTimer montre;
        qint64 dernier = 0, plusLongMs = 0, plusGrandeArrivee = 0, lusAvant = L->octetsLus();
        qsizetype plusGrandeZone = 0, plusGrandeCachee = 0;
        int horsLimite = 0;
        QTimer sonde;
        sonde.setInterval(1);
        sonde.setTimerType(Qt::PreciseTimer);
        connect(&sonde, &QTimer::timeout, [&] {
            const qint64 t = montre.nsecsElapsed();
            plusLongMs = qMax(plusLongMs, (t - dernier) / 1000000);
            dernier = t;
            const qint64 lus = L->octetsLus();
            plusGrandeArrivee = qMax(plusGrandeArrivee, lus - lusAvant);
            lusAvant = lus;
            const qsizetype zone = F->Text5->texte().size(), cachee = F->Text9->texte().size();
            plusGrandeZone = qMax(plusGrandeZone, zone);
            plusGrandeCachee = qMax(plusGrandeCachee, cachee);
            if (zone > Reception::Limite_Zone + plusGrandeArrivee ||
                cachee > Reception::Limite_Cachee + plusGrandeArrivee)
                ++horsLimite;
        });

        const qint64 debut = L->octetsLus();
        QRandomGenerator hasard(20240917);
        for (qint64 envoye = 0; envoye < Total; envoye += Morceau) {
            QByteArray o(Morceau, Qt::Uninitialized);
            hasard.fillRange(reinterpret_cast<quint32*>(o.data()), Morceau / 4);
            // A restart notice would move the zone to the backup window: never send one by chance.
            o.replace("RESET", "RESEt");
            b.robot.envoyer(o);
        }
        QElapsedTimer duree;
        duree.start();
        montre.start();
        sonde.start();
        QVERIFY(Fautes::attendre([&] { return L->octetsLus() - debut >= Total; }, 60000));
        sonde.stop();
        const qint64 ms = duree.elapsed();

        QCOMPARE(L->octetsLus() - debut, Total);
        QVERIFY(L->PortOpen());
        QCOMPARE(horsLimite, 0);
        QVERIFY(F->Text5->texte().size() <= Reception::Limite_Zone + plusGrandeArrivee);
        QCOMPARE(F->Text2->texte(), Reception::CodesAscii(F->Text5->texte()));

        // Afterwards the line still works as before.
        F->Text5->definirTexte(QString());
        F->Text1->definirTexte(u"S\r"_s);
        F->Command2_Click();
        QCOMPARE(F->GetAck(), 1);

        rusage u{};
        ::getrusage(RUSAGE_SELF, &u);
        qInfo("1 Mio reçu en %lld ms ; plus longue attente de la fenêtre %lld ms ; zone de réception au plus "
              "%lld caractères, zone cachée au plus %lld, plus grande lecture au plus %lld octets ; "
              "mémoire résidente maximale du processus %ld Kio",
              ms, plusLongMs, qint64(plusGrandeZone), qint64(plusGrandeCachee), plusGrandeArrivee,
              u.ru_maxrss);
    }
};

QTEST_MAIN(TstFautesFlot)
#include "tst_fautes_flot.moc"
