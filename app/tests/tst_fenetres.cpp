// The program's windows as a whole: closing the main window or the configuration window leaves
// the others open, and the program ends with the last window shown.
#include "Banc.h"
#include "app/Configuration.h"
#include "arene/FenetreArene.h"
#include "commander/frm_ICMD.h"
#include "help/Frm_Aide.h"
#include "interface/FenetreUnique.h"
#include "options/Frm_PicOptions.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

QWidget* fenetre(const QString& nom) {
    if (nom == u"icmd"_s) return frm_ICMD::Instance(false);
    if (nom == u"options"_s) return Frm_PicOptions::Instance(false);
    if (nom == u"aide"_s) return Frm_Aide::Instance(false);
    if (nom == u"arene"_s) return FenetreUnique<FenetreArene>::Instance(false);
    return nullptr;
}

bool visible(const QString& nom) {
    QWidget* w = fenetre(nom);
    return w && w->isVisible();
}

// Runs the steps one after the other from the application's own loop, the one that ends the
// program when its last window closes. The loop's exit code; faites counts the steps run, so a
// program that ended too early is seen. A loop that does not end is left after a ceiling.
constexpr int Plafond = 99;
int derouler(const QList<std::function<void()>>& etapes, int* faites) {
    *faites = 0;
    QTimer pas;
    pas.setInterval(30);
    QObject::connect(&pas, &QTimer::timeout, [&] {
        if (*faites < etapes.size()) etapes[(*faites)++]();
    });
    QTimer plafond;
    plafond.setSingleShot(true);
    QObject::connect(&plafond, &QTimer::timeout, [] { QCoreApplication::exit(Plafond); });
    pas.start();
    plafond.start(30000);
    return QCoreApplication::exec();
}

} // namespace

class TstFenetres : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    // Closing one of the two by its frame closes the other of the two and nothing more; the
    // session with the robot goes with the main window (script, sequence, receive tick, lights'
    // timer, port); the windows left open keep the program running until the last one closes.
    // A window that was never shown (the Instant Commander a Delay made) keeps nothing running.
    void fermetureDesDeuxFenetres_data() {
        QTest::addColumn<bool>("simulateur");
        QTest::addColumn<QStringList>("ouvertes");
        QTest::addColumn<QString>("fermeture");
        QTest::newRow("fenêtre principale, Instant Commander ouvert")
            << false << QStringList{u"icmd"_s} << u"principale"_s;
        QTest::newRow("configuration par son cadre, options et aide ouvertes")
            << false << QStringList{u"options"_s, u"aide"_s} << u"configuration"_s;
        QTest::newRow("« Quitter » de la configuration, arène ouverte")
            << true << QStringList{u"arene"_s} << u"quitter"_s;
        QTest::newRow("fenêtre principale, Instant Commander jamais montré")
            << false << QStringList{} << u"principale"_s;
    }
    void fermetureDesDeuxFenetres() {
        QFETCH(bool, simulateur);
        QFETCH(QStringList, ouvertes);
        QFETCH(QString, fermeture);
        Banc b;
        b.options.simulateur = simulateur;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        if (!simulateur) QVERIFY(!fenetre(u"arene"_s));
        b.ICMD(); // made hidden, as a Delay or a sensor report makes it
        if (ouvertes.contains(u"icmd"_s)) F->Command15->click();
        if (ouvertes.contains(u"options"_s)) {
            F->Check5->click();
            QTRY_VERIFY(visible(u"options"_s));
        }
        if (ouvertes.contains(u"aide"_s)) Frm_Aide::Ouvrir();
        for (const QString& o : ouvertes)
            QVERIFY2(visible(o), qPrintable(o));

        QStringList problemes;
        auto verifier = [&](bool condition, const QString& quoi) {
            if (!condition) problemes << quoi;
        };
        QList<std::function<void()>> etapes;
        etapes << [&] {
            if (fermeture == u"principale"_s) {
                F->close();
                return;
            }
            F->Command4_Click();
            if (fermeture == u"configuration"_s)
                Configuration::Instance()->close();
            else
                Configuration::Instance()->Quitter_Click();
        };
        // With nothing else shown, the program ends there.
        if (!ouvertes.isEmpty())
            etapes << [&] {
                verifier(!F->isVisible() && !Configuration::Instance()->isVisible(), u"les deux fermées"_s);
                verifier(!F->MSComm1->PortOpen(), u"port fermé"_s);
                verifier(!b.session().Timer1.isActive() && !F->Timer2->isActive(), u"minuteries arrêtées"_s);
                for (const QString& o : ouvertes)
                    verifier(visible(o), o + u" toujours ouverte"_s);
                verifier(!b.session().Fin_Programme, u"programme en cours"_s);
            };
        // The others, one after the other: the program goes on until the last.
        for (qsizetype i = 0; i < ouvertes.size(); ++i) {
            const QString o = ouvertes[i];
            etapes << [&, o, i] {
                if (i > 0) verifier(!b.session().Fin_Programme, u"programme en cours avant "_s + o);
                if (QWidget* w = fenetre(o)) w->close();
            };
        }
        int faites = 0;
        const int sortie = derouler(etapes, &faites);
        QVERIFY2(problemes.isEmpty(), qPrintable(problemes.join(u", "_s)));
        QCOMPARE(sortie, 0);
        QCOMPARE(faites, etapes.size());
        QVERIFY(b.session().Fin_Programme);
        QVERIFY(!F->isVisible());
        QVERIFY(!F->MSComm1->PortOpen());
    }

    // The main window closed, what the Instant Commander's buttons do is said in the box: the
    // status line is gone with the window.
    void instantCommanderSansFenetrePrincipale() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        F->Command15->click();
        F->close();
        frm_ICMD* I = frm_ICMD::Instance(false);
        QVERIFY(I && I->isVisible());
        I->Command2->click(); // MF1
        auto* boite = F->findChild<QMessageBox*>(u"Message_Liaison"_s);
        QTRY_VERIFY(boite && boite->isVisible());
        QCOMPARE(boite->text(), u"Port fermé : « MF1<CR> » n'a pas été envoyé."_s);
        QVERIFY(b.robot.lignesRecues().isEmpty());
    }

    // Every label's caption shows whole in its box, in the windows laid out from their tables
    // of controls (the Instant Commander's "gauche" indicators were cut to "gauc").
    void libellesEntiers() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        for (QWidget* w : QList<QWidget*>{b.ICMD(), b.F(), Configuration::Instance()})
            for (QLabel* l : w->findChildren<QLabel*>()) {
                if (l->text().isEmpty() || l->textFormat() == Qt::RichText) continue;
                const QFontMetrics m(l->font());
                // A label with a border indents its text by half an "x" unless told otherwise.
                const int retrait = l->indent() >= 0
                                        ? l->indent()
                                        : (l->frameWidth() > 0 ? m.horizontalAdvance(u'x') / 2 : 0);
                QVERIFY2(m.horizontalAdvance(l->text()) + retrait <= l->contentsRect().width(),
                         qPrintable(u"%1 %2 « %3 »"_s.arg(w->objectName(), l->objectName(), l->text())));
            }
    }

    // What lies over what: the main window's separator passes behind the "Automate" frame; the
    // Instant Commander's "adress :" caption shows its whole box over the "0000" button under it.
    void empilement() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* F = b.F();
        QWidget* centre = F->centralWidget();
        const QPoint surLaLigne(F->Frame2->geometry().left() + 20, F->Line1->geometry().center().y());
        QCOMPARE(centre->childAt(surLaLigne), F->Line1);
        F->Command7->click(); // "COM" shows the frame
        QVERIFY(F->Frame2->isVisible());
        QWidget* dessus = centre->childAt(surLaLigne);
        QVERIFY2(dessus == F->Frame2 || F->Frame2->isAncestorOf(dessus), qPrintable(dessus->objectName()));
        // Left of the frame the line still shows.
        QCOMPARE(centre->childAt(QPoint(F->Frame2->geometry().left() - 20, surLaLigne.y())), F->Line1);

        frm_ICMD* I = b.ICMD();
        QVERIFY(I->Label1->geometry().intersects(I->Command24->geometry()));
        const QPoint bordBas(I->Label1->geometry().left() + 4, I->Label1->geometry().bottom());
        QCOMPARE(I->Frame2->childAt(bordBas), I->Label1);
    }

    // "Quitter l'application" ends everything at once, whatever is open.
    void quitterLApplication() {
        Banc b;
        b.options.simulateur = true;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        b.F()->Command15->click();
        int faites = 0;
        const int sortie = derouler({[&] { b.F()->Command5_Click(); }}, &faites);
        QCOMPARE(sortie, 0);
        QCOMPARE(faites, 1);
        QVERIFY(b.session().Fin_Programme);
    }
};

QTEST_MAIN(TstFenetres)
#include "tst_fenetres.moc"
