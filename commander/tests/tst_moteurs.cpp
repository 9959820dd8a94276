// The motor area of the Instant Commander: fixed commands, the speed bars, the direction bar,
// CalculMot and "Vitesse". The window stands on a session with the simulated robot in the same
// process: nothing else of the program is started.
//
// The bars are driven two ways: the arithmetic table emits the bars' ImageSouris signals with
// exact twips (positions off the pixel grid, such as 610); mouseSurLesBarres goes through
// QTest::mousePress / mouseMove / mouseRelease on the real widgets, on the 15-twip pixel grid.
#include "Commandant.h"
#include "interface/Interface.h"
#include "interface/Sons.h"

#include <QPointer>
#include <QTest>

#include <chrono>

using namespace Interface;
using namespace Qt::StringLiterals;

namespace {

// A press, a move and a release at the same place, in twips relative to the bar.
void glisserBarre(frm_ICMD* I, int i, double y) {
    emit I->Image3[i]->appui(0, y);
    emit I->Image3[i]->deplacement(0, y);
    emit I->Image3[i]->relache(0, y);
}
void glisserDirection(frm_ICMD* I, double x) {
    emit I->Image6->appui(x, 0);
    emit I->Image6->deplacement(x, 0);
    emit I->Image6->relache(x, 0);
}

QList<QByteArray> lignes(const QStringList& l) {
    QList<QByteArray> r;
    for (const QString& s : l)
        r << s.toLatin1();
    return r;
}

QString allume(frm_ICMD* I) {
    QStringList l;
    for (QLabel* x : {I->Label14, I->Label15, I->Label16, I->Label17})
        if (fond(x) == Rouge) l << x->objectName();
    return l.join(u',');
}

// Twips of the knob tops and of the cursor's left edge for given values, as CalculMot places them.
double hautBouton(int vitesse) {
    return 1200 + double(float(255 - vitesse) / (258.0f / 1020.0f));
}
double gaucheCurseur(int direction) {
    return 840 + double(float(direction) / (258.0f / 1200.0f));
}

// The time between two lines the robot received, in milliseconds.
qint64 ecart(const BancSession& b, qsizetype i) {
    const QList<BoutRobot::LigneRecue>& l = b.ligne->lignesDatees();
    return std::chrono::duration_cast<std::chrono::milliseconds>(l[i].quand - l[i - 1].quand).count();
}

} // namespace

class TstMoteurs : public QObject {
    Q_OBJECT
private slots:
    void init() { Sons::Oublier(); }

    void chargement() {
        Commandant c;
        frm_ICMD* I = c.I;
        QVERIFY(!I->isVisible());
        QCOMPARE(Sons::Compte(QStringLiteral("/son1.wav")), 1);
        QCOMPARE(I->Mot1, 128);
        QCOMPARE(I->Mot2, 128);
        QCOMPARE(I->Direction, 128);
        QCOMPARE(I->Mot1Prec, 128);
        QCOMPARE(I->Mot2Prec, 128);
        QCOMPARE(I->Label12[0]->text(), QStringLiteral("128"));
        QCOMPARE(I->Label12[1]->text(), QStringLiteral("128"));
        QVERIFY(!I->Dragging);
        // Cursor at 128/258 of the direction travel, knobs at 127/258 of theirs.
        QVERIFY(qAbs(I->Positions.Curseur - (840 + 128.0 * 1200 / 258)) < 1e-3);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(qAbs(I->Positions.Bouton[i] - (1200 + 127.0 * 1020 / 258)) < 1e-3);
            QCOMPARE(I->Image2[i]->y(), 113); // 1702.09 twips
            QVERIFY(!I->Image3[i]->pixmap().isNull());
        }
        QCOMPARE(I->Image5->x(), 96); // 1435.35 twips
        QVERIFY(I->Timer2->isActive());
        QCOMPARE(allume(I), QString());
        QTRY_VERIFY(!I->Timer2->isActive());
    }

    void calculMot_data() {
        QTest::addColumn<double>("x"); // direction bar, twips; negative: left at 128
        QTest::addColumn<int>("barre");
        QTest::addColumn<double>("y"); // speed bar, twips
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("mot1");
        QTest::addColumn<int>("mot2");
        QTest::addColumn<QString>("indicateur");
        QTest::newRow("128: speed 2 follows speed 1") << -1.0 << 0 << 300.0 << 128 << 179 << 179 << "";
        QTest::newRow("128: speed 1 follows speed 2") << -1.0 << 1 << 300.0 << 128 << 179 << 179 << "";
        QTest::newRow("128: both at 0 lights Label17") << -1.0 << 0 << 1005.0 << 128 << 0 << 0 << "Label17";
        QTest::newRow("64: speed 2 always 0") << 297.0 << 0 << 300.0 << 64 << 179 << 0 << "Label17";
        QTest::newRow("64: speed 1 at 0 too") << 297.0 << 0 << 1005.0 << 64 << 0 << 0 << "Label17";
        QTest::newRow("64: speed 1 from speed 2") << 297.0 << 1 << 600.0 << 64 << 206 << 103 << "";
        QTest::newRow("0: speed 1 cut to 255") << 0.0 << 1 << 0.0 << 0 << 255 << 255 << "Label15";
        QTest::newRow("255: 100 gives 200") << 1185.0 << 0 << 610.0 << 255 << 100 << 200 << "";
        QTest::newRow("255: speed 2 cut to 255") << 1185.0 << 0 << 0.0 << 255 << 255 << 255 << "Label14";
        QTest::newRow("255: speed 1 cut to 0") << 1185.0 << 1 << 610.0 << 255 << 0 << 100 << "Label16";
    }
    void calculMot() {
        QFETCH(double, x);
        QFETCH(int, barre);
        QFETCH(double, y);
        QFETCH(int, direction);
        QFETCH(int, mot1);
        QFETCH(int, mot2);
        QFETCH(QString, indicateur);
        Commandant c;
        frm_ICMD* I = c.I;
        if (x >= 0) glisserDirection(I, x);
        QCOMPARE(I->Direction, direction);
        Sons::Oublier();
        glisserBarre(I, barre, y);
        QCOMPARE(I->Mot1, mot1);
        QCOMPARE(I->Mot2, mot2);
        QCOMPARE(I->Mot1Prec, mot1);
        QCOMPARE(I->Mot2Prec, mot2);
        QCOMPARE(I->Label12[0]->text(), QString::number(mot1));
        QCOMPARE(I->Label12[1]->text(), QString::number(mot2));
        QCOMPARE(allume(I), indicateur);
        QCOMPARE(Sons::Compte(QStringLiteral("/blaster1.wav")), indicateur.isEmpty() ? 0 : 1);
        // CalculMot places the knobs and the cursor from the values, not from the mouse.
        QVERIFY(qAbs(I->Positions.Bouton[0] - hautBouton(mot1)) < 1e-3);
        QVERIFY(qAbs(I->Positions.Bouton[1] - hautBouton(mot2)) < 1e-3);
        QVERIFY(qAbs(I->Positions.Curseur - gaucheCurseur(direction)) < 1e-3);
        // Every calculation starts the flash timer; its tick puts the indicators back.
        QVERIFY(I->Timer2->isActive());
        QTRY_VERIFY(!I->Timer2->isActive());
        const QColor face = QWidget().palette().color(QPalette::Button);
        for (QLabel* l : {I->Label14, I->Label15, I->Label16, I->Label17})
            QCOMPARE(fond(l), face);
        QVERIFY(!I->Dragging);
    }

    void mouseSurLesBarres() {
        Commandant c;
        frm_ICMD* I = c.I;
        I->show();
        QVERIFY(QTest::qWaitForWindowExposed(I));

        // Direction at X = 600 of a 1200-twip travel: d = 129. CalculMot is not run.
        QTest::mousePress(I->Image6, Qt::LeftButton, {}, QPoint(40, 4));
        QVERIFY(I->Dragging);
        QTest::mouseMove(I->Image6, QPoint(40, 4));
        QTest::mouseRelease(I->Image6, Qt::LeftButton, {}, QPoint(40, 4));
        QVERIFY(!I->Dragging);
        QCOMPARE(I->Direction, 129);
        QCOMPARE(I->Label12[0]->text(), QStringLiteral("126"));
        QCOMPARE(I->Label12[1]->text(), QStringLiteral("129"));
        QCOMPARE(I->Positions.Curseur, 840.0 + 600);
        QCOMPARE(I->Image5->x(), 96);
        // Knobs from bar 1's travel with 259 steps, rounded: 129 / (259/1020) = 508.0, 126 -> 496.2.
        QCOMPARE(I->Positions.Bouton[0], 1200.0 + 508);
        QCOMPARE(I->Positions.Bouton[1], 1200.0 + 496);

        // Speed bar 1 at the top gives 255; at 1005 twips, the last pixel above the travel, 0.
        QTest::mousePress(I->Image3[0], Qt::LeftButton, {}, QPoint(5, 0));
        QTest::mouseMove(I->Image3[0], QPoint(5, 0));
        QCOMPARE(I->Mot1, 255);
        QCOMPARE(I->Label12[0]->text(), QStringLiteral("255"));
        QTest::mouseMove(I->Image3[0], QPoint(5, 67));
        QTest::mouseRelease(I->Image3[0], Qt::LeftButton, {}, QPoint(5, 67));
        QCOMPARE(I->Mot1, 0);
        QCOMPARE(I->Label12[0]->text(), QStringLiteral("0"));
    }

    void deplacementsRefuses() {
        Commandant c;
        frm_ICMD* I = c.I;
        // A move with no press before it changes nothing.
        emit I->Image3[0]->deplacement(0, 300);
        emit I->Image6->deplacement(300, 0);
        QCOMPARE(I->Mot1, 128);
        QCOMPARE(I->Direction, 128);
        // A press outside the accepted range moves the knob there; the move is refused.
        for (double y : {-10.0, 1020.0}) {
            emit I->Image3[1]->appui(0, y);
            QCOMPARE(I->Positions.Bouton[1], 1200 + y);
            emit I->Image3[1]->deplacement(0, y);
            emit I->Image3[1]->relache(0, y);
            QCOMPARE(I->Mot2, 128);
            QCOMPARE(I->Positions.Bouton[1], 1200 + y);
        }
        // Just inside: -9 above the top still reads (and is limited to 255).
        glisserBarre(I, 1, -9);
        QCOMPARE(I->Mot2, 255);
        for (double x : {-10.0, 1200.0}) {
            glisserDirection(I, x);
            QCOMPARE(I->Direction, 128);
            QCOMPARE(I->Positions.Curseur, 840 + x);
        }
    }

    void vitesse_data() {
        QTest::addColumn<QString>("libelle1");
        QTest::addColumn<QString>("libelle2");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("5 and 255") << "5"
                                   << "255" << QStringList{u"V1 05"_s, u"V2 FF"_s};
        QTest::newRow("0") << "0"
                           << "0" << QStringList{u"V1 00"_s, u"V2 00"_s};
        QTest::newRow("from the captions, not Mot2") << "128"
                                                     << "16" << QStringList{u"V1 80"_s, u"V2 10"_s};
    }
    void vitesse() {
        QFETCH(QString, libelle1);
        QFETCH(QString, libelle2);
        QFETCH(QStringList, attendu);
        Commandant c;
        frm_ICMD* I = c.I;
        c.b.ligne->bout().effacerHistorique();
        I->Label12[0]->setText(libelle1);
        I->Label12[1]->setText(libelle2);
        I->Command27->click();
        QVERIFY(c.b.attendreLignes(2));
        QCOMPARE(c.lignesRecues(), lignes(attendu));
        QCOMPARE(c.octetsRecus(), (attendu.join(u'\r') + u'\r').toLatin1());
        // The second line waits 50 ms in the send zone: never less.
        QVERIFY2(ecart(c.b, 1) >= 50, qPrintable(QString::number(ecart(c.b, 1))));
    }

    void commandesFixes_data() {
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("attendu");
        const char* moteurs[] = {"Command1",  "Command2",  "Command3",  "Command11",
                                 "Command12", "Command13", "Command14", "Command15"};
        const char* textes[] = {"MF0", "MF1", "MF2", "MB0", "MB1", "MB2", "MR1", "MR2"};
        for (int n = 0; n < 8; ++n)
            QTest::newRow(textes[n]) << moteurs[n] << "" << textes[n];
        QTest::newRow("Tir") << "Command9"
                             << ""
                             << "F";
        QTest::newRow("Run, empty field") << "Command7"
                                          << ""
                                          << "R ";
        QTest::newRow("Run, 1A unchanged") << "Command7"
                                           << "1A"
                                           << "R 1A";
        QTest::newRow("Run, as typed") << "Command7"
                                       << " x 5 "
                                       << "R  x 5 ";
    }
    void commandesFixes() {
        QFETCH(QString, bouton);
        QFETCH(QString, champ);
        QFETCH(QString, attendu);
        Commandant c;
        frm_ICMD* I = c.I;
        c.b.ligne->bout().effacerHistorique();
        I->Text1->setText(champ);
        auto* bt = I->findChild<QPushButton*>(bouton);
        QVERIFY(bt);
        bt->click();
        QVERIFY(c.b.attendreLignes(1));
        QCOMPARE(c.octetsRecus(), (attendu + u'\r').toLatin1());
        QCOMPARE(I->Mot1, 128); // nothing else changes
    }

    // Ten stop lines 100 ms apart; closing the window meanwhile hides it, the robot still
    // gets all ten, and the window goes afterwards.
    void stopMemeFermee() {
        Commandant c;
        QPointer<frm_ICMD> I = c.I;
        I->show();
        c.b.ligne->bout().effacerHistorique();
        QTimer::singleShot(350, I.data(), [I] { I->close(); });
        I->Command8->click();
        QVERIFY(c.b.attendreLignes(10));
        QCOMPARE(c.lignesRecues(), QList<QByteArray>(10, QByteArrayLiteral("S")));
        // 100 ms after each line, never less.
        for (qsizetype i = 1; i < 10; ++i)
            QVERIFY2(ecart(c.b, i) >= 100, qPrintable(QString::number(ecart(c.b, i))));
        QTRY_VERIFY(I.isNull());
    }
};

QTEST_MAIN(TstMoteurs)
#include "tst_moteurs.moc"
