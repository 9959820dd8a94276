// The program at its source with the built-in robot, the whole program: F9 on a line of the
// editor, the robot loaded and started from the main window stops before that line, the editor
// and the arena show it; a breakpoint set in the arena's margin is the editor's too.
#include "BancProgramme.h"

#include "arene/FenetreArene.h"
#include "arene/ModeleListing.h"
#include "compiler/chargeur/SuiviSource.h"
#include "interface/FenetreUnique.h"
#include "sim/LigneSimulee.h"
#include "terminal/MarquesEditeur.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QTest>
#include <QTextBlock>

using namespace Qt::Literals::StringLiterals;

namespace {

QList<int> lignesDeFond(const ZoneTexte* z, const QColor& fond) {
    QList<int> l;
    for (const QTextEdit::ExtraSelection& e : z->extraSelections())
        if (e.format.background().color() == fond &&
            e.format.underlineStyle() == QTextCharFormat::NoUnderline)
            l << e.cursor.block().blockNumber() + 1;
    return l;
}

int ligneDeFond(const ZoneTexte* z, const QColor& fond) {
    const QList<int> l = lignesDeFond(z, fond);
    return l.isEmpty() ? 0 : l.first();
}

} // namespace

class TstSourceSimulateur : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void pointArretDeLEditeur() {
        BancProgramme b;
        b.options.simulateur = true;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        FenetreArene* A = FenetreUnique<FenetreArene>::Instance(false);
        QVERIFY(A);
        F->Command7->click();
        F->Text3->definirTexte(u"DEBUT:\r\nMR 1\r\nMF 0\r\nGOTO DEBUT\r\n"_s, true);
        F->Command11->click();
        F->Check8->setChecked(true); // the fast load
        F->Command3->click();
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F));
        F->Text3->setTextCursor(QTextCursor(F->Text3->document()->findBlockByNumber(2)));
        QTest::keyClick(F, Qt::Key_F9);
        QCOMPARE(F->suivi->pointsArret(), QList<int>{3});
        QCOMPARE(b.programme->simulateur()->robot().executeur().pointsArret(), QList<int>{0x102});

        F->Command13->click(); // RUN_IN
        QTRY_COMPARE(ligneDeFond(F->Text3, MarquesEditeur::Fond_Execution_Tenue), 3);
        QTRY_COMPARE(A->ligneSource->text(), u"Point d'arrêt, ligne 3 : MF 0"_s);
        QCOMPARE(b.programme->simulateur()->robot().compteurProgramme(), 0x102);
        QVERIFY(A->instantane().suspendu);

        // The arena's margin: a breakpoint on GOTO DEBUT, the editor shows it.
        const auto* m = static_cast<const ModeleListing*>(A->listing->model());
        int rang = -1;
        for (int r = 0; r < m->lignes().size(); ++r)
            if (m->lignes()[r].adresse == 0x104) rang = r;
        const QRect r = A->listing->visualRect(m->index(rang));
        QTest::mouseClick(A->listing->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 4, r.center().y()));
        QCOMPARE(F->suivi->pointsArret(), (QList<int>{3, 4}));
        QCOMPARE(lignesDeFond(F->Text3, MarquesEditeur::Fond_Point_Arret), (QList<int>{3, 4}));
        A->marche->click();
        QTRY_COMPARE(ligneDeFond(F->Text3, MarquesEditeur::Fond_Execution_Tenue), 4);
    }
};

QTEST_MAIN(TstSourceSimulateur)
#include "tst_source_simulateur.moc"
