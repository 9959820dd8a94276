// The box that shows a zone: what it pictures, that redoing only what changed pictures the same
// as setting everything again, positions both ways, and what the program's changes leave behind.
#include "interface/tests/VueDeZone.h"
#include "link/RapportCapteur.h"
#include "link/Reception.h"

#include <QRandomGenerator>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

using namespace Qt::StringLiterals;

namespace {
using Presentation = ZoneTexte::Presentation;

// The receive zone and its code zone as the receive path changes them: each input appended, the
// zones emptied before an append once the receive zone is past its limit, a sensor report's word
// rewritten in place.
struct ZonesDeReception {
    Zone texte;
    Zone codes;
    void entree(const QString& e) {
        if (texte.size() > Reception::Limite_Zone) {
            texte.definir(e);
            codes.definir(Reception::CodesAscii(e));
        } else {
            texte.ajouter(e);
            codes.ajouter(Reception::CodesAscii(e));
        }
    }
    // In place in both: the report's word, and the codes from the report on (the receive path
    // redoes them so at the next input).
    void reecrireRapport() {
        const qsizetype i = texte.texte().lastIndexOf(u"CAPTEUR"_s);
        const qsizetype j = Reception::LargeurCodes(QStringView(texte.texte()).left(i));
        texte.remplacer(i, RapportCapteur::Longueur_Reecrite, RapportCapteur::Mot_Reecrit);
        codes.remplacer(j, codes.size() - j, Reception::CodesAscii(QStringView(texte.texte()).mid(i)));
    }
};

QString ligneNumerotee(int k) {
    QString l = u"%1 "_s.arg(k, 8, 10, QLatin1Char('0'));
    for (int i = 0; l.size() < 46; ++i)
        l += QLatin1Char(char('A' + (k + i) % 26));
    return l + u"\r\n"_s;
}
} // namespace

class TstZoneTexte : public QObject {
    Q_OBJECT
private slots:
    void presentationCodes_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("affiche");
        QTest::newRow("un LF finit la ligne") << u" 65  13  10  66 "_s << u" 65  13  10 \n 66 "_s;
        QTest::newRow("110 n'est pas un LF") << u" 110  10 "_s << u" 110  10 \n"_s;
        QTest::newRow("deux LF, deux lignes") << u" 10  10 "_s << u" 10 \n 10 \n"_s;
        QTest::newRow("CR et LF du texte en signes") << u"a\r\nb"_s << u"a\u240D\u240Ab"_s;
        QTest::newRow("sans LF, coupée après une entrée")
            << u" 65 "_s.repeated(150)
            << u" 65 "_s.repeated(ZoneTexte::Largeur_Ligne_Codes / 4) + u'\n' +
                   u" 65 "_s.repeated(150 - ZoneTexte::Largeur_Ligne_Codes / 4);
        QTest::newRow("vide") << QString() << QString();
    }
    void presentationCodes() {
        QFETCH(QString, texte);
        QTEST(affichageComplet(texte, Presentation::Codes), "affiche");
    }

    // Appends, replacements that keep a beginning, a character taken out in the middle (a report
    // rewritten), by setting the whole text or in place, a clear, several of them before one
    // refresh: the box shows exactly what setting the whole text shows, and every position maps
    // there and back.
    void suiviIncremental_data() {
        QTest::addColumn<Presentation>("presentation");
        QTest::newRow("texte") << Presentation::Texte;
        QTest::newRow("codes") << Presentation::Codes;
    }
    void suiviIncremental() {
        QFETCH(Presentation, presentation);
        Zone z;
        ZoneTexte b;
        b.definirPresentation(presentation);
        b.lier(&z);
        QRandomGenerator aleas(20261222);
        const QString morceaux[] = {u"OK"_s,
                                    u"\r"_s,
                                    u"\n"_s,
                                    u"\r\n"_s,
                                    u" 10 "_s,
                                    u" 13 "_s,
                                    u" 1"_s,
                                    u"0 "_s,
                                    u"CAPTEUR = $F0"_s,
                                    u"x"_s.repeated(450),
                                    u" 65 "_s.repeated(120)};
        for (int i = 0; i < 400; ++i) {
            const int action = aleas.bounded(10);
            const QString m = morceaux[aleas.bounded(int(std::size(morceaux)))];
            if (action < 6)
                z.ajouter(m);
            else if (action < 8) {
                const qsizetype garde = aleas.bounded(int(z.size()) + 1);
                z.definir(z.texte().left(garde) + m);
            } else if (action < 9 && z.size() > 2 && i % 2 == 0) {
                QString t = z.texte();
                t.remove(aleas.bounded(int(t.size()) - 1), 1);
                z.definir(t);
            } else if (action < 9 && z.size() > 2) {
                // The same in place: two characters become the first of them, a replacement said
                // to start before the first character that differs.
                const qsizetype j = aleas.bounded(int(z.size()) - 1);
                z.remplacer(j, 2, QString(z.texte()[j]));
            } else
                z.definir(z.size() > 6000 ? QString() : z.texte());
            if (aleas.bounded(3) != 0) continue; // changes pile up before the box follows
            b.rafraichir();
            QCOMPARE(b.toPlainText(), affichageComplet(z.texte(), presentation));
            for (int p = 0; p <= z.size(); p += 1 + aleas.bounded(40)) {
                // Between the CR and the LF of a line break there is no place in the box.
                const QString& t = z.texte();
                if (presentation == Presentation::Texte && p > 0 && p < t.size() && t[p - 1] == u'\r' &&
                    t[p] == u'\n')
                    continue;
                QCOMPARE(b.depuisPositionAffichage(b.versPositionAffichage(p)), p);
                QCOMPARE(b.depuisPositionAffichage(b.versPositionAffichage(p, true)), p);
            }
        }
    }

    // Lines appended one after the other, the box following the end, then more than a page at
    // once: what is on the screen is what painting the whole box anew gives (the box repaints
    // only the lines it touched and scrolls by copying what it showed).
    void ecranApresDesAjouts_data() {
        QTest::addColumn<Presentation>("presentation");
        QTest::newRow("texte") << Presentation::Texte;
        QTest::newRow("codes") << Presentation::Codes;
    }
    void ecranApresDesAjouts() {
        QFETCH(Presentation, presentation);
        QWidget fenetre;
        fenetre.resize(320, 240);
        Zone z;
        ZoneTexte* b = new ZoneTexte(&fenetre);
        b->setGeometry(10, 10, 280, 190);
        b->setReadOnly(true);
        b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        b->definirPresentation(presentation);
        b->suivreFin(true);
        b->lier(&z);
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        for (int i = 0; i < 40; ++i) {
            const QString ligne = u"%1 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n"_s.arg(i, 4, 10, QLatin1Char('0'));
            z.ajouter(presentation == Presentation::Texte ? ligne
                                                          : u" 65  66  67  13  10 "_s.repeated(i % 3 + 1));
            if (i % 4 == 0) z.ajouter(u"x"_s); // a line left open, ended by the next append
            b->rafraichir();
            QCoreApplication::processEvents();
        }
        // Then more than the box shows, at once: it is painted anew.
        QString page;
        for (int i = 0; i < 30; ++i)
            page += presentation == Presentation::Texte ? u"%1 page\r\n"_s.arg(i) : u" 80  13  10 "_s;
        z.ajouter(page);
        b->rafraichir();
        QCoreApplication::processEvents();
        const QImage ecran = fenetre.screen()->grabWindow(fenetre.winId()).toImage();
        const QImage neuf = b->grab().toImage();
        const qreal echelle = ecran.devicePixelRatio();
        QCOMPARE(
            ecran.copy(QRect(b->geometry().topLeft() * echelle, neuf.size())).convertToFormat(neuf.format()),
            neuf);
    }

    // The receive zone and its code zone, in a window as the user has them, after every input:
    // short lines (one new line each time, the size in lines growing by one), lines wider than
    // the box, a report rewritten in place, the zone emptied at its limit, lines cut across reads.
    void finMontreeApresChaqueEntree_data() {
        QTest::addColumn<QStringList>("entrees"); // "@" rewrites the last report's word
        QStringList courtes, rapport, larges, coupees;
        for (int i = 0; i < 30; ++i)
            courtes << u"SUITE %1\r\n"_s.arg(i);
        for (int i = 0; i < 20; ++i)
            rapport << u"SUITE %1\r\n"_s.arg(i);
        rapport << u"CAPTEUR== $F8\r\n"_s << u"@"_s;
        for (int i = 20; i < 40; ++i)
            rapport << u"SUITE %1\r\n"_s.arg(i);
        // Past the zone's limit: it starts again from one line that begins as the lines it
        // replaces.
        for (int k = 0; k < Reception::Limite_Zone / 48 + 10; k += 2)
            larges << ligneNumerotee(k) + ligneNumerotee(k + 1);
        for (int i = 0; i < 20; ++i)
            coupees << u"SUI"_s << u"TE %1\r"_s.arg(i) << u"\n"_s;
        QTest::newRow("lignes courtes") << courtes;
        QTest::newRow("rapport réécrit") << rapport;
        QTest::newRow("lignes larges, zone vidée à sa limite") << larges;
        QTest::newRow("lignes coupées entre deux lectures") << coupees;
    }
    void finMontreeApresChaqueEntree() {
        QFETCH(QStringList, entrees);
        QWidget fenetre;
        fenetre.resize(640, 260);
        ZonesDeReception zones;
        ZoneTexte* boites[] = {new ZoneTexte(&fenetre), new ZoneTexte(&fenetre)};
        for (ZoneTexte* b : boites) {
            b->setReadOnly(true);
            b->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            b->suivreFin(true);
        }
        boites[0]->setGeometry(10, 10, 280, 190);
        boites[0]->lier(&zones.texte);
        boites[1]->setGeometry(310, 10, 280, 150);
        boites[1]->definirPresentation(Presentation::Codes);
        boites[1]->lier(&zones.codes);
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        int n = 0;
        for (const QString& e : entrees) {
            if (e == u"@"_s)
                zones.reecrireRapport();
            else
                zones.entree(e);
            ++n;
            for (ZoneTexte* b : boites) {
                const QString quelle = b->presentation() == Presentation::Codes ? u"codes"_s : u"texte"_s;
                // The box follows on its own refresh, as in the program; what it shows then must
                // stay once the events that follow (paint, layout) have run.
                (void)QTest::qWaitFor([&] { return defautDeFin(*b).isEmpty(); }, 5000);
                QCoreApplication::processEvents();
                QVERIFY2(defautDeFin(*b).isEmpty(),
                         qPrintable(u"entrée %1, %2 : %3"_s.arg(n).arg(quelle, defautDeFin(*b))));
            }
        }
        // The bar reaches every line: the first at its start, the last at its end.
        for (ZoneTexte* b : boites) {
            QScrollBar* v = b->verticalScrollBar();
            v->setValue(v->minimum());
            QCoreApplication::processEvents();
            QCOMPARE(b->cursorForPosition(QPoint(0, b->document()->documentMargin() + 1)).block(),
                     b->document()->firstBlock());
            v->setValue(v->maximum());
            QCoreApplication::processEvents();
            QVERIFY2(defautDeFin(*b).isEmpty(), qPrintable(defautDeFin(*b)));
        }
    }

    // A selection in the code zone covers exactly the entries asked for, even across a line of
    // its own, and reads back the same.
    void selectionDesCodes_data() {
        QTest::addColumn<int>("debut");
        QTest::addColumn<int>("longueur");
        QTest::addColumn<QString>("selection");
        QTest::newRow("B") << 4 << 4 << u" 66 "_s;
        QTest::newRow("CR LF, jusqu'à la fin de ligne") << 8 << 8 << u" 13  10 "_s;
        QTest::newRow("C, au début de la ligne suivante") << 16 << 4 << u" 67 "_s;
        QTest::newRow("de B à C") << 4 << 16 << u" 66  13  10 \u2029 67 "_s;
    }
    void selectionDesCodes() {
        QFETCH(int, debut);
        QFETCH(int, longueur);
        Zone z(u" 65  66  13  10  67  68 "_s);
        ZoneTexte b;
        b.definirPresentation(Presentation::Codes);
        b.lier(&z);
        b.selectionner(debut, longueur);
        QTEST(b.textCursor().selectedText(), "selection");
        QCOMPARE(b.debutSelection(), debut);
        QCOMPARE(b.longueurSelection(), longueur);
    }

    // What the program puts into a box cannot be undone by the user, and a text set anew puts
    // the caret at its start, as setting the whole text always did.
    void changementsDuProgramme() {
        ZoneTexte b;
        b.definirTexte(u"MF1\r"_s, true);
        b.placerCaret(3);
        b.definirTexte(u"MF2\r"_s, true);
        QCOMPARE(b.caret(), 0);
        QCOMPARE(b.toPlainText(), u"MF2\u240D"_s);
        QVERIFY(!b.document()->isUndoAvailable());
        b.modele().ajouter(u"\n"_s);
        b.rafraichir();
        QCOMPARE(b.toPlainText(), u"MF2\n"_s);
        QVERIFY(!b.document()->isUndoAvailable());
    }

    // A hidden box (the hidden reply zone, the backup zone) shows the zone's text once shown.
    void boiteCacheeAJourQuandMontree() {
        QWidget fenetre;
        ZoneTexte* b = new ZoneTexte(&fenetre);
        b->hide();
        fenetre.show();
        b->definirTexte(u"abc\r"_s);
        b->modele().ajouter(u"\ndef"_s);
        QTest::qWait(ZoneTexte::Delai_Rafraichissement_ms * 2);
        b->show();
        QCOMPARE(b->toPlainText(), u"abc\ndef"_s);
    }

    // The box lays out its text without the shaping engine, in the window's own font.
    void policeDeLaFenetre() {
        QWidget fenetre;
        QFont f(u"Courier New"_s);
        f.setPointSizeF(8.25);
        fenetre.setFont(f);
        ZoneTexte* b = new ZoneTexte(&fenetre);
        QCOMPARE(b->font().family(), fenetre.font().family());
        QCOMPARE(b->font().pointSizeF(), 8.25);
        QVERIFY(b->font().styleStrategy() & QFont::PreferNoShaping);
        b->setFont(QFont(u"Times New Roman"_s));
        QVERIFY(b->font().styleStrategy() & QFont::PreferNoShaping);
    }
};

QTEST_MAIN(TstZoneTexte)
#include "tst_zone_texte.moc"
