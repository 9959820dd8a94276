// The sensor-report step: "CAPTEUR" reports sent by the simulated robot, shown on the Instant
// Commander's indicators and rewritten in the receive zone, once each.
#include "app/tests/Banc.h"
#include "commander/Capteurs.h"
#include "commander/frm_ICMD.h"
#include "interface/Interface.h"
#include "interface/Sons.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QTest>

#include <functional>

using namespace Interface;
using namespace Qt::StringLiterals;

namespace {

const QString Bonk = u"/Bonk.wav"_s;
const QString Bois = u"/woodblk.wav"_s;

// The four indicators Label5, Label9, Label4, Label3 (bits 128, 64, 32, 16), V green, R red.
QString lampes(frm_ICMD* I) {
    QString s;
    for (QLabel* l : {I->Label5, I->Label9, I->Label4, I->Label3})
        s += fond(l) == Vert ? u'V' : fond(l) == Rouge ? u'R' : u'?';
    return s;
}

// Runs action once, from inside whatever wait is running, as soon as a report is in its pause.
class PendantLaPause {
public:
    explicit PendantLaPause(std::function<void()> action) : Action(std::move(action)) {
        Guet.setInterval(5);
        QObject::connect(&Guet, &QTimer::timeout, [this] {
            if (Capteurs::EnPause() && !Fait) {
                Fait = true;
                Action();
            }
        });
        Guet.start();
    }
    bool Fait = false;

private:
    std::function<void()> Action;
    QTimer Guet;
};

} // namespace

class TstCapteurs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }
    void init() { Sons::Oublier(); }

    void rapport_data() {
        QTest::addColumn<QByteArray>("recu");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("couleurs");
        QTest::addColumn<bool>("choc"); // Label6 green
        QTest::addColumn<int>("bois");  // woodblock sounds
        QTest::newRow("F0") << QByteArray("CAPTEUR = $F0\r\n") << "Capteur= $F0\r\n"
                            << "VVVV" << false << 1;
        QTest::newRow("08") << QByteArray("CAPTEUR = $08\r\n") << "Capteur= $08\r\n"
                            << "RRRR" << true << 0;
        QTest::newRow("lower-case digits a8") << QByteArray("CAPTEUR = $a8\r\n") << "Capteur= $a8\r\n"
                                              << "VRVR" << true << 0;
        QTest::newRow("5F") << QByteArray("CAPTEUR = $5F\r\n") << "Capteur= $5F\r\n"
                            << "RVRV" << true << 0;
        QTest::newRow("not hexadecimal reads 0") << QByteArray("CAPTEUR = $ZZ\r\n") << "Capteur= $ZZ\r\n"
                                                 << "RRRR" << false << 1;
        QTest::newRow("blank before the digits reads 0")
            << QByteArray("CAPTEUR = $ F\r\n") << "Capteur= $ F\r\n"
            << "RRRR" << false << 1;
        QTest::newRow("in the middle of text") << QByteArray("abCAPTEUR = $08\r\n") << "abCapteur= $08\r\n"
                                               << "RRRR" << true << 0;
        QTest::newRow("two in one read, one after the other")
            << QByteArray("CAPTEUR = $08 CAPTEUR = $F0 ") << "Capteur= $08 Capteur= $F0 "
            << "VVVV" << false << 1;
    }
    void rapport() {
        QFETCH(QByteArray, recu);
        QFETCH(QString, zone);
        QFETCH(QString, couleurs);
        QFETCH(bool, choc);
        QFETCH(int, bois);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text5->definirTexte(QString());
        QVERIFY(!frm_ICMD::Instance(false));
        b.robot.envoyer(recu);
        QTRY_COMPARE(F->Text5->texte(), zone);
        QTRY_VERIFY(!Capteurs::EnPause());
        // The report created the Instant Commander without showing it.
        frm_ICMD* I = frm_ICMD::Instance(false);
        QVERIFY(I);
        QVERIFY(!I->isVisible());
        QCOMPARE(lampes(I), couleurs);
        QCOMPARE(fond(I->Label6), choc ? Vert : Rouge);
        QCOMPARE(Sons::Compte(Bois), bois);
        QVERIFY(Sons::Compte(Bonk) >= 1);
        QCOMPARE(Sons::Compte(u"/son1.wav"_s), 1);
        // Handled once: the word is no longer found.
        Sons::Oublier();
        Capteurs::Etape();
        QCOMPARE(Sons::Compte(Bonk), 0);
    }

    void motPasEnCapitales() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text5->definirTexte(QString());
        b.robot.envoyer("Capteur = $08\r\ncapteur = $08\r\n");
        QTRY_COMPARE(F->Text5->texte(), u"Capteur = $08\r\ncapteur = $08\r\n"_s);
        Capteurs::Etape();
        QCOMPARE(F->Text5->texte(), u"Capteur = $08\r\ncapteur = $08\r\n"_s);
        QCOMPARE(Sons::Compte(Bonk), 0);
        QVERIFY(!frm_ICMD::Instance(false));
    }

    void incompletPuisComplet() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text5->definirTexte(QString());
        // The digits are there, nothing after them yet: a bonk on every tick, nothing else.
        b.robot.envoyer("CAPTEUR = $08");
        QTRY_COMPARE(F->Text5->texte(), u"CAPTEUR = $08"_s);
        QTRY_VERIFY(Sons::Compte(Bonk) >= 5);
        QCOMPARE(F->Text5->texte(), u"CAPTEUR = $08"_s);
        QVERIFY(!frm_ICMD::Instance(false));
        b.robot.envoyer("\r\n");
        QTRY_COMPARE(F->Text5->texte(), u"Capteur= $08\r\n"_s);
        QCOMPARE(lampes(frm_ICMD::Instance(false)), u"RRRR"_s);
        QCOMPARE(Sons::Compte(Bois), 0);
    }

    // The robot reports its sensor byte on its own when it changes.
    void octetDuRobot() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text5->definirTexte(QString());
        b.robot.definirCapteur(0xF0);
        QTRY_VERIFY(F->Text5->texte().contains(u"Capteur"_s));
        QTRY_VERIFY(!Capteurs::EnPause());
        QCOMPARE(lampes(frm_ICMD::Instance(false)), u"VVVV"_s);
        QCOMPARE(fond(frm_ICMD::Instance(false)->Label6), Rouge);
        QVERIFY(!F->Text5->texte().contains(u"CAPTEUR"_s));
    }

    // The receive tick goes on during the pause: what the robot sends meanwhile shows at once.
    void receptionPendantLaPause() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text5->definirTexte(QString());
        bool vuPendantLaPause = false;
        QTimer guet;
        guet.setInterval(2);
        QObject::connect(&guet, &QTimer::timeout, [&] {
            if (Capteurs::EnPause() && F->Text5->texte().contains(u"abc"_s)) vuPendantLaPause = true;
        });
        guet.start();
        PendantLaPause envoi([&] { b.robot.envoyer("abc"); });
        b.robot.envoyer("CAPTEUR = $00\r\n");
        QTRY_VERIFY(envoi.Fait);
        QTRY_VERIFY(!Capteurs::EnPause());
        QVERIFY(vuPendantLaPause);
        QCOMPARE(F->Text5->texte(), u"Capteur= $00\r\nabc"_s);
    }

    // A second report arrives while the first waits in its pause, and receive ticks fall inside
    // the pause (the real ones, and more driven by hand here). They read the second report into
    // the zone and leave both reports alone; the first is rewritten once, then the second is
    // handled once on its own.
    void rapportPendantLaPause() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Text5->definirTexte(QString());
        QTimer ticks;
        ticks.setInterval(2);
        int ticksDansLaPause = 0, bonksDansLaPause = 0;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            if (!Capteurs::EnPause()) return;
            const int avant = Sons::Compte(Bonk);
            F->Timer1_Timer();
            ++ticksDansLaPause;
            bonksDansLaPause += Sons::Compte(Bonk) - avant;
        });
        PendantLaPause second([&] {
            b.robot.envoyer("CAPTEUR = $50\r\n");
            ticks.start();
        });
        b.robot.envoyer("CAPTEUR = $F0\r\n");
        QTRY_COMPARE(F->Text5->texte(), u"Capteur= $F0\r\nCapteur= $50\r\n"_s);
        QTRY_VERIFY(!Capteurs::EnPause());
        QVERIFY(second.Fait);
        QCOMPARE(bonksDansLaPause, 0);
        QVERIFY(ticksDansLaPause > 10);
        // Two pauses, one woodblock each; the indicators show the second report.
        QCOMPARE(Sons::Compte(Bois), 2);
        frm_ICMD* I = frm_ICMD::Instance(false);
        QCOMPARE(lampes(I), u"RVRV"_s);
        QCOMPARE(fond(I->Label6), Rouge);
    }

    // A sender empties the zone during the pause: the report has gone, nothing is written back.
    void zoneVideePendantLaPause() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        QPointer<frm_Analyse_Bas_Niveau> F = b.F();
        F->Text5->definirTexte(QString());
        PendantLaPause vider([F] { F->Text5->definirTexte(QString()); });
        b.robot.envoyer("xyCAPTEUR = $00\r\n");
        QTRY_VERIFY(vider.Fait);
        QTRY_VERIFY(!Capteurs::EnPause());
        QTRY_COMPARE(Sons::Compte(Bois), 1);
        QCOMPARE(F->Text5->texte(), QString());
    }

    // The Instant Commander is closed during the pause: it only hides until the pause is over,
    // the report is still rewritten, and the window goes.
    void fenetreFermeePendantLaPause() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        QPointer<frm_ICMD> I = b.ICMD();
        I->show();
        F->Text5->definirTexte(QString());
        PendantLaPause fermer([I] { I->close(); });
        b.robot.envoyer("CAPTEUR = $F0\r\n");
        QTRY_COMPARE(F->Text5->texte(), u"Capteur= $F0\r\n"_s);
        QVERIFY(fermer.Fait);
        QTRY_VERIFY(I.isNull());
        QVERIFY(!Capteurs::EnPause());
        QCOMPARE(Sons::Compte(Bois), 1);
    }
};

QTEST_MAIN(TstCapteurs)
#include "tst_capteurs.moc"
