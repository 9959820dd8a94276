// What the robot sends, as the main window shows it: the receive, ASCII-code, hidden and backup zones.
#include "app/Configuration.h"
#include "app/tests/Banc.h"
#include "interface/tests/VueDeZone.h"
#include "link/Liaison.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include <QImage>
#include <QScrollBar>
#include <QSettings>

#include <QTest>

class TstReceptionFenetre : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void texteDejaEnvoyeEcarte() {
        Banc b;
        // The robot announced "RESET" as it started, before the port was opened.
        QVERIFY(b.demarrer());
        // Bytes left over from before the opening would arrive during this wait. The backup zone
        // still holding its initial text shows that no RESET was acted on either.
        Banc::patienter(50);
        QCOMPARE(b.F()->Text5->texte(), QString());
        QCOMPARE(b.F()->Text8->texte(), QStringLiteral("BACKUP WIN\r\n"));
    }

    void aucuneEntree() {
        Banc b;
        QVERIFY(b.demarrer());
        b.F()->Text5->definirTexte(QStringLiteral("abc"));
        // The wait leaves time for a periodic read that finds nothing, which must not touch the
        // text set by hand.
        Banc::patienter(30);
        QCOMPARE(b.F()->Text5->texte(), QStringLiteral("abc"));
        QCOMPARE(b.F()->Text2->texte(), QString()); // nothing arrived: the code zone is not rebuilt
    }

    void zonesEtLimites() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.envoyer("OK\r\n");
        QTRY_COMPARE(f->Text5->texte(), QStringLiteral("OK\r\n"));
        // Each code is written with a blank on both sides, hence two blanks between neighbours: O,
        // K, CR and LF give 79, 75, 13 and 10.
        QCOMPARE(f->Text2->texte(), QStringLiteral(" 79  75  13  10 "));
        QVERIFY(f->Text9->texte().endsWith(QStringLiteral("OK\r\n")));
        // The widget shows the zone's end soon after.
        QTRY_COMPARE(f->Text5->toPlainText(), QStringLiteral("OK\n"));
        // With 5001 characters in the zone, the next arrival replaces the text instead of adding
        // to it: the result is "abc", not 5004 characters, and the code zone restarts with it.
        f->Text5->definirTexte(QString(5001, QLatin1Char('z')));
        b.robot.envoyer("abc");
        QTRY_COMPARE(f->Text5->texte(), QStringLiteral("abc"));
        QCOMPARE(f->Text2->texte(), QStringLiteral(" 97  98  99 "));
    }

    // RESET inside one arrival moves the present text to the backup and starts the receive zone
    // afresh with the whole arrival, including the "xx" that came before the word.
    void avisReset() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text5->definirTexte(QStringLiteral("abc"));
        b.robot.envoyer("xxRESETyy");
        QTRY_COMPARE(f->Text5->texte(), QStringLiteral("xxRESETyy"));
        QCOMPARE(f->Text8->texte(), QStringLiteral("abc"));
        // "abc" is absent here because it was put straight into Text5 and never received.
        QCOMPARE(f->Text9->texte(), QStringLiteral("xxRESETyy"));
    }

    // The word is looked for in each arrival and not in the text built up, so one split in two is
    // simply appended and the backup stays as it was.
    void resetCoupeEnDeuxLectures() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text5->definirTexte(QStringLiteral("abc"));
        b.robot.envoyer("RES");
        // This wait keeps the two halves apart. Sent back to back, they could be read together and
        // be taken for a whole RESET.
        QTRY_COMPARE(f->Text5->texte(), QStringLiteral("abcRES"));
        b.robot.envoyer("ET");
        QTRY_COMPARE(f->Text5->texte(), QStringLiteral("abcRESET"));
        QCOMPARE(f->Text8->texte(), QStringLiteral("BACKUP WIN\r\n"));
    }

    void tousLesOctetsDansLesZones() {
        Banc b;
        QVERIFY(b.demarrer());
        // Byte 0 is left out, which makes 255 bytes. The zone must then hold 255 characters, one
        // for each byte, which a multi-byte decoding would not give.
        QByteArray octets;
        for (int i = 1; i < 256; ++i)
            octets.append(char(i));
        b.robot.envoyer(octets);
        QTRY_COMPARE(b.F()->Text5->texte().size(), 255);
        QVERIFY(b.F()->Text2->texte().startsWith(QStringLiteral(" 1  2  3 ")));
        // Codes above 127 must come out as 254 and 255, not as the negative values that a signed
        // char would give.
        QVERIFY(b.F()->Text2->texte().endsWith(QStringLiteral(" 254  255 ")));
    }

    // A robot that sends short lines and reports between them: the receive zone and its codes
    // show their end after every line, before and after the report was rewritten "Capteur".
    void finMontreeAvantEtApresUnRapport() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        for (int i = 0; i < 40; ++i) {
            const bool rapport = i == 20;
            b.robot.envoyer(rapport ? QByteArray("CAPTEUR== $F8\r\n")
                                    : "SUITE " + QByteArray::number(i) + "\r\n");
            const QString fin =
                rapport ? QStringLiteral("Capteur= $F8\r\n") : QStringLiteral("SUITE %1\r\n").arg(i);
            QTRY_VERIFY(f->Text5->texte().endsWith(fin));
            for (ZoneTexte* z : {f->Text5, f->Text2}) {
                QTRY_VERIFY2(
                    defautDeFin(*z).isEmpty(),
                    qPrintable(z->objectName() + QStringLiteral(", ligne %1 : ").arg(i) + defautDeFin(*z)));
            }
        }
    }

    // The receive zones' scroll bars are marked opaque, so that Qt does not paint what lies
    // beneath them each time they change: the style must then paint every one of their pixels.
    void barresDeDefilementOpaques() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        // 3000 characters and the line end stay under the length at which zonesEtLimites sees the
        // text replaced, so the zone keeps all 3002.
        b.robot.envoyer(QByteArray(3000, 'x') + "\r\n");
        QTRY_COMPARE(f->Text5->texte().size(), 3002);
        for (ZoneTexte* z : {f->Text5, f->Text2}) {
            QScrollBar* barre = z->verticalScrollBar();
            QVERIFY(barre->testAttribute(Qt::WA_OpaquePaintEvent));
            QImage image(barre->size(), QImage::Format_ARGB32);
            // Magenta is the marker: any pixel that still has this colour after the rendering was
            // not painted by the bar.
            const QColor temoin(255, 0, 255);
            image.fill(temoin);
            // The empty flags matter: by default render draws the widget's background first, which
            // would cover the marker and hide a gap left by the style.
            barre->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    QVERIFY2(image.pixelColor(x, y) != temoin, qPrintable(z->objectName()));
        }
    }

    void ligneDEtatPort3() {
        Banc b;
        // The port is written before demarrer so that the start finds it, and sync pushes it to
        // storage, where another QSettings object can read it.
        QSettings s(QStringLiteral("Ormel"), QStringLiteral("Ormel"));
        s.setValue(QStringLiteral("Settings/Port"), QStringLiteral("3"));
        s.sync();
        QVERIFY(b.demarrer());
        QCOMPARE(b.F()->Label2->text(), QStringLiteral("Port Com  3"));
    }

    void portQuiNeSOuvrePas() {
        Banc b;
        // Port 2 has no device behind it, while port 1 keeps its own for the second try.
        b.options.peripheriques[2] = QStringLiteral("/dev/ormel-aucun-port");
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Command4_Click();
        Configuration::Instance()->Option2->setChecked(true);
        Configuration::Instance()->Analyse_Bas_Niveau_Click();
        // The failed opening must still lead to the main window, and the configuration window is
        // reached again from there.
        QVERIFY(f->isVisible());
        QVERIFY(!f->MSComm1->PortOpen());
        QVERIFY2(f->Etat->text().contains(QStringLiteral("/dev/ormel-aucun-port")),
                 qPrintable(f->Etat->text()));
        // The window stays usable: a send says the port is closed, and another try works.
        f->Text1->definirTexte(QStringLiteral("MF1\r"));
        f->Command2_Click();
        QVERIFY(f->Etat->text().contains(QStringLiteral("Port fermé")));
        f->Command4_Click();
        Configuration::Instance()->Option1->setChecked(true);
        Configuration::Instance()->Analyse_Bas_Niveau_Click();
        QVERIFY(f->MSComm1->PortOpen());
    }

    void liaisonPerdueDansLaFenetre() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.raccrocher();
        QTRY_VERIFY(f->Etat->text().contains(QStringLiteral("Liaison perdue")));
        QVERIFY(!f->MSComm1->PortOpen());
        // A pseudo-terminal is not reopened by itself: the message says how to reopen it.
        QVERIFY(f->Etat->toolTip().contains(QStringLiteral("Rouvrez-le")));
        // The robot returns first, then the user's path through the configuration window reopens
        // the port. The bytes sent afterwards show that the link really receives again and does
        // not just report itself open.
        QVERIFY(b.robot.revenir());
        f->Command4_Click();
        Configuration::Instance()->Analyse_Bas_Niveau_Click();
        QVERIFY(f->MSComm1->PortOpen());
        b.robot.envoyer("OK\r\n");
        QTRY_VERIFY(f->Text5->texte().contains(QStringLiteral("OK")));
    }
};

QTEST_MAIN(TstReceptionFenetre)
#include "tst_reception_fenetre.moc"
