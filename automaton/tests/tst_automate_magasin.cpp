// The "Automate" frame through the main window: slots, lights, the store file, the show and
// hide toggle and the two input filters.
#include "EssaiAutomate.h"
#include "app/Configuration.h"
#include "automaton/Magasin.h"
#include "help/Frm_Aide.h"
#include "link/Liaison.h"
#include "texte/Texte.h"
#include "texte/tests/GardeTube.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSet>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace EssaiAutomate;
using namespace Interface;

namespace {

// Checks a frame of seven script slots from the outside: each test body builds its own Banc, opens
// the window with demarrer(), acts through clicks, keys or direct calls, and reads back the
// widgets. Since the window reads the store file at its opening, a test that needs a given store
// writes it before demarrer(). The slots live in automate->Prog_Text; "MEM" copies the editor into
// one, Cmd_prog copies it back, and Command10 writes all seven to the file. Message boxes are
// answered with b.reponse and their texts gathered in b.boites, so the tests can check how often
// the user was asked and what was said.
QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing empties an existing file, so it ends up with these bytes alone. The folder
// must already exist, as QFile creates none; then the open fails and the result is false.
bool ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

// "MEM" of slot n (1..7) with that editor text.
void memoriser(frm_Analyse_Bas_Niveau* f, int n, const QString& texte) {
    // The editor is filled first because the click stores what it holds at that moment. Slots
    // count from 1 and arrays from 0: slot 3 is Com_mem[2] and Prog_Text[2].
    f->Text3->definirTexte(texte);
    f->Com_mem[n - 1]->click();
}

// "Retour à l'écran de paramètrage", then "&Analyse du Port COM".
void rouvrir(frm_Analyse_Bas_Niveau* f) {
    // Callers go on using the same pointer f afterwards, so closing and reopening has to keep the
    // same window object.
    f->Command4_Click();
    Configuration::Instance()->Analyse_Bas_Niveau_Click();
}

// The file of seven slots, slot n holding "contenu" (already with its line ends).
QByteArray fichier(int n, const QByteArray& contenu) {
    // For example fichier(1, "A1\r\n") gives "#PROG 1 \r\nA1\r\n#PROG 2 \r\n" and so on to 7. The
    // blank before each CR LF counts, because tests compare whole files byte for byte. Content
    // without its own line end would be glued to the next header.
    QByteArray o;
    for (int i = 1; i <= 7; ++i) {
        o += "#PROG " + QByteArray::number(i) + " \r\n";
        if (i == n) o += contenu;
    }
    return o;
}

// The buttons of each message box as it is shown, in the order the user reads them, the default
// one marked with "*".
class BoutonsVus : public QObject {
public:
    // The box is created, shown and closed inside a click, so the test has no pointer to it. A
    // filter on the application sees the events of all its objects, including that box. It must be
    // in place before the click.
    BoutonsVus() { qApp->installEventFilter(this); }
    ~BoutonsVus() override { qApp->removeEventFilter(this); }
    QList<QStringList> boites;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* b = qobject_cast<QMessageBox*>(o)) {
                QList<QAbstractButton*> l = b->buttons();
                // The list from buttons() is not promised to follow the screen order, so it is
                // sorted by horizontal position, left to right.
                std::sort(l.begin(), l.end(),
                          [](QAbstractButton* x, QAbstractButton* y) { return x->x() < y->x(); });
                QStringList t;
                for (QAbstractButton* bouton : l)
                    if (bouton->isVisible())
                        t << bouton->text() + (bouton == b->defaultButton() ? u"*"_s : QString());
                boites << t;
            }
        // The base class answers false, so the event still reaches the box: this filter watches
        // and holds nothing back.
        return QObject::eventFilter(o, e);
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills a table, and its
// namesake then runs once per row, fetching the columns by name; a column's type must match in
// addColumn and QFETCH.
class TstAutomateMagasin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    void chargementAuDemarrage() {
        Banc b;
        QVERIFY(ecrire(b.cheminMagasin(), fichier(1, "PRA\r\nEND\r\n")));
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        QCOMPARE(f->automate->Prog_Text[0], u"PRA\r\nEND\r\n"_s);
        QCOMPARE(fond(f->Lab_Voyant[0]), Vert);
        for (int i = 1; i < 7; ++i) {
            QCOMPARE(f->automate->Prog_Text[i], QString());
            QCOMPARE(fond(f->Lab_Voyant[i]), BleuFonce);
        }
        // Label10 is green while nothing waits to be saved: "MEM" turns it red and a successful
        // "Sauve" green again. Label12 is red because no script is running.
        QCOMPARE(fond(f->Label10), Vert);
        QCOMPARE(fond(f->Label12), Rouge);
        // The light refresh runs once, a second after the window was created, and then rests.
        int tops = 0;
        connect(f->Timer2, &QTimer::timeout, this, [&] { ++tops; });
        QVERIFY(f->Timer2->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(tops, 1, 3000);
        QVERIFY(!f->Timer2->isActive());
        // Nothing was shown or run by the load.
        QCOMPARE(f->Command7->text(), u"COM"_s);
        QVERIFY(f->Cmd_prog[0]->isHidden() && f->Command8->isHidden() && f->Command9->isHidden());
        // With false, Instance gives null while there is no help window, so asking does not create
        // one.
        QVERIFY(!Frm_Aide::Instance(false));
    }

    void chargementImpossible_data() {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("raison");
        QTest::newRow("fichier absent: rien a dire") << u"absent"_s << QString();
        // An empty raison means that no message at all is expected; otherwise the status line must
        // contain that text.
        QTest::newRow("dossier: dit sur la ligne d'etat") << u"dossier"_s << u"c'est un dossier"_s;
        QTest::newRow("tube nomme: la fenetre s'ouvre et le dit")
            << u"tube"_s << u"c'est un tube nommé (FIFO), pas un fichier ordinaire"_s;
    }

    void chargementImpossible() {
        QFETCH(QString, genre);
        QFETCH(QString, raison);
        Banc b;
        // Declared outside the if so that the pipe lasts until the end of the test, and after b so
        // that it is destroyed before b. Opening a named pipe for reading normally blocks until a
        // writer comes, so a window that simply opened the path would hang here.
        std::optional<GardeTube> tube;
        if (genre == u"dossier") QVERIFY(QDir().mkpath(b.cheminMagasin()));
        if (genre == u"tube") QVERIFY(tube.emplace(b.cheminMagasin()).cree());
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        QVERIFY(f->isVisible());
        for (const QString& t : f->automate->Prog_Text)
            QCOMPARE(t, QString());
        if (!raison.isEmpty()) {
            QTRY_VERIFY(f->Etat->text().startsWith(u"Impossible de lire le fichier des programmes"_s));
            QVERIFY2(f->Etat->text().contains(raison), qPrintable(f->Etat->text()));
        } else {
            // To show that no message comes, the test must leave time for one to arrive; checked
            // at once, the line could pass too early.
            Banc::patienter(20);
            QVERIFY(!f->Etat->text().contains(u"programmes"_s));
        }
        QVERIFY(b.boites.isEmpty());
    }

    void memEtRafraichissement() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        // Without this wait, the tick still due from the creation could turn the new light green
        // before its first colour, teal, is checked.
        QTRY_VERIFY_WITH_TIMEOUT(!f->Timer2->isActive(), 3000); // the refresh after creation
        memoriser(f, 3, u"MF1"_s);
        memoriser(f, 4, QString());
        QCOMPARE(f->automate->Prog_Text[2], u"MF1"_s);
        QCOMPARE(fond(f->Lab_Voyant[2]), Sarcelle);
        QCOMPARE(fond(f->Lab_Voyant[3]), Sarcelle);
        QCOMPARE(fond(f->Label10), Rouge);
        QVERIFY(f->Timer2->isActive());
        QCOMPARE(f->Timer2->interval(), 1000);
        QTRY_COMPARE_WITH_TIMEOUT(fond(f->Lab_Voyant[2]), Vert, 3000);
        QVERIFY(!f->Timer2->isActive());
        QCOMPARE(fond(f->Lab_Voyant[3]), Sarcelle); // an emptied slot keeps its colour
        QCOMPARE(fond(f->Label10), Rouge);

        f->Command10->click();
        QCOMPARE(fond(f->Label10), Vert);
        QVERIFY(b.session().receptionActive());
        // The slot holds "MF1" without a line end, yet the file has "MF1\r\n": the missing end is
        // added on saving, and the slots with no text still get their headers.
        QCOMPARE(lire(b.cheminMagasin()), fichier(3, "MF1\r\n"));
        QVERIFY(b.boites.isEmpty());
    }

    void sauveEtRelecture() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        memoriser(f, 2, u"A\r\nB"_s);
        memoriser(f, 3, u"'#PROG 5 \r\nX\r\n"_s); // a comment that reads back as a header
        memoriser(f, 6, u"L1\r\n\r\nL3\r\n"_s);
        f->Command10->click();
        // Unsaved changes are lost at the next opening, which reads the file again.
        memoriser(f, 7, u"PERDU"_s);
        // Slot 2 comes back with the line end it lacked, and slot 6 keeps its blank line. The
        // comment saved in slot 3 is read as the header of slot 5, so X lands there and slot 3 is
        // empty. The real "#PROG 5" header that follows has no lines and does not clear X.
        const std::array<QString, 7> attendu = {QString(),  u"A\r\nB\r\n"_s,       QString(), QString(),
                                                u"X\r\n"_s, u"L1\r\n\r\nL3\r\n"_s, QString()};
        // The second round shows that a reading replaces the slots: if it added to them, the texts
        // would be doubled.
        for (int fois = 0; fois < 2; ++fois) {
            rouvrir(f);
            QVERIFY(f->isVisible() && f->MSComm1->PortOpen());
            QCOMPARE(f->automate->Prog_Text, attendu);
        }
        QCOMPARE(fond(f->Lab_Voyant[4]), Vert);
        f->Cmd_prog[1]->click();
        QCOMPARE(f->Text3->texte(), u"A\r\nB\r\n"_s);
        // Slot 7 is empty, and choosing it must empty the editor instead of leaving the text of
        // slot 2 there.
        f->Cmd_prog[6]->click();
        QCOMPARE(f->Text3->texte(), QString());
    }

    void sauveImpossible_data() {
        QTest::addColumn<bool>("disquePlein");
        QTest::newRow("dossier impossible a creer") << false;
        QTest::newRow("disque plein") << true;
    }

    void sauveImpossible() {
        QFETCH(bool, disquePlein);
        Banc b;
        // The old file was there when the window read it.
        const QByteArray ancien = fichier(1, "OLD\r\n");
        if (disquePlein) QVERIFY(ecrire(b.cheminMagasin(), ancien));
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        // The path is changed only after the opening, so just the save meets it. A folder cannot
        // be made beneath a regular file, whatever the user's rights, so this failure does not
        // depend on permissions.
        if (!disquePlein) {
            // A store under a regular file: its folder can never be created.
            const QString bloque = b.dossier.filePath(u"bloque"_s);
            QVERIFY(ecrire(bloque, "x"));
            f->automate->definirCheminMagasin(bloque + u"/PROG.AUT"_s);
        }
        memoriser(f, 1, u"MF1 UNE LIGNE ASSEZ LONGUE POUR DEPASSER LA LIMITE"_s);
        const auto avant = f->automate->Prog_Text;

        rlimit ancienne{};
        getrlimit(RLIMIT_FSIZE, &ancienne);
        if (disquePlein) {
            // A write past the file size limit raises SIGXFSZ, which ends the process by default.
            // Once the signal is ignored, the write fails with an error instead, much as on a full
            // disk.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit petite = ancienne;
            // Forty bytes is less than the new line alone, which has 50 characters, so the save
            // must fail partway. Only the soft limit is lowered; the hard one stays, which lets
            // the process raise it again afterwards.
            petite.rlim_cur = 40;
            setrlimit(RLIMIT_FSIZE, &petite);
        }
        f->Command10->click();
        // Restored straight after the click, before any check, because the limit holds for every
        // file the process writes, test output included.
        if (disquePlein) setrlimit(RLIMIT_FSIZE, &ancienne);

        QCOMPARE(b.boites.size(), 1);
        QVERIFY2(b.boites[0].startsWith(u"Impossible d'enregistrer les programmes"_s),
                 qPrintable(b.boites[0]));
        QCOMPARE(f->Etat->text(), Texte::premierePhrase(b.boites[0]));
        QCOMPARE(fond(f->Label10), Rouge);
        QCOMPARE(f->automate->Prog_Text, avant);
        QVERIFY(b.session().receptionActive());
        if (disquePlein) {
            // A failed save must leave the old file whole, so the new content cannot have been
            // written over it directly. The folder listing below also shows that no partial file
            // stays beside it.
            QCOMPARE(lire(b.cheminMagasin()), ancien);
            QCOMPARE(QDir(b.dossier.path()).entryList(QDir::Files), QStringList{u"PROG.AUT"_s});
        }
    }

    // The store as the user may have made it by hand: with LF line ends it is read as written;
    // one whose lines fill no slot is reported at the opening, and "Sauve" asks before replacing
    // it (No unless the user says Yes).
    void fichierFaitALaMain_data() {
        QTest::addColumn<QByteArray>("fichier");
        QTest::addColumn<bool>("question");
        QTest::addColumn<bool>("confirmer");
        QTest::newRow("LF seuls: lu, puis reecrit en CR LF sans question")
            << QByteArray("#PROG 1 \nA\nB\n#PROG 2 \nC\n") << false << false;
        QTest::newRow("sept en-tetes vides: rien a perdre, pas de question")
            << QByteArray(
                   "#PROG 1 \r\n#PROG 2 \r\n#PROG 3 \r\n#PROG 4 \r\n#PROG 5 \r\n#PROG 6 \r\n#PROG 7 \r\n")
            << false << false;
        QTest::newRow("sans en-tete: garde par defaut") << QByteArray("MR 1\nEND\n") << true << false;
        QTest::newRow("sans en-tete: remplace si l'utilisateur confirme")
            << QByteArray("MR 1\nEND\n") << true << true;
    }

    void fichierFaitALaMain() {
        QFETCH(QByteArray, fichier);
        QFETCH(bool, question);
        QFETCH(bool, confirmer);
        Banc b;
        // Only the confirming rows set an answer; the others rely on Banc's own reply, which must
        // not be Yes for the refusal row to hold. Note that the fetched fichier hides the helper
        // function of that name in this body.
        if (confirmer) b.reponse = QMessageBox::Yes;
        QVERIFY(ecrire(b.cheminMagasin(), fichier));
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        const QString avertissement =
            u"Aucun programme n'a été chargé de « %1 ». Il contient 2 lignes, mais "
            u"aucune sous un en-tête « #PROG 1 » à « #PROG 7 »."_s.arg(b.cheminMagasin());
        if (question)
            QTRY_VERIFY2(f->Etat->text().startsWith(Texte::premierePhrase(avertissement)),
                         qPrintable(f->Etat->text()));
        else
            QCOMPARE(f->automate->Prog_Text, Magasin::Analyser(fichier).Prog_Text);

        memoriser(f, 3, u"MF1\r\n"_s);
        const auto memorises = f->automate->Prog_Text;
        f->Command10->click();
        QCOMPARE(b.boites.size(), question ? 1 : 0);
        if (question) QVERIFY2(b.boites[0].startsWith(avertissement), qPrintable(b.boites[0]));
        // Saving changes no slot, whether the user replaced the file or refused.
        QCOMPARE(f->automate->Prog_Text, memorises);
        QVERIFY(b.session().receptionActive());
        if (question && !confirmer) {
            QCOMPARE(lire(b.cheminMagasin()), fichier);
            QCOMPARE(fond(f->Label10), Rouge);
            QCOMPARE(f->Etat->text(), u"« Sauve » annulé : le fichier des programmes n'a pas été modifié."_s);
        } else {
            QCOMPARE(lire(b.cheminMagasin()), Magasin::Composer(memorises));
            QCOMPARE(fond(f->Label10), Vert);
        }
    }

    // Two windows on one store: this one read it, changed prog1 (MEM), and meanwhile another
    // saved it with a new prog2. "Sauve" says so and lets the user choose; nothing is written over
    // in silence. Once saved or reloaded, the file is this window's reading again.
    void deuxFenetres_data() {
        QTest::addColumn<int>("choix"); // the box's button
        QTest::addColumn<QByteArray>("fichierApres");
        QTest::addColumn<QString>("etat"); // the status line, empty for none
        const QByteArray autre = "#PROG 1 \r\nUN\r\n#PROG 2 \r\nB2\r\n#PROG 3 \r\n#PROG 4 \r\n#PROG 5 "
                                 "\r\n#PROG 6 \r\n#PROG 7 \r\n";
        QByteArray fusion = autre;
        // "UN\r\n" occurs once in these bytes, so only prog1 changes. The expected merge is taken
        // slot by slot: A1 from this window, B2 from the file.
        fusion.replace("UN\r\n", "A1\r\n");
        QTest::newRow("enregistrer mes modifications")
            << int(QMessageBox::Save) << fusion
            << u"Programmes enregistrés : les modifications faites ici, et les autres programmes tels que le "
               u"fichier les contenait."_s;
        QTest::newRow("recharger") << int(QMessageBox::Reset) << autre
                                   << u"Programmes rechargés du fichier : les modifications faites ici sont "
                                      u"abandonnées."_s;
        // Replacing writes this window's seven slots as they are, so the B2 saved by the other
        // window disappears from the file.
        QTest::newRow("remplacer") << int(QMessageBox::SaveAll) << fichier(1, "A1\r\n") << QString();
        QTest::newRow("Échap") << int(QMessageBox::NoButton) << autre
                               << u"« Sauve » annulé : le fichier des programmes n'a pas été modifié."_s;
    }
    void deuxFenetres() {
        QFETCH(int, choix);
        QFETCH(QByteArray, fichierApres);
        QFETCH(QString, etat);
        Banc b;
        b.reponse = QMessageBox::StandardButton(choix);
        QVERIFY(ecrire(b.cheminMagasin(), fichier(1, "UN\r\n")));
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        QTRY_VERIFY_WITH_TIMEOUT(!f->Timer2->isActive(), 3000); // the refresh after creation
        memoriser(f, 1, u"A1"_s);
        std::array<QString, 7> autre;
        autre[0] = u"UN\r\n"_s;
        autre[1] = u"B2\r\n"_s;
        // Written straight to disk, behind the window's back, so its last reading no longer
        // matches the file when "Sauve" is clicked.
        QVERIFY(Magasin::Ecrire(b.cheminMagasin(), autre)); // the other window's "Sauve"
        const auto ici = f->automate->Prog_Text;

        BoutonsVus vus;
        f->Command10->click();
        QCOMPARE(b.boites.size(), 1);
        // Both sides are compared with what this window last read, not with each other. It read UN
        // in prog1 and nothing in prog2; prog1 is now A1 here, and prog2 is B2 on disk. So each
        // side has one change, in different slots.
        EcartsMagasin ecarts;
        ecarts.ici[0] = true;
        ecarts.fichier[1] = true;
        QCOMPARE(b.boites[0], Magasin::QuestionChangement(b.cheminMagasin(), ecarts));
        QVERIFY2(b.boites[0].contains(u"Modifiés ici : prog1.\nModifiés dans le fichier : prog2."_s),
                 qPrintable(b.boites[0]));
        QCOMPARE(vus.boites.size(), 1);
        // Compared as sets because the order of a box's buttons depends on the platform style. The
        // star still checks which button is the default.
        QCOMPARE(QSet<QString>(vus.boites[0].cbegin(), vus.boites[0].cend()),
                 (QSet<QString>{u"Enregistrer mes modifications*"_s, u"Recharger le fichier"_s,
                                u"Remplacer le fichier"_s, u"Annuler"_s}));
        QCOMPARE(lire(b.cheminMagasin()), fichierApres);
        if (!etat.isEmpty()) QCOMPARE(f->Etat->text(), etat);
        QVERIFY(b.session().receptionActive());
        switch (QMessageBox::StandardButton(choix)) {
        case QMessageBox::Save:
            // The slot changed here keeps its text exactly as stored, without a line end, while
            // prog2 has the one read from the file.
            QCOMPARE(f->automate->Prog_Text[0], u"A1"_s);
            QCOMPARE(f->automate->Prog_Text[1], u"B2\r\n"_s);
            QCOMPARE(fond(f->Lab_Voyant[1]), Vert);
            break;
        case QMessageBox::Reset:
            QCOMPARE(f->automate->Prog_Text, autre);
            break;
        case QMessageBox::SaveAll:
            QCOMPARE(f->automate->Prog_Text, ici);
            break;
        default:
            QCOMPARE(f->automate->Prog_Text, ici);
            QCOMPARE(fond(f->Label10), Rouge);
            // After a cancel the change is still unsaved, so the checks below, which expect a
            // settled store, do not apply.
            return;
        }
        QCOMPARE(fond(f->Label10), Vert);
        // The file is this window's reading now: the next "Sauve" asks nothing.
        memoriser(f, 3, u"C3\r\n"_s);
        f->Command10->click();
        // The list of boxes is not cleared between clicks: still 1 means that the second "Sauve"
        // opened none.
        QCOMPARE(b.boites.size(), 1);
        QCOMPARE(Magasin::Lire(b.cheminMagasin()).Prog_Text[2], u"C3\r\n"_s);
    }

    void basculeDuCadre() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        QList<QWidget*> seize(f->Cmd_prog.begin(), f->Cmd_prog.end());
        seize += QList<QWidget*>(f->Com_mem.begin(), f->Com_mem.end());
        seize << f->Command8 << f->Command9;
        // Gives true only if all the widgets are in the state asked for. So tousVisibles(false)
        // means that all are hidden, not merely that one is.
        const auto tousVisibles = [&](bool v) {
            for (QWidget* w : seize)
                if (w->isVisible() != v) return false;
            return f->Frame2->isVisible() == v && f->Text3->isVisible() == v;
        };
        QVERIFY(tousVisibles(false));
        f->Command7->click();
        QCOMPARE(f->Command7->text(), u"CMD"_s);
        QVERIFY(tousVisibles(true));
        // Opened again with the frame shown: everything shows, nothing runs, no help window.
        rouvrir(f);
        QVERIFY(tousVisibles(true));
        QCOMPARE(f->automate->Execution->Run_Flag, qint16(0));
        QVERIFY(!Frm_Aide::Instance(false));
        f->Command7->click();
        QCOMPARE(f->Command7->text(), u"COM"_s);
        QVERIFY(tousVisibles(false));
        rouvrir(f);
        // isVisible() would also be false if only the window around them were not shown;
        // isHidden() tells that each widget itself is hidden.
        for (QWidget* w : seize)
            QVERIFY(w->isHidden());
    }

    void aide() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        b.F()->Command7->click();
        b.F()->Command9->click();
        QVERIFY(Frm_Aide::Instance(false));
        QVERIFY(Frm_Aide::Instance(false)->isVisible());
        Frm_Aide::Instance(false)->close();
    }

    void filtreDeLEditeur_data() {
        QTest::addColumn<QString>("frappe");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("minuscules") << u"mf1 az"_s << u"MF1 AZ"_s;
        QTest::newRow("jusqu'a Z inchange") << u"AZ09 :'@"_s << u"AZ09 :'@"_s;
        // Characters beyond Z lose 32 from their code, which makes capitals of letters but also
        // changes signs: "[" is 91 and becomes 59, ";", while "{" goes from 123 to 91, "[". In the
        // accents row "ÿ", 255, becomes 223, "ß".
        QTest::newRow("crochets et accolades") << u"[{~"_s << u";[^"_s;
        QTest::newRow("accents de la page de code") << u"éÿà"_s << u"ÉßÀ"_s;
    }

    void filtreDeLEditeur() {
        QFETCH(QString, frappe);
        QFETCH(QString, attendu);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Command7->click();
        f->Text3->setFocus();
        // The key code says nothing here, so the filter has to work from the text of the event.
        // One event per character also allows accented letters.
        for (QChar c : frappe)
            QTest::sendKeyEvent(QTest::Click, f->Text3, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QCOMPARE(f->Text3->texte(), attendu);
    }

    void filtreDeLEditeurTouchesEtTexteDuProgramme() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Command7->click();
        f->Text3->setFocus();
        // Return and Backspace must pass through the filter unchanged: "ab" gives AB, Return a new
        // line, "c" a C that Backspace removes, and "d" the final D. texte() gives the line break
        // as CR LF.
        QTest::keyClicks(f->Text3, u"ab"_s);
        QTest::keyClick(f->Text3, Qt::Key_Return);
        QTest::keyClicks(f->Text3, u"c"_s);
        QTest::keyClick(f->Text3, Qt::Key_Backspace);
        QTest::keyClicks(f->Text3, u"d"_s);
        QCOMPARE(f->Text3->texte(), u"AB\r\nD"_s);
        // Text that the program puts in, and pasted text, stay as they are.
        f->automate->Prog_Text[1] = u"mf1\r\n"_s;
        f->Cmd_prog[1]->click();
        QCOMPARE(f->Text3->texte(), u"mf1\r\n"_s);
        f->Text3->moveCursor(QTextCursor::End);
        f->Text3->insertPlainText(u"xy[z"_s);
        QCOMPARE(f->Text3->texte(), u"mf1\r\nxy[z"_s);
    }

    void filtreStepMs_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("zero") << u"0"_s << u"1"_s;
        QTest::newRow("vide") << QString() << u"1"_s;
        QTest::newRow("lettres") << u"abc"_s << u"1"_s;
        QTest::newRow("negatif") << u"-3"_s << u"1"_s;
        // The number at the start decides: 5 is at least 1, so the text is kept whole, letters
        // included. Text with no leading number, or with one below 1, is replaced by "1".
        QTest::newRow("nombre puis lettres") << u"5x"_s << u"5x"_s;
        QTest::newRow("blanc devant") << u" 7"_s << u" 7"_s;
        QTest::newRow("200") << u"200"_s << u"200"_s;
    }

    void filtreStepMs() {
        QFETCH(QString, texte);
        QFETCH(QString, attendu);
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        QCOMPARE(f->Text4->text(), u"60"_s);
        // setText shows that the filter also acts on text set by the program, unlike the editor's,
        // which acts on keys alone.
        f->Text4->setText(texte);
        QCOMPARE(f->Text4->text(), attendu);
    }

    void filtreStepMsALaFrappe() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Command7->click();
        f->Text4->setFocus();
        // Puts the cursor at the end with nothing selected, so each Backspace takes one digit:
        // "60" becomes "6", then the empty field turns into "1" at once.
        f->Text4->end(false);
        QTest::keyClick(f->Text4, Qt::Key_Backspace);
        QCOMPARE(f->Text4->text(), u"6"_s);
        QTest::keyClick(f->Text4, Qt::Key_Backspace);
        QCOMPARE(f->Text4->text(), u"1"_s);
    }
};

QTEST_MAIN(TstAutomateMagasin)
#include "tst_automate_magasin.moc"
