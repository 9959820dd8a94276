// The sensor report as the user sees it: the Instant Commander's indicators, created hidden by
// the first report, and what closing that window during a report's pause does.
#include "app/tests/Banc.h"
#include "commander/frm_ICMD.h"
#include "interface/Interface.h"
#include "interface/Sons.h"
#include "session/Capteurs.h"
#include "session/Session.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QTest>

using namespace Interface;
using namespace Qt::StringLiterals;

namespace {

// The four indicators Label5, Label9, Label4, Label3 (bits 128, 64, 32, 16), V green, R red.
QString lampes(frm_ICMD* I) {
    QString s;
    for (QLabel* l : {I->Label5, I->Label9, I->Label4, I->Label3})
        s += fond(l) == Vert ? u'V' : fond(l) == Rouge ? u'R' : u'?';
    return s;
}

} // namespace

class TstCapteursFenetre : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }
    void init() { Sons::Oublier(); }

    void indicateurs_data() {
        QTest::addColumn<QByteArray>("recu");
        QTest::addColumn<QString>("couleurs");
        QTest::addColumn<bool>("choc"); // Label6 green
        QTest::addColumn<int>("bois");  // woodblock sounds
        QTest::newRow("F0") << QByteArray("CAPTEUR = $F0\r\n") << "VVVV" << false << 1;
        QTest::newRow("5F") << QByteArray("CAPTEUR = $5F\r\n") << "RVRV" << true << 0;
    }
    void indicateurs() {
        QFETCH(QByteArray, recu);
        QFETCH(QString, couleurs);
        QFETCH(bool, choc);
        QFETCH(int, bois);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        QVERIFY(!frm_ICMD::Instance(false));
        b.robot.envoyer(recu);
        QTRY_VERIFY(b.F()->Text5->texte().startsWith(u"Capteur"_s));
        QTRY_VERIFY(!b.session().capteurs().enPause());
        // The report created the Instant Commander without showing it, with its sound.
        frm_ICMD* I = frm_ICMD::Instance(false);
        QVERIFY(I);
        QVERIFY(!I->isVisible());
        QCOMPARE(lampes(I), couleurs);
        QTRY_COMPARE(fond(I->Label6), choc ? Vert : Rouge);
        QCOMPARE(Sons::Compte(u"/woodblk.wav"_s), bois);
        QVERIFY(Sons::Compte(u"/Bonk.wav"_s) >= 1);
        QCOMPARE(Sons::Compte(u"/son1.wav"_s), 1);
    }

    // Reports one after the other: the indicators show the last one, whichever bits changed on
    // the way, those it shares with the one before included, and back to the colours at start.
    void indicateursSuiventLesRapports_data() {
        QTest::addColumn<QByteArrayList>("octets");
        QTest::addColumn<QString>("couleurs");
        QTest::addColumn<bool>("choc");
        QTest::newRow("tout change") << QByteArrayList{"5F", "AF"} << "VRVR" << true;
        QTest::newRow("rouges puis verts") << QByteArrayList{"08", "F8"} << "VVVV" << true;
        QTest::newRow("deux fois le même") << QByteArrayList{"18", "18"} << "RRRV" << true;
        QTest::newRow("un bit sur trois rapports") << QByteArrayList{"D8", "58", "D8"} << "VVRV" << true;
        QTest::newRow("pause, puis bit 8") << QByteArrayList{"50", "98"} << "VRRV" << true;
        QTest::newRow("bit 8, puis pause") << QByteArrayList{"F8", "F0"} << "VVVV" << false;
    }
    void indicateursSuiventLesRapports() {
        QFETCH(QByteArrayList, octets);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        for (const QByteArray& o : octets) {
            b.robot.envoyer("CAPTEUR = $" + o + "\r\n");
            const QString reecrit = u"Capteur= $"_s + QString::fromLatin1(o) + u"\r\n"_s;
            QTRY_VERIFY(b.session().Text5.texte().endsWith(reecrit));
            QTRY_VERIFY(!b.session().capteurs().enPause());
        }
        frm_ICMD* I = frm_ICMD::Instance(false);
        QVERIFY(I);
        QTEST(lampes(I), "couleurs");
        QFETCH(bool, choc);
        QCOMPARE(fond(I->Label6), choc ? Vert : Rouge);
    }

    // The Instant Commander is closed during the pause: it goes at once (nothing of its own
    // waits), the report is still rewritten, and the end of the pause does not bring it back.
    void fenetreFermeePendantLaPause() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        QPointer<frm_ICMD> I = b.ICMD();
        I->show();
        b.robot.envoyer("CAPTEUR = $F0\r\n");
        QTRY_VERIFY(b.session().capteurs().enPause());
        I->close();
        QTRY_VERIFY(I.isNull());
        QTRY_COMPARE(b.F()->Text5->texte(), u"Capteur= $F0\r\n"_s);
        QTRY_COMPARE(Sons::Compte(u"/woodblk.wav"_s), 1);
        QVERIFY(!frm_ICMD::Instance(false));
    }
};

QTEST_MAIN(TstCapteursFenetre)
#include "tst_capteurs_fenetre.moc"
