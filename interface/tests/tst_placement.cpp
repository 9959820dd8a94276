// Where a window without a place of its own opens, as geometry alone: beside the main window,
// inside the screen, over none of the windows already shown, over the least used where it must.
#include "interface/Placement.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Placement::Marge;

namespace {

const QRect Ecran1600(0, 0, 1600, 1000);
const QSize Principale(728, 537);
const QSize InstantCommander(412, 338);
// The arena as it asks to open (its whole column, the panel at a stop shown) and its smallest.
const QSize ArenePreferee(1000, 643);
const QSize AreneMinimum(619, 350);

QRect centree(QSize t, const QRect& ecran) {
    QRect r(QPoint(), t);
    r.moveCenter(ecran.center());
    return r;
}

bool separees(const QList<QRect>& l) {
    for (qsizetype i = 0; i < l.size(); ++i)
        for (qsizetype j = i + 1; j < l.size(); ++j)
            if (l[i].intersects(l[j])) return false;
    return true;
}

} // namespace

Q_DECLARE_METATYPE(QList<QRect>)

class TstPlacement : public QObject {
    Q_OBJECT
private slots:
    void libre_data() {
        QTest::addColumn<QRect>("ecran");
        QTest::addColumn<QRect>("principale");
        QTest::addColumn<QList<QRect>>("occupees");
        QTest::addColumn<QSize>("taille");
        QTest::addColumn<QRect>("attendue"); // null: no free place
        const QRect p = centree(Principale, Ecran1600);
        QTest::newRow("à droite, au niveau de la principale")
            << Ecran1600 << p << QList<QRect>{} << InstantCommander
            << QRect(QPoint(p.right() + 1 + Marge, p.top()), InstantCommander);
        const QRect aDroite(p.right() + 1 + Marge, p.top(), 420, 500);
        QTest::newRow("à gauche quand la droite est prise")
            << Ecran1600 << p << QList<QRect>{aDroite} << InstantCommander
            << QRect(QPoint(p.left() - Marge - InstantCommander.width(), p.top()), InstantCommander);
        QTest::newRow("sous une autre fenêtre quand les deux côtés sont pris")
            << Ecran1600 << QRect(QPoint(8, 231), Principale) << QList<QRect>{QRect(744, 8, 848, 600)}
            << InstantCommander << QRect(QPoint(744, 616), InstantCommander);
        QTest::newRow("aucune place")
            << QRect(0, 0, 800, 600) << centree(QSize(700, 500), QRect(0, 0, 800, 600)) << QList<QRect>{}
            << InstantCommander << QRect();
    }
    void libre() {
        QFETCH(QRect, ecran);
        QFETCH(QRect, principale);
        QFETCH(QList<QRect>, occupees);
        QFETCH(QSize, taille);
        QFETCH(QRect, attendue);
        const std::optional<QRect> r = Placement::libre(taille, principale, occupees, ecran);
        QCOMPARE(r.value_or(QRect()), attendue);
        // With no free place, the window still opens inside the screen, beside the main window.
        const QRect auMieux = Placement::auMieux(taille, principale, occupees, ecran);
        QVERIFY(ecran.contains(auMieux));
        QCOMPARE(auMieux.size(), taille);
        if (r) QCOMPARE(auMieux, *r);
    }

    // Every window the program opens, in the order a user opens them, on screens from a large one
    // at 100 % down to a laptop's at 150 % (logical pixels), with and without a window manager's
    // frame: each opens inside the screen (a window larger than the screen at its top-left, where
    // its title bar shows), the first ones apart from each other where the screen has the room, and
    // the arena as high as its column needs, or as the screen.
    void ouvertureDesFenetres_data() {
        QTest::addColumn<QRect>("ecran");
        QTest::addColumn<QSize>("cadre"); // what a window manager's frame adds to each window
        QTest::addColumn<int>("apart");   // how many of the windows, in their order, stand apart
        const QSize sans(0, 0), openbox(2, 24);
        struct Ecran {
            const char* nom;
            QRect zone;
            int separees;
        };
        const Ecran ecrans[] = {
            {"1600 x 1000 à 100 %", QRect(0, 0, 1600, 1000), 5},
            {"1920 x 1080 à 100 %", QRect(0, 0, 1920, 1080), 5},
            {"1366 x 768 à 100 %", QRect(0, 0, 1366, 768), 2},
            {"1280 x 720 à 100 %", QRect(0, 0, 1280, 720), 1},
            {"1600 x 1000 à 150 %", QRect(0, 0, 1067, 667), 1},
            {"1920 x 1080 à 150 %, barre des tâches", QRect(0, 0, 1280, 693), 1},
            {"1366 x 768 à 150 %", QRect(0, 0, 911, 512), 1},
        };
        for (const Ecran& e : ecrans) {
            QTest::addRow("%s", e.nom) << e.zone << sans << e.separees;
            QTest::addRow("%s, cadres", e.nom) << e.zone << openbox << e.separees;
        }
    }
    void ouvertureDesFenetres() {
        QFETCH(QRect, ecran);
        QFETCH(QSize, cadre);
        QFETCH(int, apart);
        const QSize instantCommander = InstantCommander + cadre;
        const QSize prefere = ArenePreferee + cadre;
        const Placement::Depart d = Placement::depart(Placement::auCentre(Principale + cadre, ecran),
                                                      AreneMinimum + cadre, prefere, instantCommander, ecran);
        QList<QRect> ouvertes{d.principale, d.arene};
        QList<Placement::Montree> montrees{{Placement::Fenetre::Arene, d.arene}};
        const std::pair<Placement::Fenetre, QSize> suivantes[] = {
            {Placement::Fenetre::InstantCommander, instantCommander},
            {Placement::Fenetre::Options, QSize(312, 213) + cadre},
            {Placement::Fenetre::Chronogramme, QSize(560, 150) + cadre},
            {Placement::Fenetre::Aide, QSize(614, 440) + cadre},
        };
        for (const auto& [fenetre, taille] : suivantes) {
            const QRect r = Placement::auMieux(taille, d.principale, Placement::parUsage(montrees), ecran);
            QCOMPARE(r.size(), taille);
            ouvertes << r;
            montrees << Placement::Montree{fenetre, r};
        }
        QStringList vues;
        for (const QRect& r : ouvertes)
            vues << u"%1,%2 %3x%4"_s.arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        const QByteArray dit = vues.join(u"; "_s).toUtf8();
        for (const QRect& r : ouvertes) {
            auto dedans = [](int debut, int longueur, int ecranDebut, int ecranLongueur) {
                return longueur > ecranLongueur
                           ? debut == ecranDebut
                           : debut >= ecranDebut && debut + longueur <= ecranDebut + ecranLongueur;
            };
            QVERIFY2(dedans(r.left(), r.width(), ecran.left(), ecran.width()), dit.constData());
            QVERIFY2(dedans(r.top(), r.height(), ecran.top(), ecran.height()), dit.constData());
        }
        QVERIFY2(separees(ouvertes.mid(0, apart)), dit.constData());
        if (apart < ouvertes.size()) QVERIFY2(!separees(ouvertes.mid(0, apart + 1)), dit.constData());
        QCOMPARE(d.principale.size(), Principale + cadre);
        QVERIFY2(d.arene.width() >= AreneMinimum.width() + cadre.width(), dit.constData());
        QCOMPARE(d.arene.height(), std::min(prefere.height(), ecran.height() - 2 * Marge));
    }

    // With no free place, a window covers the least used of the windows shown: the help goes over
    // the options before it goes over the arena, whichever was opened first.
    void auMieuxEpargneLesPlusUtilisees_data() {
        QTest::addColumn<bool>("areneDabord");
        QTest::newRow("arène ouverte d'abord") << true;
        QTest::newRow("options ouvertes d'abord") << false;
    }
    void auMieuxEpargneLesPlusUtilisees() {
        QFETCH(bool, areneDabord);
        const QRect principale(8, 8, 728, 537);
        const QRect arene(744, 8, 848, 643), options(8, 553, 312, 213);
        QList<Placement::Montree> montrees{{Placement::Fenetre::Arene, arene},
                                           {Placement::Fenetre::Options, options}};
        if (!areneDabord) std::swap(montrees[0], montrees[1]);
        const QList<QRect> occupees = Placement::parUsage(montrees);
        QVERIFY(!Placement::libre(QSize(600, 400), principale, occupees, Ecran1600));
        const QRect aide = Placement::auMieux(QSize(600, 400), principale, occupees, Ecran1600);
        QVERIFY(Ecran1600.contains(aide));
        QVERIFY(!aide.intersects(principale));
        QVERIFY(!aide.intersects(arene));
    }
};

QTEST_GUILESS_MAIN(TstPlacement)
#include "tst_placement.moc"
