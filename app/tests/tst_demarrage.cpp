// Start-up, the settings store and the configuration window.
#include "Banc.h"
#include "app/Configuration.h"
#include "app/Variable.h"
#include "arguments/Arguments.h"
#include "interface/Interface.h"
#include "link/Liaison.h"
#include "sim/LigneSimulee.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {
// The immutable flag, which even root cannot write through, while the object lives.
struct Immuable {
    // pose records whether the flag was really set, so the destructor takes it off only then and a
    // test can skip where it was refused.
    explicit Immuable(const QString& chemin) : Chemin(QFile::encodeName(chemin)) { pose = changer(true); }
    ~Immuable() {
        if (pose) changer(false);
    }
    bool changer(bool mettre) {
        // Read-only is enough to change the flags, and it works on a folder as well as on a file,
        // even one that is already immutable.
        const int fd = ::open(Chemin.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int drapeaux = 0;
        // The present flags are read first, so that only the immutable bit changes and the others
        // go back as they were.
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &drapeaux) == 0;
        drapeaux = mettre ? drapeaux | FS_IMMUTABLE_FL : drapeaux & ~FS_IMMUTABLE_FL;
        // Fails without the needed privilege or on a file system that has no such flag; changer
        // then returns false.
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &drapeaux) == 0;
        ::close(fd);
        return ok;
    }
    QByteArray Chemin;
    bool pose = false;
};
// Where the settings go once a test has pointed them elsewhere: a fresh folder, as at the start.
QTemporaryDir& reglagesSuivants() {
    static QTemporaryDir d;
    return d;
}
// QSettings cannot be copied: returning it by value works because the object is built directly in
// the caller. The path is looked up at each call, so a setPath made in between counts.
QSettings store() {
    return QSettings(QStringLiteral("Ormel"), QStringLiteral("Ormel"));
}
// Call it after the Banc is built, whose constructor empties the store, and before demarrer, which
// reads it. The key is written in the case given, as some tests depend on it.
void ecrire(const QString& cle, const QString& valeur) {
    QSettings s = store();
    s.setValue(QStringLiteral("Settings/") + cle, valeur);
    s.sync();
}
} // namespace

class TstDemarrage : public QObject {
    Q_OBJECT
private slots:
    // Must come before the first Banc: its constructor clears the Ormel settings, which would be
    // the user's own if the path had not been changed.
    void initTestCase() { preparerEssais(); }

    // With no key at all the program starts on its built-in values: port 1 at 4800,N,8,1 and time
    // limits of 5. The main window opens with the port already open, and the configuration window
    // stays hidden.
    void storeVide() {
        Banc b;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        frm_Analyse_Bas_Niveau* f = b.F();
        QVERIFY(f->isVisible());
        QVERIFY(!Configuration::Instance()->isVisible());
        QVERIFY(f->MSComm1->PortOpen());
        QCOMPARE(b.session().reglages().numero, 1);
        QVERIFY(b.session().receptionActive());
        QCOMPARE(Variable::TexteReglages(Variable::Parametres_Port), QStringLiteral("4800,N,8,1"));
        QCOMPARE(f->Label2->text(), QStringLiteral("Port Com  1"));
        QCOMPARE(f->Label3->text(), QStringLiteral("Vitesse : 4800 Bauds"));
        QCOMPARE(f->Label4->text(), QStringLiteral("Parité : N"));
        QCOMPARE(f->Label5->text(), QStringLiteral("Nombre de bits de données : 8"));
        QCOMPARE(f->Label6->text(), QStringLiteral("Nombre de bits d'arrêt : 1"));
        QCOMPARE(f->Label9->text(), QStringLiteral("Contrôle de flux : comNone"));
        Configuration* c = Configuration::Instance();
        // The store keeps positions in these lists, not their texts, so the number and order of
        // the items are part of its format: 13 must stay 256000.
        QCOMPARE(c->Combo1->count(), 14);
        QCOMPARE(c->Combo1->itemText(13), QStringLiteral("256000"));
        QCOMPARE(c->Combo5->itemText(3), QStringLiteral("comRTSXOnXOff"));
        QCOMPARE(c->Text1->text(), QStringLiteral("5"));
    }

    void defautsPuisSauvegarde() {
        {
            Banc b;
            QVERIFY(b.demarrer());
            Configuration* c = Configuration::Instance();
            // The button's defaults are not those of an empty store: it proposes 9600 baud, where
            // a start without settings takes 4800. It fills only the window until the save.
            c->Parametres_Defaut_Click();
            QCOMPARE(c->Combo1->currentText(), QStringLiteral("9600"));
            QVERIFY(store().childKeys().isEmpty() && store().allKeys().isEmpty()); // nothing written yet
            c->Sauver_Parametres_Click();
            QSettings s = store();
            const QStringList cles = {QStringLiteral("Vitesse"),        QStringLiteral("Parite"),
                                      QStringLiteral("Bit_Donnee"),     QStringLiteral("Bit_Arret"),
                                      QStringLiteral("Flux"),           QStringLiteral("Port"),
                                      QStringLiteral("Time_Out_Debut"), QStringLiteral("Time_Out_Fin")};
            // Positions in the lists, in the order of cles: 6 is 9600 baud, 2 is parity N, 4 is 8
            // data bits and 0 is 1 stop bit. The port and the two time limits are plain numbers.
            const QStringList valeurs = {QStringLiteral("6"), QStringLiteral("2"), QStringLiteral("4"),
                                         QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                                         QStringLiteral("5"), QStringLiteral("5")};
            for (int i = 0; i < cles.size(); ++i)
                QCOMPARE(s.value(QStringLiteral("Settings/") + cles[i]).toString(), valeurs[i]);
            b.arreter();
        }
        // The next start-up opens the port at 9600 baud; Banc clears the store, so read it here.
        Variable::Parametres_Port = Variable::LireStore();
        QCOMPARE(Variable::TexteReglages(Variable::Parametres_Port), QStringLiteral("9600,N,8,1"));
    }

    void lectureDuStore_data() {
        QTest::addColumn<QString>("cle");
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<QString>("reglages");
        QTest::addColumn<int>("port");
        // Position 3 among the data bits is 7; the other values keep their defaults.
        QTest::newRow("casse de la cle") << "Bit_Donnee"
                                         << "3"
                                         << "4800,N,7,1" << 1;
        // A key in another case is still found: 6 gives 9600 baud.
        QTest::newRow("cle en minuscules") << "vitesse"
                                           << "6"
                                           << "9600,N,8,1" << 1;
        // Ports 1 to 3 are taken as they are; the values tried outside them, 9 here and 0 below,
        // both end on port 4 instead of the default port 1.
        QTest::newRow("port 9 devient Com4") << "Port"
                                             << "9"
                                             << "4800,N,8,1" << 4;
        QTest::newRow("port 0 devient Com4") << "Port"
                                             << "0"
                                             << "4800,N,8,1" << 4;
        QTest::newRow("port 3") << "Port"
                                << "3"
                                << "4800,N,8,1" << 3;
        // The list has 14 speeds, positions 0 to 13, so 20 points at nothing and the speed stays
        // at 4800.
        QTest::newRow("vitesse hors liste") << "Vitesse"
                                            << "20"
                                            << "4800,N,8,1" << 1;
        // The speed is held in 16 bits, whose largest value is 32767; 70000 must neither stop the
        // start-up nor change the speed.
        QTest::newRow("vitesse au-dela de 16 bits") << "Vitesse"
                                                    << "70000"
                                                    << "4800,N,8,1" << 1;
        // Text without a number counts as 0, which is a valid position: parity becomes E, the
        // first item, and not the default N.
        QTest::newRow("texte sans nombre") << "Parite"
                                           << "abc"
                                           << "4800,E,8,1" << 1;
        // Leading blanks are skipped, so this reads as position 2, which is 2 stop bits.
        QTest::newRow("blancs devant") << "Bit_Arret"
                                       << "  2"
                                       << "4800,N,8,2" << 1;
    }
    void lectureDuStore() {
        QFETCH(QString, cle);
        QFETCH(QString, valeur);
        Banc b;
        // Between the constructor, which clears the store, and demarrer, which reads it: in any
        // other place the key would be lost or ignored.
        ecrire(cle, valeur);
        QVERIFY(b.demarrer());
        QTEST(Variable::TexteReglages(Variable::Parametres_Port), "reglages");
        QTEST(b.session().reglages().numero, "port");
        QFETCH(int, port);
        QCOMPARE(b.F()->Label2->text(), QStringLiteral("Port Com  %1").arg(port));
        Configuration* c = Configuration::Instance();
        // The port also has to reach the window's buttons: the fourth is checked for port 4 and
        // for the values brought back to it.
        QCOMPARE(c->Option4->isChecked(), port == 4);
    }

    // Settings keys differ by case on this system, so a save that only added Bit_Donnee would
    // leave two entries for one setting. The old spelling must go, and its value, 1, must be kept
    // under the new one.
    void ecritureRemplaceLesAutresCasses() {
        Banc b;
        ecrire(QStringLiteral("bit_donnee"), QStringLiteral("1"));
        QVERIFY(b.demarrer());
        Configuration::Instance()->Sauver_Parametres_Click();
        QSettings s = store();
        s.beginGroup(QStringLiteral("Settings"));
        QVERIFY(!s.childKeys().contains(QStringLiteral("bit_donnee")));
        QCOMPARE(s.value(QStringLiteral("Bit_Donnee")).toString(), QStringLiteral("1"));
    }

    // The number at the start of the text is taken and the rest ignored: 12abc gives 12, 7.9 is
    // cut to 7 and not rounded, and an empty field gives 0. A sign is accepted.
    void tempsLimites_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("valeur");
        QTest::newRow("12abc") << "12abc" << 12;
        QTest::newRow("vide") << "" << 0;
        QTest::newRow("7.9") << "7.9" << 7;
        QTest::newRow("negatif") << "-3" << -3;
        QTest::newRow("signe plus") << "+3" << 3;
        // Held at the 16-bit maximum. Merely keeping the low 16 bits of 99999999 would give -7937.
        QTest::newRow("trop grand") << "99999999" << 32767;
    }
    void tempsLimites() {
        QFETCH(QString, texte);
        Banc b;
        QVERIFY(b.demarrer());
        Configuration* c = Configuration::Instance();
        c->Text1->setText(texte);
        c->Text2->setText(texte);
        c->Sauver_Parametres_Click();
        QTEST(int(Variable::Parametres_Port.Time_Out_Debut), "valeur");
        QTEST(int(Variable::Parametres_Port.Time_Out_Fin), "valeur");
        QFETCH(int, valeur);
        // The store receives the number that was understood, not the text typed: 12abc is saved as
        // 12.
        QCOMPARE(store().value(QStringLiteral("Settings/Time_Out_Debut")).toString(),
                 QString::number(valeur));
    }

    void vitesseChangeeSansSauver() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        // Opening the configuration closes the port, and going back to the main window opens it
        // again with the values shown, which is how a new speed takes effect.
        f->Command4_Click();
        Configuration* c = Configuration::Instance();
        QVERIFY(c->isVisible());
        QVERIFY(!f->MSComm1->PortOpen());
        c->Combo1->setCurrentIndex(8);
        c->Analyse_Bas_Niveau_Click();
        QVERIFY(f->MSComm1->PortOpen());
        QCOMPARE(f->Label3->text(), QStringLiteral("Vitesse : 19200 Bauds"));
        // The change holds for this run only: the store is still empty, so reading it gives
        // position 5, 4800 baud, and not the 8 chosen above.
        QCOMPARE(Variable::LireStore().Vitesse, qint16(5));
    }

    void aPropos() {
        const QStringList lignes = Configuration::TexteAPropos().split(QStringLiteral("\r\n"));
        QCOMPARE(lignes.size(), 7);
        QCOMPARE(lignes[1], QString(9, QLatin1Char(' ')) + QString(29, QLatin1Char('-')));
        QCOMPARE(lignes[2], QStringLiteral("Communication via le port série."));
        QCOMPARE(lignes[3], QString());
        // A final line break would also add an empty eighth item to the split above.
        QVERIFY(!Configuration::TexteAPropos().endsWith(QStringLiteral("\r\n")));
        Banc b;
        QVERIFY(b.demarrer());
        // The box is modal, so this call returns only once the bench's timer has closed it; its
        // text is then already in boites.
        b.F()->A_Propos_De_Click();
        QCOMPARE(b.boites.size(), 1);
        QVERIFY(b.boites[0].contains(QStringLiteral("Communication via le port série.")));
    }

    // The main window is hidden while the configuration is open, so closing the latter by its
    // frame must not bring it back: no window remains.
    void fermetureParLeCadre() {
        Banc b;
        QVERIFY(b.demarrer());
        b.F()->Command4_Click();
        Configuration::Instance()->close();
        QVERIFY(!b.F()->isVisible());
        QVERIFY(!Configuration::Instance()->isVisible());
    }

    // "&Sauvegarder les paramètres" on a store that cannot take them says so, in French.
    void sauvegardeImpossible_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("raison");
        QTest::newRow("aucun: enregistré sans rien dire") << u"aucun"_s << QString();
        // The settings path needs Ormel to be a folder; a plain file of that name makes it
        // impossible to create Ormel.conf below it.
        QTest::newRow("un fichier à la place du dossier")
            << u"fichier-dossier"_s << u"un élément du chemin n'est pas un dossier"_s;
        QTest::newRow("fichier immuable") << u"fichier-immuable"_s << u"faute de droits suffisants"_s;
        // An immutable folder accepts no new, renamed or deleted entry, even though the file
        // inside carries no flag itself.
        QTest::newRow("dossier immuable") << u"dossier-immuable"_s << u"faute de droits suffisants"_s;
    }
    void sauvegardeImpossible() {
        QFETCH(QString, obstacle);
        QFETCH(QString, raison);
        QTemporaryDir base;
        const QString dossier = base.filePath(u"Ormel"_s);
        const QString fichier = dossier + u"/Ormel.conf"_s;
        // Declared after base so that it is destroyed before it, even when a check returns early:
        // the folder could not be removed while an entry is immutable.
        std::optional<Immuable> immuable;
        if (obstacle == u"fichier-dossier") {
            QFile f(dossier);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (obstacle != u"aucun") {
            QVERIFY(QDir().mkpath(dossier));
            QFile f(fichier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file has to exist before the flag is set, since nothing can be created or
            // written afterwards.
            f.write("[Settings]\nVitesse=3\n");
            f.close();
            immuable.emplace(obstacle == u"fichier-immuable" ? fichier : dossier);
            if (!immuable->pose) QSKIP("this file system does not take the immutable flag");
        }
        // Before the Banc is built, because a path set here serves only the QSettings objects
        // created later.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, base.path());
        // Whatever happens below, the tests that follow get a store of their own again.
        const auto retour = qScopeGuard([] {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reglagesSuivants().path());
        });
        Banc b;
        QVERIFY(b.demarrer());
        Configuration* c = Configuration::Instance();
        c->Parametres_Defaut_Click();
        c->Sauver_Parametres_Click();
        // The save is over, so the flag can go; with no obstacle, or with the plain file, the
        // optional is empty and this does nothing.
        immuable.reset();
        if (raison.isEmpty()) {
            QVERIFY2(b.boites.isEmpty(), qPrintable(b.boites.join(u'\n')));
            // Opened by its full name, to show that the save reached this very file; 6 is the
            // position of 9600 baud, set by the defaults button.
            QSettings lu(fichier, QSettings::NativeFormat);
            QCOMPARE(lu.value(u"Settings/Vitesse"_s).toString(), u"6"_s);
            return;
        }
        QCOMPARE(b.boites.size(), 1);
        QVERIFY2(b.boites[0].startsWith(u"Paramètres non enregistrés : le fichier « %1 »"_s.arg(fichier)),
                 qPrintable(b.boites[0]));
        QVERIFY2(b.boites[0].contains(raison), qPrintable(b.boites[0]));
        // The message must also tell what the next start-up will use, not only why the save
        // failed.
        QVERIFY2(b.boites[0].contains(u"prochain démarrage reprendra"_s), qPrintable(b.boites[0]));
    }

    // The lists keep their place and size and show their longest item whole, closed and open.
    void listesEntieres() {
        Banc b;
        QVERIFY(b.demarrer());
        Configuration* c = Configuration::Instance();
        QCOMPARE(c->Combo5->geometry(), Interface::tw(600, 2280, 1335, 315));
        for (QComboBox* l : {c->Combo1, c->Combo2, c->Combo3, c->Combo4, c->Combo5}) {
            // The closed list and its open view can have different fonts, so each width is
            // measured with the font that draws it. An exact fit is enough when closed; the open
            // view must be wider than the text.
            QVERIFY2(Interface::largeurPlusLongItem(l, l->font()) <= Interface::largeurTexteListe(l),
                     qPrintable(l->objectName()));
            QVERIFY2(l->view()->minimumWidth() > Interface::largeurPlusLongItem(l, l->view()->font()),
                     qPrintable(l->objectName()));
        }
        c->Combo5->setCurrentIndex(3);
        QCOMPARE(c->Combo5->currentText(), u"comRTSXOnXOff"_s);
    }

    // --vitesse-reelle: the built-in simulated robot keeps the port's speed (4800 baud with an
    // empty store) once the program talks to it; without the option it answers at once.
    void vitesseReelle_data() {
        QTest::addColumn<bool>("reelle");
        QTest::addColumn<int>("bauds");
        QTest::newRow("sans l'option") << false << 0;
        QTest::newRow("--vitesse-reelle") << true << 4800;
    }
    void vitesseReelle() {
        QFETCH(bool, reelle);
        QFETCH(int, bauds);
        // The options go through the real command-line reader, so the test covers the way from the
        // written option to the robot's speed.
        const Arguments::Appel appel =
            Arguments::Appel::lire(Arguments::Executable::Ormel,
                                   reelle ? QStringList{u"ormel"_s, u"--simulateur"_s, u"--vitesse-reelle"_s}
                                          : QStringList{u"ormel"_s, u"--simulateur"_s});
        QCOMPARE(appel.issue(), Arguments::Appel::Issue::Mode);
        const Demarrage::Options o = Demarrage::LireOptions(appel);
        Banc b;
        // Only these two options are copied: replacing the whole structure would lose the store
        // that the bench placed in its temporary folder.
        b.options.simulateur = o.simulateur;
        b.options.vitesseReelle = o.vitesseReelle;
        QVERIFY2(b.demarrer(), qPrintable(b.erreur));
        // This is the robot built into the program, not the bench's own on its pseudo-terminal,
        // which Banc starts as well.
        LigneSimulee* robot = b.programme->simulateur();
        QVERIFY(robot);
        // The speed is read only after one confirmed exchange, since the robot takes it when the
        // program talks to it; 0 means that it answers without delay.
        QCOMPARE(b.session().EnvoyerConfirme(u"ADR H0000\r\n"_s), 1);
        QCOMPARE(robot->bauds(), bauds);
    }

    void quitter() {
        Banc b;
        QVERIFY(b.demarrer());
        // This already closes the port and hides the main window. Quitter must leave both so,
        // unlike Analyse_Bas_Niveau_Click, which opens the port again.
        b.F()->Command4_Click();
        Configuration::Instance()->Quitter_Click();
        QVERIFY(!b.F()->isVisible());
        QVERIFY(!b.F()->MSComm1->PortOpen());
    }
};

// Creates the application object before the tests run, which the windows and the bench's timer
// need.
QTEST_MAIN(TstDemarrage)
#include "tst_demarrage.moc"
