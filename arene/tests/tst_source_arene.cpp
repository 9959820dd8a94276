// The arena with the program at its source, against the built-in robot: the listing numbers the
// statements and tints the one under way, a click in its margin asks for a breakpoint, the robot
// stops before it with the line said and the panel of what it holds, "Pas" carries a statement out,
// code the program does not describe is said as such; the sensors over time and their CSV.
#include "arene/FenetreArene.h"
#include "arene/ModeleListing.h"
#include "compiler/Compilateur.h"
#include "sim/LigneSimulee.h"

#include <QApplication>
#include <QFile>
#include <QLayout>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

ProgrammeCompile compiler(const QStringList& lignes) {
    return Compilateur().Compiler(lignes.join(u"\r\n"_s) + u"\r\n"_s, u"0100"_s);
}

const QStringList Programme{u"DEBUT:"_s, u"MR 1"_s, u"V1 300"_s, u"GOSUB SP"_s, u"GOTO DEBUT"_s,
                            u"SP:"_s,    u"MF 0"_s, u"RETURN"_s};

// The owner's part: the breakpoints, lines of the program, handed to the robot as addresses.
struct Banc {
    Banc() : p(compiler(Programme)), f(robot, [this] { return p; }) {
        robot.robot().ecrireEeprom(p.depart, p.octets);
        f.definirLiensSource({[this] { return points; },
                              [this](int ligne) {
                                  points.contains(ligne) ? void(points.removeAll(ligne)) : points.append(ligne);
                                  appliquer();
                              },
                              [this](int adresse, bool tenu, bool decrit) {
                                  execution = {adresse, tenu, decrit};
                              }});
        f.show();
    }
    void appliquer() {
        QList<int> a;
        for (int l : std::as_const(points))
            a << p.adresseDeLigne(l);
        robot.definirSource(Executeur::instructionsDe(p), a);
        f.programmeChange();
    }
    int rangDe(int adresse) const {
        const QList<Listing::Ligne>& l = static_cast<ModeleListing*>(f.listing->model())->lignes();
        for (int r = 0; r < l.size(); ++r)
            if (l[r].adresse == adresse) return r;
        return -1;
    }
    QString texte(int rang) const { return f.listing->model()->index(rang, 0).data().toString(); }
    void cliquerMarge(int rang) {
        const QRect r = f.listing->visualRect(f.listing->model()->index(rang, 0));
        QTest::mouseClick(f.listing->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 4, r.center().y()));
    }

    ProgrammeCompile p;
    LigneSimulee robot;
    FenetreArene f;
    QList<int> points;
    std::tuple<int, bool, bool> execution{-1, false, false};
};

} // namespace

class TstSourceArene : public QObject {
    Q_OBJECT
private slots:
    void pointArretEtPas() {
        Banc b;
        QVERIFY(QTest::qWaitForWindowExposed(&b.f));
        // The listing numbers each statement's first instruction; its text is the row's tooltip.
        const int rangV1 = b.rangDe(0x102);
        QTRY_COMPARE(b.texte(rangV1), u"   3  0102  04 FE  V1 254"_s);
        QCOMPARE(b.texte(rangV1 + 1), u"      0104  04 2E  V1 +46 (= 300)"_s);
        QCOMPARE(b.f.listing->model()->index(rangV1 + 1, 0).data(Qt::ToolTipRole).toString(), u"ligne 3 : V1 300"_s);

        // A click in the margin of V1 300's second row asks for the breakpoint of its line.
        b.cliquerMarge(rangV1 + 1);
        QCOMPARE(b.points, QList<int>{3});
        QVERIFY(!b.f.listing->model()->index(rangV1, 0).data(Qt::DecorationRole).value<QPixmap>().toImage().isNull());

        b.robot.lancer(0x100);
        QTRY_VERIFY(b.f.panneauArret->isVisible());
        QCOMPARE(b.f.ligneSource->text(), u"Point d'arrêt, ligne 3 : V1 300"_s);
        QCOMPARE(b.execution, std::make_tuple(0x102, true, true));
        QCOMPARE(b.f.panneauArret->valeur(PanneauArret::Compteur), u"0102  04 FE (ligne 3)"_s);
        QCOMPARE(b.f.panneauArret->valeur(PanneauArret::Vitesses), u"V1 128, V2 128"_s);
        // The statement's rows are tinted, the counter's row has its own colour.
        QCOMPARE(b.f.listing->model()->index(rangV1 + 1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
                 ModeleListing::Teinte_Source);

        // "Pas": V1 300 whole; what changed stands out, what did not does not.
        b.f.pas->click();
        QTRY_COMPARE(b.f.ligneSource->text(), u"Ligne 4 : GOSUB SP"_s);
        QCOMPARE(b.f.panneauArret->valeur(PanneauArret::Vitesses), u"V1 300, V2 128"_s);
        QVERIFY(b.f.panneauArret->ressort(PanneauArret::Vitesses));
        QVERIFY(!b.f.panneauArret->ressort(PanneauArret::Moteurs));
        b.f.pas->click();
        QTRY_COMPARE(b.f.ligneSource->text(), u"Ligne 7 : MF 0"_s);
        QCOMPARE(b.f.panneauArret->valeur(PanneauArret::Retours), u"010A (ligne 5)"_s);
        QVERIFY(!b.f.panneauArret->ressort(PanneauArret::Vitesses));
        QVERIFY(b.f.panneauArret->ressort(PanneauArret::Retours));
        b.f.unPas->click(); // one instruction, MF 0, its millisecond under way
        QTRY_COMPARE(b.f.panneauArret->valeur(PanneauArret::Compteur), u"0110  13 00 (ligne 8)"_s);
        QCOMPARE(b.f.ligneSource->text(), u"Ligne 7 : MF 0"_s);
        QCOMPARE(b.f.panneauArret->valeur(PanneauArret::Moteurs), u"en marche : G avant, D avant"_s);

        // Resumed, the robot runs to the breakpoint again; the chart marks each stop.
        b.f.marche->click();
        QTRY_COMPARE(b.f.ligneSource->text(), u"Point d'arrêt, ligne 3 : V1 300"_s);
        int marques = 0;
        for (const HistoriqueCapteurs::Etat& e : b.f.historique()->etats())
            if (e.marque == u"point d'arrêt ligne 3"_s) ++marques;
        QCOMPARE(marques, 2);
        // Running, the panel goes.
        b.points.clear();
        b.appliquer();
        b.f.marche->click();
        QTRY_VERIFY(!b.f.panneauArret->isVisible());
        QCOMPARE(std::get<1>(b.execution), false);
    }

    // Bytes the program does not describe: said, and no line asked of the source.
    void codeNonDecrit() {
        Banc b;
        QVERIFY(QTest::qWaitForWindowExposed(&b.f));
        b.robot.robot().ecrireEeprom(0x100, QByteArray::fromHex("0202 0E01 0D00"));
        b.robot.lancer(0x100);
        QTRY_VERIFY(b.f.ligneSource->text().startsWith(u"Le robot exécute du code que le programme compilé ne décrit pas"_s));
        QCOMPARE(std::get<2>(b.execution), false);
        QCOMPARE(b.texte(b.rangDe(0x100)), u"0100  02 02  MF 2"_s);
        b.cliquerMarge(b.rangDe(0x100));
        QVERIFY(b.points.isEmpty());
        QVERIFY(b.f.ligneSource->text().startsWith(u"Pas de point d'arrêt à 0100"_s));
    }

    // At the size the window opens with, the column beside the arena shows whole, its last buttons
    // too, while the robot runs and while it stands at a breakpoint with the panel and the line
    // said; and that size asks little more than that (three lines at most). Under the program's
    // small face and style sheet too, which change every control's height.
    void tailleEntiere_data() {
        QTest::addColumn<bool>("styleDuProgramme");
        QTest::newRow("seule") << false;
        QTest::newRow("sous le style du programme") << true;
    }
    void tailleEntiere() {
        QFETCH(bool, styleDuProgramme);
        const QFont avant = QApplication::font();
        auto remettre = qScopeGuard([&] {
            qApp->setStyleSheet(QString());
            QApplication::setFont(avant);
        });
        if (styleDuProgramme) {
            QFont petite(u"Liberation Sans"_s);
            petite.setPixelSize(10);
            QApplication::setFont(petite);
            qApp->setStyleSheet(u"QPushButton { padding: 0px; }"_s);
        }
        Banc b;
        QVERIFY(QTest::qWaitForWindowExposed(&b.f));
        const QSize taille = b.f.size();

        QCOMPARE(b.f.tailleEntiere(), taille);
        QWidget* colonne = b.f.defilement->widget();
        auto entiere = [&] {
            const QWidget* vue = b.f.defilement->viewport();
            return b.f.defilement->verticalScrollBar()->maximum() == 0 &&
                   b.f.reinitialiser->mapTo(vue, QPoint(0, b.f.reinitialiser->height())).y() <=
                       vue->height() &&
                   b.f.unPas->mapTo(vue, QPoint(0, b.f.unPas->height())).y() <= vue->height();
        };
        b.robot.lancer(0x100);
        QTRY_VERIFY(b.f.anime());
        QTRY_VERIFY(b.f.instantane().instructions > 0);
        QTRY_VERIFY(entiere());
        b.cliquerMarge(b.rangDe(0x102));
        QTRY_VERIFY(b.f.panneauArret->isVisible());
        QTRY_VERIFY(b.f.ligneSource->isVisible());
        QTRY_VERIFY(entiere());
        const QMargins m = b.f.layout()->contentsMargins();
        const int demande =
            colonne->heightForWidth(b.f.defilement->viewport()->width()) + m.top() + m.bottom();
        QVERIFY2(taille.height() <= demande + 3 * b.f.fontMetrics().lineSpacing(),
                 qPrintable(u"%1 pour %2"_s.arg(taille.height()).arg(demande)));
    }

    // The chart draws a row per bit of the report and per beacon; "Exporter" writes its CSV.
    void capteursDansLeTemps() {
        Banc b;
        QVERIFY(QTest::qWaitForWindowExposed(&b.f));
        b.robot.placerRobot({1930, 750, 0}); // against the east wall: whiskers and radars
        QTRY_COMPARE(b.f.historique()->etats().last().octet, 0xF8);
        QCOMPARE(b.f.chronogramme->rangs(),
                 (QStringList{u"bit 7 RG"_s, u"bit 6 RD"_s, u"bit 5 CG"_s, u"bit 4 CD"_s, u"bit 3 PC"_s, u"bit 2"_s,
                              u"bit 1"_s, u"bit 0"_s, u"BA1"_s, u"BA2"_s, u"BA3"_s, u"BA4"_s}));
        QTRY_VERIFY(b.f.chronogramme->imagesPeintes() > 0);
        QTemporaryDir d;
        QVERIFY(b.f.chronogramme->exporterVers(d.filePath(u"c.csv"_s)));
        QFile f(d.filePath(u"c.csv"_s));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lignes = f.readAll().split('\n');
        QVERIFY(lignes[0].startsWith("temps (ms),bit 0,"));
        QVERIFY(lignes.size() >= 3);
        // Still for a minute, the chart stops asking to be drawn.
        QVERIFY(b.f.chronogramme->anime());
    }
};

QTEST_MAIN(TstSourceArene)
#include "tst_source_arene.moc"
