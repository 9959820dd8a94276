// Where the program's windows open on a 1600 x 1000 screen: the main window centred (or moved
// over for the arena), the arena, the Instant Commander and the options beside it, inside the
// screen, over none of the others; the help window inside the screen.
#include "Banc.h"
#include "arene/FenetreArene.h"
#include "commander/frm_ICMD.h"
#include "help/Frm_Aide.h"
#include "interface/FenetreUnique.h"
#include "options/Frm_PicOptions.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QString nomsDe(const QList<QWidget*>& fenetres) {
    QStringList n;
    for (QWidget* w : fenetres)
        n << u"%1 %2,%3 %4x%5"_s.arg(w->objectName())
                 .arg(w->frameGeometry().x())
                 .arg(w->frameGeometry().y())
                 .arg(w->frameGeometry().width())
                 .arg(w->frameGeometry().height());
    return n.join(u"; "_s);
}

bool separees(const QList<QWidget*>& fenetres) {
    for (qsizetype i = 0; i < fenetres.size(); ++i)
        for (qsizetype j = i + 1; j < fenetres.size(); ++j)
            if (fenetres[i]->frameGeometry().intersects(fenetres[j]->frameGeometry())) return false;
    return true;
}

} // namespace

class TstPlacementFenetres : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        preparerEssais();
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1600, 1000));
    }

    void placement_data() {
        QTest::addColumn<bool>("simulateur");
        QTest::newRow("robot simulé intégré, avec son arène") << true;
        QTest::newRow("robot sur un port") << false;
    }
    void placement() {
        QFETCH(bool, simulateur);
        Banc b;
        b.options.simulateur = simulateur;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        const QRect ecran = QGuiApplication::primaryScreen()->availableGeometry();
        QList<QWidget*> separes{F};
        if (simulateur) {
            auto* arene = FenetreUnique<FenetreArene>::Instance(false);
            QVERIFY(arene && arene->isVisible());
            // As high as its column needs, the panel at a stop included.
            QCOMPARE(arene->height(), arene->tailleEntiere().height());
            separes << arene;
        } else {
            // With nothing to make room for, the main window stays centred.
            QVERIFY2(qAbs(F->frameGeometry().center().x() - ecran.center().x()) <= 2,
                     qPrintable(nomsDe({F})));
        }
        F->Command15->click();
        separes << frm_ICMD::Instance(false);
        F->Check5->click();
        QTRY_VERIFY(Frm_PicOptions::Instance(false) && Frm_PicOptions::Instance(false)->isVisible());
        separes << Frm_PicOptions::Instance(false);
        Frm_Aide::Ouvrir();
        QList<QWidget*> toutes = separes;
        toutes << Frm_Aide::Instance(false);
        for (QWidget* w : toutes) {
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
            QVERIFY2(ecran.contains(w->frameGeometry()), qPrintable(nomsDe(toutes)));
        }
        QVERIFY2(separees(separes), qPrintable(nomsDe(toutes)));
        if (simulateur) {
            // Closed and brought back (F12) among the windows now shown: a free place still, and
            // the main window stays where it is.
            auto* arene = FenetreUnique<FenetreArene>::Instance(false);
            const QRect principale = F->frameGeometry();
            arene->close();
            QTRY_VERIFY(!FenetreUnique<FenetreArene>::Instance(false));
            b.programme->ouvrirArene();
            arene = FenetreUnique<FenetreArene>::Instance(false);
            QVERIFY(arene && arene->isVisible());
            separes[1] = arene;
            toutes[1] = arene;
            QVERIFY(ecran.contains(arene->frameGeometry()));
            QVERIFY2(separees(separes), qPrintable(nomsDe(toutes)));
            QCOMPARE(F->frameGeometry(), principale);
        }
        // The Instant Commander stands against the main window, beside it or under it.
        const QRect p = F->frameGeometry(), i = frm_ICMD::Instance(false)->frameGeometry();
        const bool aCote = (i.left() == p.right() + 1 + 8 || i.right() + 1 + 8 == p.left()) &&
                           i.top() <= p.bottom() && p.top() <= i.bottom();
        const bool dessous = (i.top() == p.bottom() + 1 + 8 || i.bottom() + 1 + 8 == p.top()) &&
                             i.left() <= p.right() && p.left() <= i.right();
        QVERIFY2(aCote || dessous, qPrintable(nomsDe(toutes)));
    }
};

// The screen is set before the application starts: 1600 x 1000, as under the Xvfb the program was
// looked at with.
int main(int argc, char** argv) {
    QTemporaryDir dossier;
    const QString config = dossier.filePath(u"ecran.json"_s);
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(R"({"screens": [{"name": "Ecran", "x": 0, "y": 0, "width": 1600, "height": 1000}]})") < 0)
        return 1;
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TstPlacementFenetres t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_placement_fenetres.moc"
