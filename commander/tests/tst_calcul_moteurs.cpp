// The speed bars' arithmetic on its own: what the bars give, and how one speed follows the other
// through the direction, with the indicator a cut lights.
#include "commander/CalculMoteurs.h"

#include <QTest>

using namespace CalculMoteurs;

Q_DECLARE_METATYPE(CalculMoteurs::Coupure)

class TstCalculMoteurs : public QObject {
    Q_OBJECT
private slots:
    // A speed bar of 1020 twips of travel, a direction bar of 1200.
    void barres_data() {
        QTest::addColumn<bool>("direction");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("valeur");
        QTest::newRow("barre: en haut, 255") << false << 0.0 << 255;
        QTest::newRow("barre: 1005 sur 1020, 0") << false << 1005.0 << 0;
        QTest::newRow("barre: 300") << false << 300.0 << 179;
        QTest::newRow("barre: au-dessus du haut, bornee") << false << -9.0 << 255;
        QTest::newRow("direction: 600 sur 1200, 129") << true << 600.0 << 129;
        QTest::newRow("direction: a gauche, 0") << true << 0.0 << 0;
        QTest::newRow("direction: 1185, 255") << true << 1185.0 << 255;
    }
    void barres() {
        QFETCH(bool, direction);
        QFETCH(double, position);
        QFETCH(int, valeur);
        QCOMPARE(direction ? valeurDirection(position, 1200) : valeurBarre(position, 1020), valeur);
    }

    // A start at 128 / 128 / 128 (the window's Load), maybe a move of the direction bar, then a
    // move of one speed bar to y, then CalculMot.
    void calculMot_data() {
        QTest::addColumn<double>("x"); // direction bar, twips; negative: left at 128
        QTest::addColumn<int>("barre");
        QTest::addColumn<double>("y"); // speed bar, twips
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("mot1");
        QTest::addColumn<int>("mot2");
        QTest::addColumn<Coupure>("coupure");
        QTest::newRow("128: speed 2 follows speed 1")
            << -1.0 << 0 << 300.0 << 128 << 179 << 179 << Coupure::Aucune;
        QTest::newRow("128: speed 1 follows speed 2")
            << -1.0 << 1 << 300.0 << 128 << 179 << 179 << Coupure::Aucune;
        QTest::newRow("128: both at 0 lights Label17")
            << -1.0 << 0 << 1005.0 << 128 << 0 << 0 << Coupure::Mot2Bas;
        QTest::newRow("64: speed 2 always 0") << 297.0 << 0 << 300.0 << 64 << 179 << 0 << Coupure::Mot2Bas;
        QTest::newRow("64: speed 1 at 0 too") << 297.0 << 0 << 1005.0 << 64 << 0 << 0 << Coupure::Mot2Bas;
        QTest::newRow("64: speed 1 from speed 2")
            << 297.0 << 1 << 600.0 << 64 << 206 << 103 << Coupure::Aucune;
        QTest::newRow("0: speed 1 cut to 255") << 0.0 << 1 << 0.0 << 0 << 255 << 255 << Coupure::Mot1Haut;
        QTest::newRow("255: 100 gives 200") << 1185.0 << 0 << 610.0 << 255 << 100 << 200 << Coupure::Aucune;
        QTest::newRow("255: speed 2 cut to 255")
            << 1185.0 << 0 << 0.0 << 255 << 255 << 255 << Coupure::Mot2Haut;
        QTest::newRow("255: speed 1 cut to 0") << 1185.0 << 1 << 610.0 << 255 << 0 << 100 << Coupure::Mot1Bas;
    }
    void calculMot() {
        QFETCH(double, x);
        QFETCH(int, barre);
        QFETCH(double, y);
        QFETCH(int, direction);
        QFETCH(int, mot1);
        QFETCH(int, mot2);
        QFETCH(Coupure, coupure);
        qint16 Mot1 = 128, Mot2 = 128, Mot2Prec = 128, Direction = 128;
        if (x >= 0) {
            // The direction bar sets both speeds from itself; CalculMot does not run.
            Direction = qint16(valeurDirection(x, 1200));
            Mot1 = qint16(255 - Direction);
            Mot2 = Mot2Prec = Direction;
        }
        QCOMPARE(Direction, direction);
        (barre == 0 ? Mot1 : Mot2) = qint16(valeurBarre(y, 1020));
        const Resultat r = calculer(Mot1, Mot2, Mot2Prec, Direction);
        QCOMPARE(r.Mot1, mot1);
        QCOMPARE(r.Mot2, mot2);
        QCOMPARE(r.coupure, coupure);
    }

    void positions() {
        // Load: cursor at 128/258 of the direction travel, knobs at 127/258 of theirs.
        QVERIFY(qAbs(positionCurseur(128, 1200) - 128.0 * 1200 / 258) < 1e-3);
        QVERIFY(qAbs(positionBouton(128, 1020) - 127.0 * 1020 / 258) < 1e-3);
        // The direction bar places the knobs with the first bar's travel and 259 steps, rounded:
        // 129 / (259/1020) = 508.0, 126 -> 496.2.
        QCOMPARE(positionBoutonDirection(126, 1020), 508.0);
        QCOMPARE(positionBoutonDirection(129, 1020), 496.0);
    }
};

QTEST_APPLESS_MAIN(TstCalculMoteurs)
#include "tst_calcul_moteurs.moc"
