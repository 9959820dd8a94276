// The sensor frames of the Instant Commander: the IF line, the beacon number, "Debug" and
// "Auto Run", against the simulated robot. The labels of the IF line are those of a compiled
// program, as the main window's GetAdr answers for them.
#include "Commandant.h"
#include "compiler/Compilateur.h"

#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

// Each test builds its own window over its own simulated robot, drives the widgets by text, clicks
// or keys, then compares either the field's text or the exact bytes the robot received. Slots
// ending in _data supply the rows that Qt Test feeds to the slot of the same name. The beacon
// field is covered by typed text, by its two buttons and by its effect on the frame number sent.
class TstBranches : public QObject {
    Q_OBJECT
private slots:
    // The expected line carries the frame number, then the label's high address byte after 0E,
    // then its low byte after 0C for gosub or 0D for goto. START at 1A2B with goto therefore gives
    // 0E1A 0D2B.
    void ligneIf_data() {
        QTest::addColumn<int>("cadre");
        QTest::addColumn<bool>("sauter");    // "goto" chosen instead of "gosub" / "Ssub"
        QTest::addColumn<QString>("depart"); // start address of the compile; empty: nothing compiled
        QTest::addColumn<QString>("etiquette");
        QTest::addColumn<QString>("balise");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("frame 0, gosub, START at 0100") << 0 << false << "0100"
                                                       << "START"
                                                       << "1"
                                                       << "IF00 0E01 0C00";
        QTest::newRow("frame 0, goto") << 0 << true << "0100"
                                       << "START"
                                       << "1"
                                       << "IF00 0E01 0D00";
        // With no program the resolver answers XXXX, and its two halves still go out in place of
        // the address bytes.
        QTest::newRow("nothing compiled") << 1 << false << ""
                                          << "START"
                                          << "1"
                                          << "IF01 0EXX 0CXX";
        // Label lookup is case-sensitive: start does not match START, so the line carries XX
        // although a program is compiled.
        QTest::newRow("label in lower case") << 2 << false << "0100"
                                             << "start"
                                             << "1"
                                             << "IF02 0EXX 0CXX";
        QTest::newRow("frame 4, program at 1A2B") << 4 << true << "1A2B"
                                                  << "START"
                                                  << "1"
                                                  << "IF04 0E1A 0D2B";
        QTest::newRow("beacon 1") << 5 << false << "0100"
                                  << "START"
                                  << "1"
                                  << "IF05 0E01 0C00";
        // For control index 5 the beacon shifts the number sent: 4 + 3 = 7, hence IF07.
        QTest::newRow("beacon 3") << 5 << false << "0100"
                                  << "START"
                                  << "3"
                                  << "IF07 0E01 0C00";
        QTest::newRow("beacon 4, goto") << 5 << true << "0100"
                                        << "START"
                                        << "4"
                                        << "IF08 0E01 0D00";
        // A half goes to the even neighbour: 2.5 counts as 2 and gives IF06, while 3.5 in the next
        // row counts as 4 and gives IF08.
        QTest::newRow("beacon 2.5 rounds to even") << 5 << false << "0100"
                                                   << "START"
                                                   << "2.5"
                                                   << "IF06 0E01 0C00";
        QTest::newRow("beacon 3.5 rounds to even") << 5 << false << "0100"
                                                   << "START"
                                                   << "3.5"
                                                   << "IF08 0E01 0C00";
    }
    void ligneIf() {
        QFETCH(int, cadre);
        QFETCH(bool, sauter);
        QFETCH(QString, depart);
        QFETCH(QString, etiquette);
        QFETCH(QString, balise);
        QFETCH(QString, attendu);
        std::optional<ProgrammeCompile> compile;
        if (!depart.isEmpty()) compile = Compilateur().Compiler(u"START:\r\nMR 1\r\n"_s, depart);
        frm_ICMD::Liens liens = Commandant::liensParDefaut();
        // The lambda holds references to compile and depart, so both must be declared before the
        // window that uses it and outlive it.
        liens.GetAdr = [&](const QString& l) { return compile ? compile->GetAdr(l, depart) : u"XXXX"_s; };
        Commandant c(liens);
        if (compile) QCOMPARE(liens.GetAdr(u"START"_s), depart);
        frm_ICMD* I = c.ICMD();
        // At Load every pair stands on its second option and every field holds START.
        QVERIFY(I->Option2[cadre]->isChecked());
        QCOMPARE(I->Text2[cadre]->text(), u"START"_s);
        QCOMPARE(I->Text5->text(), u"1"_s);
        if (sauter) I->Option1[cadre]->setChecked(true);
        // Checking one option must clear its partner, since the pair decides between 0C and 0D.
        QVERIFY(I->Option1[cadre]->isChecked() == sauter && I->Option2[cadre]->isChecked() == !sauter);
        I->Text2[cadre]->setText(etiquette);
        I->Text5->setText(balise);
        // The field corrects out-of-range text as it changes, so this makes sure the row's beacon
        // reached the click unaltered.
        QCOMPARE(I->Text5->text(), balise);
        I->Command10[cadre]->click();
        QVERIFY(c.b.attendreLignes(1));
        // Comparing raw bytes also pins the ending: a lone carriage return, with no line feed.
        QCOMPARE(c.octetsRecus(), (attendu + u'\r').toLatin1());
    }

    void balise_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("7") << "7"
                           << "4";
        QTest::newRow("0") << "0"
                           << "1";
        QTest::newRow("minus sign alone") << "-"
                                          << "1";
        QTest::newRow("letters") << "abc"
                                 << "1";
        QTest::newRow("empty") << ""
                               << "1";
        QTest::newRow("negative") << "-3"
                                  << "1";
        // A fraction within 1 to 4 stays as typed; rounding happens only when the IF line is
        // built.
        QTest::newRow("2.5 kept") << "2.5"
                                  << "2.5";
        QTest::newRow("3.5 kept") << "3.5"
                                  << "3.5";
        // The limit applies to the unrounded value: 4.5 exceeds 4 and is replaced by 4.
        QTest::newRow("4.5") << "4.5"
                             << "4";
        QTest::newRow("leading blanks ignored") << "  3"
                                                << "  3";
        // Only the leading number is judged, here 2, and text whose number is in range is left
        // whole, letters included.
        QTest::newRow("number then letters") << "2x"
                                             << "2x";
    }
    void balise() {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        Commandant c;
        frm_ICMD* I = c.ICMD();
        // The field loads with 1, so starting from 2 keeps a row expecting 1 from passing on an
        // untouched field.
        I->Text5->setText(u"2"_s);
        I->Text5->setText(texte);
        QCOMPARE(I->Text5->text(), attendu);
    }

    void baliseTapee() {
        Commandant c;
        frm_ICMD* I = c.ICMD();
        I->show();
        I->Text5->setFocus();
        // With the loaded 1 selected, the typed 7 replaces it instead of joining it.
        I->Text5->selectAll();
        QTest::keyClicks(I->Text5, u"7"_s);
        QCOMPARE(I->Text5->text(), u"4"_s);
        // Emptying the field puts 1 back at once.
        QTest::keyClick(I->Text5, Qt::Key_Backspace);
        QCOMPARE(I->Text5->text(), u"1"_s);
    }

    void plusMoins_data() {
        QTest::addColumn<QString>("depart");
        QTest::addColumn<bool>("plus");
        QTest::addColumn<QString>("attendu");
        // A result written by the buttons has a leading blank, which the field's check tolerates.
        QTest::newRow("1 +") << "1" << true << " 2";
        QTest::newRow("3 +") << "3" << true << " 4";
        QTest::newRow("4 + stays") << "4" << true << "4";
        QTest::newRow("2.5 +") << "2.5" << true << " 3.5";
        QTest::newRow("3 -") << "3" << false << " 2";
        QTest::newRow("1 - stays") << "1" << false << "1";
        // 1.5 - 1 = 0.5 falls below the minimum, so the field ends at 1, without the blank of an
        // ordinary result.
        QTest::newRow("1.5 -") << "1.5" << false << "1";
    }
    void plusMoins() {
        QFETCH(QString, depart);
        QFETCH(bool, plus);
        QFETCH(QString, attendu);
        Commandant c;
        frm_ICMD* I = c.ICMD();
        I->Text5->setText(depart);
        (plus ? I->Command4 : I->Command5)->click();
        QCOMPARE(I->Text5->text(), attendu);
    }

    void debugEtAutoRun() {
        Commandant c;
        frm_ICMD* I = c.ICMD();
        I->Command25->click();
        // Waiting for the first line before the second click keeps the two commands in a known
        // order for the byte comparison below.
        QVERIFY(c.b.attendreLignes(1));
        I->Command26->click();
        QVERIFY(c.b.attendreLignes(2));
        QCOMPARE(c.octetsRecus(), QByteArrayLiteral("D\rAU\r"));
    }
};

// The tests create real widgets, so they need the application object this macro sets up.
QTEST_MAIN(TstBranches)
#include "tst_branches.moc"
