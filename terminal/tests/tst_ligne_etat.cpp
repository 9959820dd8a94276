// What the main window says: the status line's one line, its tooltip, and the one box that
// needs the user's eye.
#include "app/Configuration.h"
#include "app/tests/Banc.h"
#include "automaton/Interpreteur.h"
#include "automaton/Magasin.h"
#include "commander/frm_ICMD.h"
#include "compiler/chargeur/Chargement.h"
#include "link/Journal.h"
#include "link/Liaison.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include "texte/Texte.h"

#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The box is looked up by object name on each call, so no test keeps a pointer to a box that may
// since have been destroyed. The result is null while the window has no child of that name.
QMessageBox* boite(frm_Analyse_Bas_Niveau* f) {
    return f->findChild<QMessageBox*>(u"Message_Liaison"_s);
}

// A missing box and a hidden one count alike, so QTRY_VERIFY can poll this before the box exists
// and after it has gone.
bool boiteVisible(frm_Analyse_Bas_Niveau* f) {
    QMessageBox* b = boite(f);
    return b && b->isVisible();
}

// The simulated robot's device names are the longest a user commonly meets.
const QString Peripherique_Long = u"/tmp/ormel-robot-Xq3ZbT/ttyRobot-Xq3ZbT"_s;

// Hands back the link's own error text after an attempt to open. The result of ouvrir is not
// looked at: if no error were left, the empty text would fail the first check of
// premierePhraseEntiere.
QString refusLiaison(const QString& peripherique, const QString& reglages) {
    Liaison l;
    ReglagesLiaison r;
    r.numero = 2;
    r.peripherique = peripherique;
    r.reglages = reglages;
    l.ouvrir(r);
    return l.derniereErreur();
}

// Gets a real loss message by opening the simulated robot's port and then hanging up. QVERIFY
// cannot be used in a function that returns a value, so each failed step gives an empty string,
// which premierePhraseEntiere refuses.
QString liaisonPerdue() {
    RobotSimule robot;
    if (!robot.demarrer()) return {};
    Liaison l;
    ReglagesLiaison r;
    r.peripherique = robot.chemin();
    if (!l.ouvrir(r)) return {};
    robot.raccrocher();
    // qWaitFor keeps the event loop running while it polls, so the link can learn of the loss; the
    // wait gives up after 10 s.
    if (!QTest::qWaitFor([&] { return !l.PortOpen(); }, 10000)) return {};
    return l.derniereErreur();
}

// No port is opened on this session, which the row with code "01 " and address 0100 relies on:
// both arguments are usable there, so the closed port is what remains to be refused.
QString refusChargement(const QString& code, const QString& depart) {
    Session s;
    Chargement c(s, s.panneau());
    return c.Charger(code, depart).message;
}

QString refusPendantUnChargement() {
    Session s;
    // The reservation lasts as long as this pointer, so it must stay in scope until the busy
    // message has been built.
    const std::unique_ptr<Exclusivite> jeton = s.reserver(u"Load"_s);
    // The command is 200 letters and a CR, cut down by extrait before it enters the sentence, so
    // the row covers a send far too long to quote whole.
    return s.messageOccupee(u"L'envoi de « %1 »"_s.arg(Texte::extrait(QString(200, u'A') + u"\r"_s)));
}

} // namespace

class TstLigneEtat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { preparerEssais(); }

    // Every kind of message keeps a first sentence that the status line shows whole; the
    // tooltip holds the whole text, and no message doubles its punctuation.
    void premierePhraseEntiere_data() {
        QTest::addColumn<QString>("message");
        QTemporaryDir d;
        const QString dossier = d.filePath(u"un-dossier-au-nom-assez-long-pour-la-ligne/PROG.AUT"_s);
        QDir().mkpath(dossier);
        const QString sansEntete = d.filePath(u"PROG.AUT"_s);
        {
            QFile f(sansEntete);
            f.open(QIODevice::WriteOnly);
            f.write("MR 1\nEND\n");
        }
        QString lecture, absent, sansProgramme, ecriture, journal;
        Magasin::Lire(dossier, &lecture);
        Magasin::Lire(d.filePath(u"absent/PROG.AUT"_s), &absent);
        Magasin::Lire(sansEntete, &sansProgramme);
        Magasin::Ecrire(dossier, {}, &ecriture);
        Journal j;
        j.ouvrir(d.path(), &journal);

        QTest::newRow("port absent") << refusLiaison(u"/dev/ormel-aucun-port"_s, u"9600,N,8,1"_s);
        QTest::newRow("1,5 bit d'arrêt") << refusLiaison(Peripherique_Long, u"9600,N,8,1.5"_s);
        QTest::newRow("4 bits de données") << refusLiaison(Peripherique_Long, u"9600,N,4,1"_s);
        QTest::newRow("liaison perdue") << liaisonPerdue();
        QTest::newRow("envoi refusé pendant un chargement") << refusPendantUnChargement();
        QTest::newRow("rien à charger") << refusChargement(Texte_Initial_Code, u"0100"_s);
        QTest::newRow("adresse de départ invalide") << refusChargement(u"01 "_s, QString(60, u'Z'));
        QTest::newRow("chargement port fermé") << refusChargement(u"01 "_s, u"0100"_s);
        QTest::newRow("RETURN sans GOSUB") << Interpreteur::MessageRetourSansAppel();
        QTest::newRow("trop d'appels") << Interpreteur::MessageTropDAppels();
        QTest::newRow("script trop long") << Interpreteur::MessageTropLong(40000);
        QTest::newRow("test de bit illisible")
            << Interpreteur::MessageBitInvalide(u"IFBIT "_s + QString(90, u'X'));
        QTest::newRow("une étiquette ignorée") << Interpreteur::MessageEtiquettesIgnorees(1);
        QTest::newRow("fin après un avertissement")
            << Interpreteur::MessageFin(Interpreteur::MessageBitInvalide(u"IFNBIT X"_s));
        QTest::newRow("magasin illisible") << lecture;
        QTest::newRow("magasin absent") << absent;
        QTest::newRow("magasin sans programme") << sansProgramme;
        QTest::newRow("magasin non enregistré") << ecriture;
        QTest::newRow("journal impossible")
            << Texte::clore(journal) + u" La session continue sans journal."_s;
        Journal plein;
        plein.ouvrir(u"/dev/full"_s, nullptr);
        plein.vider();
        QTest::newRow("journal qui ne s'écrit plus") << plein.erreur();
    }
    void premierePhraseEntiere() {
        QFETCH(QString, message);
        QVERIFY(!message.isEmpty());
        if (!B) {
            B = std::make_unique<Banc>();
            QVERIFY2(B->demarrer(), qPrintable(B->erreur));
        }
        frm_Analyse_Bas_Niveau* f = B->F();
        f->Signaler(message, false);
        const QString phrase = Texte::premierePhrase(message);
        QCOMPARE(f->Etat->text(), phrase);
        QVERIFY2(QFontMetrics(f->Etat->font()).horizontalAdvance(phrase) <= f->Etat->contentsRect().width(),
                 qPrintable(phrase));
        QCOMPARE(f->Etat->toolTip(), message);
        static const QRegularExpression doublee(u"[.…:;,!?]\\s*[.:;,]|\\s[.,]"_s);
        QVERIFY2(!doublee.match(message).hasMatch(), qPrintable(message));
    }
    void cleanupTestCase() { B.reset(); }

    // A sentence too long for the line is cut with "…" rather than by the window's edge.
    void phraseTropLongue() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        // The first sentence is 407 characters, 400 of them one unbroken word, so it cannot be
        // made to fit by stopping at a blank. "Suite." lies beyond that sentence and must still
        // reach the tooltip.
        const QString longue = u"Début "_s + QString(400, u'x') + u". Suite."_s;
        f->Signaler(longue, false);
        QVERIFY(f->Etat->text().endsWith(u'…'));
        QVERIFY(QFontMetrics(f->Etat->font()).horizontalAdvance(f->Etat->text()) <=
                f->Etat->contentsRect().width());
        QCOMPARE(f->Etat->toolTip(), longue);
    }

    // A port that will not open at start-up fails before the window is shown: the box comes
    // once the window is up, with the whole message.
    void portAbsentAuDemarrage() {
        Banc b;
        // The option has to be set before demarrer, which opens the port. demarrer must still
        // succeed, since a port that does not open is not a failed start.
        b.options.peripheriques[1] = u"/dev/ormel-aucun-port"_s;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        QVERIFY(!f->MSComm1->PortOpen());
        QTRY_VERIFY(boiteVisible(f));
        // The link's message is the single reference: the box and the tooltip must carry it whole,
        // the line its first sentence.
        const QString m = f->MSComm1->derniereErreur();
        QCOMPARE(boite(f)->text(), m);
        QVERIFY2(m.contains(u"Ports série présents sur cette machine"_s), qPrintable(m));
        QCOMPARE(f->Etat->text(), Texte::premierePhrase(m));
        QCOMPARE(f->Etat->toolTip(), m);
    }

    // The same on "&Analyse du Port COM", and the box goes once the port opens again.
    void boiteDuPortFermeeQuandIlSOuvre() {
        Banc b;
        // Port 2 alone gets the missing device, so the same window can fail on it and then recover
        // on port 1.
        b.options.peripheriques[2] = u"/dev/ormel-aucun-port"_s;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        // Command4_Click goes back to the configuration window and closes the port. The option
        // ticked there takes effect when Analyse_Bas_Niveau_Click opens a port again.
        f->Command4_Click();
        Configuration::Instance()->Option2->setChecked(true);
        Configuration::Instance()->Analyse_Bas_Niveau_Click();
        QTRY_VERIFY(boiteVisible(f));
        QVERIFY(boite(f)->text().contains(u"/dev/ormel-aucun-port"_s));
        f->Command4_Click();
        Configuration::Instance()->Option1->setChecked(true);
        Configuration::Instance()->Analyse_Bas_Niveau_Click();
        QVERIFY(f->MSComm1->PortOpen());
        // Nothing here clicks the box away: it has to close as a result of the port opening.
        QTRY_VERIFY(!boiteVisible(f));
        QCOMPARE(f->Etat->text(), u"Port Com 1 ouvert (%1)."_s.arg(b.robot.chemin()));
    }

    // Every try says it the same way, the box left open or not: the last box goes when the
    // user goes back to the settings, and the next failure opens one over the window again,
    // with the list of the ports present, beside the status line.
    void portAbsentAChaqueEssai() {
        Banc b;
        b.options.peripheriques[2] = u"/dev/ormel-aucun-port"_s;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        for (int essai = 0; essai < 3; ++essai) {
            f->Command4_Click();
            QVERIFY(!boiteVisible(f));
            Configuration::Instance()->Option2->setChecked(true);
            Configuration::Instance()->Analyse_Bas_Niveau_Click();
            QTRY_VERIFY(boiteVisible(f));
            const QString m = f->MSComm1->derniereErreur();
            QVERIFY2(m.startsWith(u"Le port Com 2 (/dev/ormel-aucun-port) ne peut pas être ouvert"_s), qPrintable(m));
            QVERIFY2(m.contains(u"Ports série présents sur cette machine"_s), qPrintable(m));
            QCOMPARE(boite(f)->text(), m);
            QCOMPARE(f->Etat->text(), Texte::premierePhrase(m));
        }
    }

    // "Liaison perdue" does not stay up once the user has reopened the port; a load's box does.
    void boiteDeLiaisonPerdue() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        b.robot.raccrocher();
        QTRY_VERIFY(boiteVisible(f));
        QVERIFY(boite(f)->text().startsWith(u"Liaison perdue"_s));
        // The robot has to be back before the port is reopened, or the opening would find nobody
        // at the other end.
        QVERIFY(b.robot.revenir());
        f->Command4_Click();
        Configuration::Instance()->Analyse_Bas_Niveau_Click();
        QVERIFY(f->MSComm1->PortOpen());
        QTRY_VERIFY(!boiteVisible(f));

        // This message comes from a load and not from the port, so reopening the port settles
        // nothing about it and its box must stay.
        b.session().signaler(u"Chargement terminé avec des erreurs : 1 octet envoyé."_s, true);
        QTRY_VERIFY(boiteVisible(f));
        f->Command4_Click();
        Configuration::Instance()->Analyse_Bas_Niveau_Click();
        QVERIFY(f->MSComm1->PortOpen());
        // A box that stays up gives nothing to wait for, so the test lets 50 ms of events pass; a
        // closing queued by the reopening would have taken effect by then.
        Banc::patienter(50);
        QVERIFY(boiteVisible(f));
    }

    // A journal that cannot be opened is said in the window too, not only on standard error.
    void journalImpossible() {
        Banc b;
        // A directory serves as the journal's path again. The start must succeed all the same, as
        // the session goes on without a journal.
        b.options.journal = b.dossier.path();
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        QTRY_VERIFY(boiteVisible(f));
        // The fixed beginning and end of the text are compared, and the reason between them is
        // left open.
        QVERIFY2(
            boite(f)->text().startsWith(u"Impossible d'ouvrir le journal « %1 » : "_s.arg(b.dossier.path())),
            qPrintable(boite(f)->text()));
        QVERIFY(boite(f)->text().endsWith(u"La session continue sans journal."_s));
        QCOMPARE(b.programme->erreurJournal().isEmpty(), false);
    }

    // The journal of a session whose link was lost has each event once.
    void journalDUneLiaisonPerdue() {
        Banc b;
        const QString chemin = b.dossier.filePath(u"session.journal"_s);
        b.options.journal = chemin;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Text1->definirTexte(u"MF1\r"_s);
        f->Command2_Click();
        QVERIFY(b.attendreLignes(1));
        b.robot.raccrocher();
        QTRY_VERIFY(boiteVisible(f));
        Banc::patienter(3 * Liaison::Intervalle_Vie_ms);
        QVERIFY(b.programme->journal()->vider());
        QFile j(chemin);
        QVERIFY(j.open(QIODevice::ReadOnly));
        const QStringList lignes = QString::fromUtf8(j.readAll()).split(u'\n', Qt::SkipEmptyParts);
        const auto compte = [&](const QString& t) {
            return std::count_if(lignes.begin(), lignes.end(),
                                 [&](const QString& l) { return l.contains(t); });
        };
        QCOMPARE(compte(u" -- Liaison perdue"_s), 1);
        QCOMPARE(compte(u" >> MF1<CR>"_s), 1);
        QCOMPARE(compte(u" -- début de session"_s), 1);
    }

    // A journal that can no longer be written is said in the window, once, and the session goes on.
    void journalQuiNeSEcritPlus() {
        Banc b;
        b.options.journal = u"/dev/full"_s;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        QTRY_VERIFY(boiteVisible(f));
        const QString attendu =
            u"Le journal « /dev/full » ne peut plus être écrit : plus de place sur le "
            u"disque. Il a reçu 0 octet de cette session ; la session continue sans journal."_s;
        QCOMPARE(boite(f)->text(), attendu);
        QCOMPARE(f->Etat->toolTip(), attendu);
        boite(f)->accept();
        f->Text1->definirTexte(u"MF1\r"_s);
        f->Command2_Click();
        QVERIFY(b.attendreLignes(1));
        Banc::patienter(2 * Journal::Delai_Ecriture_ms);
        QVERIFY(!boiteVisible(f));
    }

    // Both at start-up: one box says both.
    void journalEtPortImpossibles() {
        Banc b;
        b.options.journal = b.dossier.path();
        b.options.peripheriques[1] = u"/dev/ormel-aucun-port"_s;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        // The window has a single box to find by name, so the two failures must be joined in one
        // text, the journal's first.
        QTRY_VERIFY(boiteVisible(f));
        QVERIFY(boite(f)->text().startsWith(u"Impossible d'ouvrir le journal"_s));
        QVERIFY(boite(f)->text().contains(f->MSComm1->derniereErreur()));
    }

    // Each operation of the window leaves its own outcome, so that no older one stays in sight.
    void issueDeChaqueOperation() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        f->Signaler(u"Programme lancé à l'adresse 0100."_s);
        f->Text1->definirTexte(u"MF1\r"_s);
        f->Command2_Click();
        QCOMPARE(f->Etat->text(), u"« MF1<CR> » envoyé."_s);
        f->Label13_Click();
        QCOMPARE(f->Etat->text(), u"« Adresse » : 0100 envoyée, le robot a répondu « OK »."_s);
        f->Text3->definirTexte(u"MR 1\r\nEND\r\n"_s);
        f->Command11_Click();
        QCOMPARE(f->Etat->text(), u"Compilé : 4 octets, aucune ligne à revoir."_s);
        f->Text3->definirTexte(u"MR 1\r\nmr 2\r\nINCONNU\r\nA:\r\nA:\r\n"_s);
        f->Command11_Click();
        QCOMPARE(f->Etat->text(), u"Compilé : 6 octets, 3 lignes à revoir, la première ligne 2 (F8 : la suivante)."_s);
        QVERIFY2(f->Etat->toolTip().contains(u"\nligne 2 : "_s), qPrintable(f->Etat->toolTip()));
        QVERIFY2(f->Etat->toolTip().contains(u"\nligne 3 : "_s), qPrintable(f->Etat->toolTip()));
        f->Text3->definirTexte(u"MR 1\r\nINCONNU\r\n"_s);
        f->Command11_Click();
        QCOMPARE(f->Etat->text(), u"Compilé : 4 octets, 1 ligne à revoir : la ligne 2 (F8)."_s);
    }

    // The Instant Commander's EEPROM buttons say theirs too: what the robot did not confirm, and
    // where it says it stands.
    void issueDuPanneau_data() {
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("robot"); // where the robot's pointer stands first, or "muet"
        QTest::addColumn<QString>("etat");
        QTest::newRow("0000") << u"Command24"_s << u"0100"_s << QString()
                              << u"« 0000 » : le robot a confirmé, il est à l'adresse 0000."_s;
        QTest::newRow("adresse de départ") << u"Command18"_s << u"0000"_s << QString()
                                           << u"« 0100 » : le robot a confirmé, il est à l'adresse 0100."_s;
        QTest::newRow("+") << u"Command21"_s << u"00FF"_s << QString()
                           << u"« + » : le robot a confirmé, il est à l'adresse 0100."_s;
        // From 010E, AH 01 leaves the low byte 0E: AH is not confirmed, AL 00 brings the robot
        // to the box's 0100 all the same.
        QTest::newRow("+, robot ailleurs")
            << u"Command21"_s << u"00FF"_s << u"010E"_s
            << u"« + » : le robot n'a pas confirmé « AH 01 » après 3 essais, mais il est bien à l'adresse 0100."_s;
        // The robot keeps its low byte 00: after AH 01 it stands at 0100, not at the field's 0105.
        QTest::newRow("AdrH seul") << u"Command19"_s << u"0105"_s << QString()
                                   << u"« AdrH » : le robot n'a pas confirmé « AH 01 » après 3 essais ; il "
                                      u"est à l'adresse 0100, pas à "
                                      u"0105."_s;
        QTest::newRow("robot muet")
            << u"Command20"_s << u"0100"_s << u"muet"_s
            << u"« AdrL » : le robot n'a pas confirmé « AL 00 » après 3 essais ; il n'a pas dit où est son "
               u"adresse."_s;
        QTest::newRow("Write") << u"Command17"_s << u"0000"_s << QString()
                               << u"« Write » : octet 3F écrit à l'adresse 0000, le robot l'a renvoyé."_s;
        QTest::newRow("Read")
            << u"Command16"_s << u"0000"_s << QString()
            << u"« Read » envoyé : la réponse du robot s'affiche dans la zone de réception."_s;
        QTest::newRow("runProg")
            << u"Command23"_s << u"0000"_s << QString()
            << u"« runProg » : « RU » envoyé, le robot lance le programme à son adresse courante."_s;
    }
    void issueDuPanneau() {
        QFETCH(QString, bouton);
        QFETCH(QString, champ);
        QFETCH(QString, robot);
        QFETCH(QString, etat);
        Banc b;
        QVERIFY(b.demarrer());
        if (robot == u"muet"_s) {
            RobotSimule::Fautes f;
            f.muet = true;
            b.robot.definirFautes(f);
        } else if (!robot.isEmpty()) {
            QCOMPARE(b.session().EnvoyerConfirme(u"AH %1\r"_s.arg(robot.left(2))), 1);
            QCOMPARE(b.session().EnvoyerConfirme(u"AL %1\r"_s.arg(robot.right(2))), 1);
            QTRY_COMPARE(b.robot.adresseCourante(), robot.toInt(nullptr, 16));
        }
        frm_ICMD* i = b.ICMD();
        i->Text3->setText(champ);
        i->Text4->setText(u"3F"_s);
        b.F()->Signaler(u"Programme lancé à l'adresse 0100."_s);
        auto* bt = i->findChild<QPushButton*>(bouton);
        QVERIFY(bt);
        bt->click();
        QCOMPARE(b.F()->Etat->toolTip(), etat);
    }

    // A fixed single border, centred on the screen.
    void fenetreFixeEtCentree() {
        Banc b;
        QVERIFY(b.demarrer());
        frm_Analyse_Bas_Niveau* f = b.F();
        const QSize taille(Interface::px(10920), Interface::px(8055));
        // Equal minimum and maximum sizes make the window fixed; checking its present size alone
        // would also pass for one that can be resized.
        QCOMPARE(f->minimumSize(), taille);
        QCOMPARE(f->maximumSize(), taille);
        QCOMPARE(f->size(), taille);
        // Placed before the frame is known: centred to within the frame's margins.
        const QPoint ecart =
            f->geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        // The frame's total width and height serve as the tolerance. Where the platform draws no
        // frame they are 0, and the two centres must coincide.
        const QSize cadre = f->frameGeometry().size() - f->size();
        QVERIFY2(qAbs(ecart.x()) <= cadre.width() && qAbs(ecart.y()) <= cadre.height(),
                 qPrintable(u"%1,%2"_s.arg(ecart.x()).arg(ecart.y())));
    }

private:
    // Null until the first row of premierePhraseEntiere starts it; released in cleanupTestCase.
    std::unique_ptr<Banc> B;
};

QTEST_MAIN(TstLigneEtat)
#include "tst_ligne_etat.moc"
