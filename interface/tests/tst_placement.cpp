// Where a window without a place of its own opens, as geometry alone: beside the main window,
// inside the screen, over none of the windows already shown, and the arena's column.
#include "interface/Placement.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using Placement::Marge;

namespace {

const QRect Ecran1600(0, 0, 1600, 1000);
const QSize Principale(728, 537);
const QSize InstantCommander(412, 338);
const QSize ArenePreferee(1000, 600);
const QSize AreneMinimum(568, 342);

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

    // The arena's column: beside the centred main window when a side has its minimum width;
    // otherwise the main window moves over; the arena stands at the top of its column when the
    // Instant Commander would otherwise find no place, and that place is then free.
    void colonneArene_data() {
        QTest::addColumn<QRect>("ecran");
        QTest::addColumn<bool>("principaleDeplacee");
        QTest::addColumn<QSize>("arene");
        QTest::newRow("1600 x 1000: la principale se décale") << Ecran1600 << true << QSize(848, 600);
        QTest::newRow("1920 x 1080: la principale reste au centre")
            << QRect(0, 0, 1920, 1080) << false << QSize(580, 600);
        QTest::newRow("1366 x 768: l'arène laisse la place dessous")
            << QRect(0, 0, 1366, 768) << true << QSize(614, 768 - 3 * Marge - InstantCommander.height());
    }
    void colonneArene() {
        QFETCH(QRect, ecran);
        QFETCH(bool, principaleDeplacee);
        QFETCH(QSize, arene);
        const QRect p = centree(Principale, ecran);
        const Placement::Colonne c =
            Placement::colonneArene(p, AreneMinimum, ArenePreferee, InstantCommander, ecran);
        QCOMPARE(c.principale != p, principaleDeplacee);
        QCOMPARE(c.principale.size(), p.size());
        QCOMPARE(c.principale.top(), p.top());
        QCOMPARE(c.arene.size(), arene);
        QVERIFY(ecran.contains(c.principale));
        QVERIFY(ecran.contains(c.arene));
        const std::optional<QRect> icmd = Placement::libre(InstantCommander, c.principale, {c.arene}, ecran);
        QVERIFY(icmd);
        QVERIFY(ecran.contains(*icmd));
        QVERIFY(separees({c.principale, c.arene, *icmd}));
    }
};

QTEST_GUILESS_MAIN(TstPlacement)
#include "tst_placement.moc"
