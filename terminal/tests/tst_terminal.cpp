// The terminal window's own controls: capitals, the selection mirror, the side views, going back.
#include "app/Configuration.h"
#include "app/tests/Banc.h"
#include "commander/frm_ICMD.h"
#include "link/Liaison.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include "terminal/MarquesEditeur.h"

#include <QTextBlock>

#include <QTest>

namespace {
// The key code is Qt::Key_unknown for each character, so the widget sees it only through the
// event's text; a key that acts by its code, such as Return, goes through QTest::keyClick instead.
void taper(QWidget* w, const QString& texte) {
    // One key at a time: QTest::keyClicks asserts on characters outside ASCII.
    for (QChar c : texte)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
} // namespace

// Each test starts a Banc of its own, so texts, ticks and selections left by one test do not reach
// the next.
class TstTerminal : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once, before the first test.
    void initTestCase() { preparerEssais(); }

    void capitales_data() {
        QTest::addColumn<QString>("avant");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("tape");
        QTest::addColumn<QString>("apres");
        QTest::addColumn<int>("caretApres");
        QTest::newRow("mf1") << "" << 0 << "mf1"
                             << "MF1" << 3;
        QTest::newRow("a entre X et Y") << "XY" << 1 << "a"
                                        << "XAY" << 2;
        QTest::newRow("chiffres, capitales, blanc") << "" << 0 << "1A 9Z"
                                                    << "1A 9Z" << 5;
        QTest::newRow("accent") << "" << 0 << QStringLiteral("é") << QStringLiteral("É") << 1;
        // Not only letters move: the brace goes down by 0x20 as a letter does, 0x7B to 0x5B.
        QTest::newRow("accolade") << "" << 0 << "{"
                                  << "[" << 1;
        // The same shift gives 0x5F to 0x3F, while Z (0x5A) in the row of capitals stays as typed.
        QTest::newRow("souligne") << "" << 0 << "_"
                                  << "?" << 1;
    }
    void capitales() {
        QFETCH(QString, avant);
        QFETCH(int, caret);
        QFETCH(QString, tape);
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text1->definirTexte(avant, true);
        // The caret is placed once the text is there: with XY and 1, the typed letter lands
        // between the two and the caret ends at 2.
        f->Text1->placerCaret(caret);
        taper(f->Text1, tape);
        QTEST(f->Text1->texte(), "apres");
        QTEST(f->Text1->caret(), "caretApres");
        // The guard has to read 0 when typing is over, also for the rows where the typed character
        // was replaced.
        QCOMPARE(int(f->Garde_Saisie), 0);
    }

    // Without the second argument that capitales() passes, definirTexte() keeps small letters, and
    // a lone CR stays a lone CR.
    void texteDuProgrammeNonConverti() {
        Banc b;
        QVERIFY(b.demarrer());
        b.F()->Text1->definirTexte(QStringLiteral("abc\r"));
        QCOMPARE(b.F()->Text1->texte(), QStringLiteral("abc\r"));
    }

    void miroirDeSelection() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.envoyer("AB\r\n");
        QTRY_COMPARE(f->Text5->texte(), QStringLiteral("AB\r\n"));
        f->Text5->selectionner(1, 1);
        QTest::mouseRelease(f->Text5->viewport(), Qt::LeftButton);
        // Each character received takes four in the code zone, a number between two blanks, so B
        // at index 1 is found at 4 with length 4. The mouse release comes after selectionner()
        // because the mirror is expected to follow it.
        QTRY_COMPARE(f->Text2->longueurSelection(), 4);
        QCOMPARE(f->Text2->debutSelection(), 4);
        QCOMPARE(f->Text2->textCursor().selectedText(), QStringLiteral(" 66 "));
        // The line end: CR and LF each have their entry.
        f->Text5->selectionner(2, 2);
        QTest::mouseRelease(f->Text5->viewport(), Qt::LeftButton);
        QTRY_COMPARE(f->Text2->debutSelection(), 8);
        QCOMPARE(f->Text2->longueurSelection(), 8);
        // A plain click selects nothing and leaves the code zone as it was.
        f->Text5->selectionner(1, 0);
        QTest::mouseRelease(f->Text5->viewport(), Qt::LeftButton);
        // A fixed wait, because the expected values are already there: QTRY_COMPARE would pass at
        // once, before a late change could show.
        Banc::patienter(20);
        QCOMPARE(f->Text2->debutSelection(), 8);
        QCOMPARE(f->Text2->longueurSelection(), 8);
    }

    // The code zone shows one line of codes per line received: the mirror still selects exactly
    // the entries of the selected characters, across its line breaks too.
    void miroirSurPlusieursLignes_data() {
        QTest::addColumn<int>("debut");
        QTest::addColumn<int>("longueur");
        QTest::addColumn<int>("debutCodes");
        QTest::addColumn<int>("longueurCodes");
        QTest::addColumn<QString>("codes");
        // C is the character at index 4, and 4 x 4 = 16: the line break after the code of LF is
        // not counted in the positions of the code zone.
        QTest::newRow("C, début de la deuxième ligne") << 4 << 1 << 16 << 4 << QStringLiteral(" 67 ");
        // Four characters give a length of 16, yet selectedText() returns 17: it adds U+2029, Qt's
        // mark for a break between blocks.
        QTest::newRow("de B à C") << 1 << 4 << 4 << 16 << QStringLiteral(" 66  13  10 \u2029 67 ");
        QTest::newRow("D, fin du texte") << 5 << 1 << 20 << 4 << QStringLiteral(" 68 ");
    }
    void miroirSurPlusieursLignes() {
        QFETCH(int, debut);
        QFETCH(int, longueur);
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.envoyer("AB\r\nCD");
        QTRY_COMPARE(f->Text5->texte(), QStringLiteral("AB\r\nCD"));
        f->Text5->selectionner(debut, longueur);
        QTest::mouseRelease(f->Text5->viewport(), Qt::LeftButton);
        // Nothing is selected in the code zone at first, so a length above 0 tells that the mirror
        // has acted; the exact values are then compared once.
        QTRY_VERIFY(f->Text2->longueurSelection() > 0);
        QTEST(f->Text2->debutSelection(), "debutCodes");
        QTEST(f->Text2->longueurSelection(), "longueurCodes");
        QTEST(f->Text2->textCursor().selectedText(), "codes");
    }

    // Command1 moves the received text to Text8 and empties Text5 and Text2, leaving Text9 alone.
    // Text8 is replaced, not added to, so a second click with nothing received empties it too.
    void effacementDeLaReception() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text5->definirTexte(QStringLiteral("abc"));
        f->Text2->definirTexte(QStringLiteral(" 97  98  99 "));
        f->Text9->definirTexte(QStringLiteral("cache"));
        f->Command1->click();
        QCOMPARE(f->Text8->texte(), QStringLiteral("abc"));
        QCOMPARE(f->Text5->texte(), QString());
        QCOMPARE(f->Text2->texte(), QString());
        QCOMPARE(f->Text9->texte(), QStringLiteral("cache"));
        f->Command1->click();
        QCOMPARE(f->Text8->texte(), QString());
    }

    void vuesAnnexes() {
        Banc b;
        QVERIFY(b.demarrer());
        // Check8 is ticked to show that Command14 unticks Check3 and Check4 but leaves this box as
        // it is.
        frm_Analyse_Bas_Niveau* f = b.F();
        // "close All" with nothing ticked changes nothing.
        f->Check8->setChecked(true);
        f->Command14->click();
        QVERIFY(!f->Text8->isVisible() && !f->Text6->isVisible());
        QVERIFY(f->Check8->isChecked());
        f->Check3->click();
        f->Check4->click();
        QVERIFY(f->Text8->isVisible());
        QVERIFY(f->Text6->isVisible());
        f->Command14->click();
        QVERIFY(!f->Check3->isChecked() && !f->Check4->isChecked());
        QVERIFY(!f->Text8->isVisible());
        QVERIFY(!f->Text6->isVisible());
        QVERIFY(f->Check8->isChecked());
    }

    // Typed in the editor and compiled: the lines to look at again are underlined in the box, the
    // code window as before; F8 takes the caret to them and says why on the status line.
    void marquesDeCompilation() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Command7->click(); // the "Automate" frame and its editor
        QVERIFY(f->Text3->isVisible());
        f->Text3->setFocus();
        taper(f->Text3, QStringLiteral("mr 1"));
        QTest::keyClick(f->Text3, Qt::Key_Return);
        taper(f->Text3, QStringLiteral("xy 2"));
        QTest::keyClick(f->Text3, Qt::Key_Return);
        taper(f->Text3, QStringLiteral("goto fin"));
        QTest::keyClick(f->Text3, Qt::Key_Return);
        QCOMPARE(f->Text3->texte(), QStringLiteral("MR 1\r\nXY 2\r\nGOTO FIN\r\n"));
        f->Command11->click();
        QCOMPARE(f->Text6->texte(), f->programme()->texte());
        QCOMPARE(f->Text6->texte(), QStringLiteral("01 01 XX XX 0E 00 0D 00 "));
        QCOMPARE(f->Etat->text(), QStringLiteral("Compilé : 8 octets, 2 lignes à revoir, la première ligne 2 (F8 : la suivante)."));
        QList<int> soulignees;
        // Only wavy underlines are kept, since extra selections can serve other highlights;
        // blockNumber() starts at 0, hence the + 1 to get line numbers.
        for (const QTextEdit::ExtraSelection& e : f->Text3->extraSelections())
            if (e.format.underlineStyle() == QTextCharFormat::WaveUnderline) soulignees << e.cursor.blockNumber() + 1;
        QCOMPARE(soulignees, (QList<int>{2, 3}));
        // The marks are extra selections, which are drawn over the document, so the text itself
        // must come out unchanged.
        QCOMPARE(f->Text3->texte(), QStringLiteral("MR 1\r\nXY 2\r\nGOTO FIN\r\n"));

        QTextCursor c(f->Text3->document());
        f->Text3->setTextCursor(c);
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f));
        QTest::keyClick(f, Qt::Key_F8);
        QCOMPARE(f->Text3->textCursor().blockNumber(), 1);
        QVERIFY2(f->Etat->text().startsWith(QStringLiteral("ligne 2 : ligne non reconnue")), qPrintable(f->Etat->text()));
        QTest::keyClick(f, Qt::Key_F8);
        QCOMPARE(f->Text3->textCursor().blockNumber(), 2);
        QTest::keyClick(f, Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(f->Text3->textCursor().blockNumber(), 1);

        // The line corrected loses its mark; the next compile finds only what is left.
        QTest::keyClick(f->Text3, Qt::Key_End);
        QTest::keyClick(f->Text3, Qt::Key_Backspace);
        QCOMPARE(f->marques->lignesMarquees(), QList<int>{3});
        f->Command11->click();
        QCOMPARE(f->marques->lignesMarquees(), (QList<int>{2, 3}));
    }

    // Leaving for the configuration window hides the terminal, closes the port and stops Timer1,
    // but the texts are emptied only on the way back in. The same window object is used again,
    // which is why f stays valid and Check3 keeps its tick.
    void retourEtRetour() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text1->definirTexte(QStringLiteral("MF1\r"));
        // Set before the robot sends anything, so that the abc received is added behind it and
        // gives cacheabc at the end.
        f->Text9->definirTexte(QStringLiteral("cache"));
        b.robot.envoyer("abc");
        QTRY_COMPARE(f->Text5->texte(), QStringLiteral("abc"));
        f->Check3->click();
        f->Command4->click();
        Configuration* c = Configuration::Instance();
        QVERIFY(c->isVisible());
        QVERIFY(!f->isVisible());
        QVERIFY(!f->MSComm1->PortOpen());
        QVERIFY(!f->session().Timer1.isActive());
        QCOMPARE(f->Text5->texte(), QStringLiteral("abc")); // zones keep their texts while away
        // Index 6 is the choice that the terminal's label must show as 9600 Bauds on return, so a
        // speed changed while away is taken up.
        c->Combo1->setCurrentIndex(6);
        c->Analyse_Bas_Niveau->click();
        QVERIFY(f->isVisible());
        QVERIFY(f->MSComm1->PortOpen());
        QCOMPARE(f->Label3->text(), QStringLiteral("Vitesse : 9600 Bauds"));
        QCOMPARE(f->Text1->texte(), QString());
        QCOMPARE(f->Text5->texte(), QString());
        QCOMPARE(f->Text2->texte(), QString());
        QCOMPARE(f->Text9->texte(), QStringLiteral("cacheabc")); // the hidden zone is not emptied
        QVERIFY(f->Check3->isChecked());
    }
};

// QTEST_MAIN creates the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp; without it the link fails.
QTEST_MAIN(TstTerminal)
#include "tst_terminal.moc"
