#include "app/Demarrage.h"

#include "app/Configuration.h"
#include "app/Variable.h"
#include "arene/FenetreArene.h"
#include "arguments/Arguments.h"
#include "automaton/Magasin.h"
#include "commander/frm_ICMD.h"
#include "compiler/chargeur/SuiviSource.h"
#include "help/Frm_Aide.h"
#include "interface/ChronogrammeCapteurs.h"
#include "interface/FenetreUnique.h"
#include "interface/Interface.h"
#include "interface/Placement.h"
#include "interface/PoseFenetre.h"
#include "interface/Sons.h"
#include "link/Journal.h"
#include "link/Liaison.h"
#include "options/Frm_PicOptions.h"
#include "session/HistoriqueCapteurs.h"
#include "session/Session.h"
#include "sim/LigneAvecSimulateur.h"
#include "sim/LigneSimulee.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/CadreAutomate.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"
#include "texte/Texte.h"

#include <QApplication>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <chrono>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace Demarrage {

namespace {
QPointer<Programme> Le_Programme;
} // namespace

Options LireOptions(const Arguments::Appel& appel) {
    Options o;
    o.simulateur = appel.donnee(u"simulateur");
    o.vitesseReelle = appel.donnee(u"vitesse-reelle");
    o.journal = appel.valeur(u"journal");
    o.magasin = appel.valeur(u"magasin");
    for (const QString& v : appel.valeurs(u"com")) {
        const qsizetype egal = v.indexOf(u'=');
        o.peripheriques[v.left(egal).toInt()] = v.mid(egal + 1);
    }
    return o;
}

void Preparer() {
    Interface::installerPolices();
    QApplication::setStyle(u"Fusion"_s);
    // The old tools' MS Sans Serif 8 is narrower than its Linux twin at the same size: a pixel
    // less keeps every caption inside the control the layout gives it.
    QFont f(u"MS Sans Serif"_s);
    f.setPixelSize(10);
    QApplication::setFont(f);
    qApp->setStyleSheet(u"QComboBox { padding: 0px 0px 0px 3px; } "
                        u"QComboBox::drop-down { width: 14px; } "
                        u"QCheckBox, QRadioButton { spacing: 3px; } "
                        u"QPushButton { padding: 0px; }"_s);
}

// ---------------------------------------------------------------- the owner

Programme* Programme::Courant() {
    return Le_Programme.data();
}

Programme::Programme(const Options& options) : Les_Options(options) {
    Le_Programme = this;
    LaSession = new Session(this);
    LaSession->definirLigne(new Liaison);
    if (!Les_Options.journal.isEmpty()) {
        LeJournal = new Journal(this);
        if (!LeJournal->ouvrir(Les_Options.journal, &Erreur_Journal)) {
            qWarning("%s", qPrintable(Erreur_Journal));
            delete LeJournal;
        } else {
            LaSession->definirJournal(LeJournal);
            // A journal that can no longer be written is said in the window too, once.
            Session* s = LaSession;
            connect(LeJournal, &Journal::echec, s, [s](const QString& m) { s->signaler(m, true); });
        }
    }
    enregistrerFenetres();

    // What the session says about the robot reaches the Instant Commander and the sound player.
    // Delay is the Instant Commander's wait and the sensor report its indicators': both touch the
    // window, which makes it when it does not exist.
    Session& s = *LaSession;
    connect(&s, &Session::delaiDemande, this, [] { frm_ICMD::Instance(); });
    connect(&s, &Session::rapportCapteur, this, [](int octet) {
        if (frm_ICMD* f = frm_ICMD::Instance()) f->afficherCapteurs(octet);
    });
    // Every report is kept a minute for the charts: a change appended, nothing more on the way.
    Historique = new HistoriqueCapteurs(this);
    connect(&s, &Session::rapportCapteur, Historique, &HistoriqueCapteurs::noterRapport);
    // The bit-8 indicator comes after the report's pause: a window closed meanwhile stays closed.
    connect(&s, &Session::choc, this, [](bool present) {
        if (frm_ICMD* f = frm_ICMD::Instance(false)) f->afficherChoc(present);
    });
    connect(&s, &Session::son, this, [](const QString& nom) { Sons::Jouer(nom); });
    // The last window shown was closed: the run ends. Every wait returns, so a sequence still
    // running in a hidden window unwinds instead of keeping the program alive unseen.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::lastWindowClosed, this, [this] { LaSession->terminer(); });
}

Programme::~Programme() {
    delete Chronogramme.data();
    // The arena reads the built-in robot, which goes with this object.
    delete FenetreUnique<FenetreArene>::Instance(false);
    FenetreUnique<FenetreArene>::reinitialiser();
    LaSession->terminer();
    FenetreUnique<frm_Analyse_Bas_Niveau>::reinitialiser();
    FenetreUnique<Configuration>::reinitialiser();
    FenetreUnique<frm_ICMD>::reinitialiser();
    FenetreUnique<Frm_PicOptions>::reinitialiser();
    FenetreUnique<Frm_Aide>::reinitialiser();
    // The built-in robot goes with the session's line.
    delete LaSession;
    LaSession = nullptr;
}

LigneSimulee* Programme::simulateur() const {
    return Simulateur.data();
}

frm_Analyse_Bas_Niveau* Programme::principale() const {
    return Principale.data();
}

Configuration* Programme::configuration() const {
    return LaConfiguration.data();
}

void Programme::enregistrerFenetres() {
    FenetreUnique<Configuration>::definirFabrique([] { return new Configuration; });
    FenetreUnique<frm_Analyse_Bas_Niveau>::definirFabrique([this] {
        auto* f = new frm_Analyse_Bas_Niveau(*LaSession);
        Principale = f;
        // Centred, and on a screen lower than the window, with its title bar on the screen.
        if (const QScreen* ecran = QGuiApplication::primaryScreen())
            f->move(Placement::auCentre(f->size(), ecran->availableGeometry()).topLeft());
        f->automate->definirCheminMagasin(Les_Options.magasin.isEmpty() ? Magasin::CheminParDefaut()
                                                                        : Les_Options.magasin);
        // The load's pace is the user's choice, kept between runs.
        f->chargeur->definirRapide(Variable::LireCle(Variable::Cle_Chargement_Rapide, QString()).trimmed() ==
                                   u"1"_s);
        connect(f->chargeur, &BoutonsChargement::rapideChoisi, this, [](bool rapide) {
            Variable::EcrireCle(Variable::Cle_Chargement_Rapide, rapide ? u"1"_s : u"0"_s);
        });
        cablerChargeur(f->chargeur);
        connect(f, &frm_Analyse_Bas_Niveau::instantCommanderDemande, this, [] {
            if (frm_ICMD* i = frm_ICMD::Instance()) {
                i->show();
                i->raise();
                i->activateWindow();
            }
        });
        connect(f, &frm_Analyse_Bas_Niveau::picOptionsDemande, this, [](bool visible) {
            if (visible)
                Frm_PicOptions::Afficher();
            else if (Frm_PicOptions* o = Frm_PicOptions::Instance(false))
                o->hide();
        });
        connect(f->automate, &CadreAutomate::aideDemandee, this, [] { Frm_Aide::Ouvrir(); });
        connect(f, &frm_Analyse_Bas_Niveau::retourConfiguration, this, [] {
            Configuration* c = Configuration::Instance();
            c->show();
            c->raise();
        });
        connect(f, &frm_Analyse_Bas_Niveau::aProposDemande, this,
                [] { Configuration::Instance()->A_Propos_De_Click(); });
        connect(f, &frm_Analyse_Bas_Niveau::fermeture, this, [] {
            if (Configuration* c = Configuration::Instance(false)) {
                c->FermetureParProgramme = true;
                c->close();
                c->FermetureParProgramme = false;
            }
        });
        connect(f, &frm_Analyse_Bas_Niveau::quitter, this, [] {
            if (Configuration* c = Configuration::Instance(false)) {
                c->FermetureParProgramme = true;
                c->close();
            }
            QCoreApplication::exit(0);
        });
        if (Simulateur) {
            connect(new QShortcut(QKeySequence(Touche_Arene), f), &QShortcut::activated, this, [this] {
                ouvrirArene();
                if (FenetreArene* a = FenetreUnique<FenetreArene>::Instance(false)) a->activateWindow();
            });
            // The built-in robot stops at the breakpoints, found through the program the code
            // window shows; it knows the program's statements for its "Pas".
            connect(f->suivi, &SuiviSource::pointsArretChanges, this, [this] { sourceChangee(); });
        }
        connect(f->suivi, &SuiviSource::arretDuRobot, Historique, &HistoriqueCapteurs::marquer);
        connect(new QShortcut(QKeySequence(Touche_Chronogramme), f), &QShortcut::activated, this,
                &Programme::ouvrirChronogramme);
        return f;
    });
    FenetreUnique<FenetreArene>::definirFabrique([this]() -> FenetreArene* {
        if (!Simulateur) return nullptr;
        // The arena's listing names the robot's bytes with the labels of the program the code
        // window shows, as GetAdr counts them: from the start address shown now.
        auto* f = new FenetreArene(*Simulateur, [this] {
            const std::optional<ProgrammeCompile> p =
                Principale ? Principale->programmeCharge() : std::nullopt;
            return p ? *p : ProgrammeCompile();
        });
        // A window like the others: the program ends with the last one shown, the arena too.
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->definirHistorique(Historique);
        if (Principale) {
            SuiviSource* suivi = Principale->suivi;
            QPointer<SuiviSource> s(suivi);
            f->definirLiensSource({
                [s] { return s ? s->pointsArret() : QList<int>(); },
                [s](int ligne) {
                    if (s) s->basculerPointArret(ligne);
                },
                [s](int adresse, bool tenu, bool decrit) {
                    if (s) s->montrerExecution(adresse, tenu, decrit);
                },
            });
        }
        return f;
    });
    FenetreUnique<frm_ICMD>::definirFabrique([this] {
        frm_ICMD::Liens liens;
        liens.adresseDepart = [this] { return Principale ? Principale->adresseDepart() : u"0100"_s; };
        liens.GetAdr = [this](const QString& l) { return Principale ? Principale->GetAdr(l) : u"XXXX"_s; };
        auto* f = new frm_ICMD(*LaSession, liens);
        placerAuPremierAffichage(f);
        f->Form_Load();
        connect(new QShortcut(QKeySequence(Touche_Chronogramme), f), &QShortcut::activated, this,
                &Programme::ouvrirChronogramme);
        return f;
    });
    FenetreUnique<Frm_Aide>::definirFabrique([this] {
        auto* f = new Frm_Aide;
        placerAuPremierAffichage(f);
        return f;
    });
    FenetreUnique<Frm_PicOptions>::definirFabrique([this] {
        auto* f = new Frm_PicOptions(*LaSession);
        placerAuPremierAffichage(f);
        connect(f, &Frm_PicOptions::caseADecocher, this, [this] {
            if (Principale) Principale->picOptionsFermee();
        });
        return f;
    });
}

void Programme::cablerChargeur(BoutonsChargement* b) {
    using Sequence = BoutonsChargement::Sequence;
    Chargement* c = &b->chargement();
    // A sequence of the loader's buttons holds the Instant Commander while it runs: closing the
    // window meanwhile only hides it, and stops a load or a RUN_IN. A RUN_IN or an END clicked
    // during a load holds it too, and lets go of its own hold only.
    connect(b, &BoutonsChargement::sequenceCommence, this, [this, b, c](Sequence s, bool montrer) {
        frm_ICMD* i = frm_ICMD::Instance();
        SequenceTenue tenue;
        tenue.garde = std::make_unique<frm_ICMD::Occupation>(i);
        if (i && s != Sequence::Arret)
            tenue.interruption = connect(i, &frm_ICMD::fermetureDemandee, c, &Chargement::Interrompre);
        Sequences.push_back(std::move(tenue));
        if (!i || s != Sequence::Chargement) return;
        b->definirFenetreSequence(i);
        if (montrer) {
            i->show();
            i->raise();
        }
    });
    connect(b, &BoutonsChargement::sequenceFinie, this, [this](Sequence s) {
        if (s == Sequence::Chargement)
            if (frm_ICMD* i = frm_ICMD::Instance(false)) i->finProgression();
        if (Sequences.empty()) return;
        disconnect(Sequences.back().interruption);
        Sequences.pop_back();
    });
    // Its boxes and its caption show where a load stands, as they always did.
    connect(c, &Chargement::champs, this, [](const QString& adresse, const QString& donnee) {
        if (frm_ICMD* i = frm_ICMD::Instance(false)) i->montrerChamps(adresse, donnee);
    });
    connect(c, &Chargement::progression, this, [](int ecrits, int total, const QString& adresse) {
        if (frm_ICMD* i = frm_ICMD::Instance(false)) i->montrerProgression(ecrits, total, adresse);
    });
    // Only a window that exists follows the field: its Load copies the field when it is made.
    connect(b, &BoutonsChargement::adresseDepartChangee, this, [](const QString& texte) {
        if (frm_ICMD* i = frm_ICMD::Instance(false)) i->suivreAdresseDepart(texte);
    });
}

void Programme::sourceChangee() {
    if (!Simulateur || !Principale) return;
    const std::optional<ProgrammeCompile> p = Principale->programmeCharge();
    Simulateur->definirSource(p ? Executeur::instructionsDe(*p) : QList<Executeur::Instruction>(),
                              Principale->suivi->adressesPointsArret());
    if (FenetreArene* a = FenetreUnique<FenetreArene>::Instance(false)) a->programmeChange();
}

bool Programme::demarrerSimulateur(QString* erreur) {
    // The robot answers in the program's own process, on every system, behind the device name
    // that the port selected at start-up is given; the other port numbers keep their devices.
    auto* ligne = new LigneAvecSimulateur;
    LaSession->definirLigne(ligne);
    Simulateur = &ligne->simulateur();
    // What a user with a robot would see: the speed the port is set to, a 24C256's write cycle.
    if (Les_Options.vitesseReelle) {
        Simulateur->suivreReglagesLigne(true);
        Simulateur->definirTempsEcriture(std::chrono::milliseconds(Ecriture_Simulateur_ms));
    }
    if (erreur) erreur->clear();
    return true;
}

QString Programme::peripherique(int numero) const {
    if (Les_Options.peripheriques.contains(numero)) return Les_Options.peripheriques.value(numero);
    const QString v = Variable::LireCle(u"Com%1"_s.arg(numero), QString()).trimmed();
    return v.isEmpty() ? Liaison::peripheriqueParDefaut(numero) : v;
}

ReglagesLiaison Programme::reglages(const Parametres& p) const {
    ReglagesLiaison r;
    r.numero = p.Port;
    r.peripherique = peripherique(qBound<int>(1, p.Port, 4));
    r.reglages = Variable::TexteReglages(p);
    r.flux = p.Flux;
    r.nomFlux = p.Flux >= 0 && p.Flux < Variable::Flux().size() ? Variable::Flux()[p.Flux] : QString();
    return r;
}

void Programme::ouvrirPrincipale() {
    frm_Analyse_Bas_Niveau* m = frm_Analyse_Bas_Niveau::Instance();
    LaSession->definirReglages(reglages(Variable::Parametres_Port));
    m->Initialisation_Affichage_Page();
    m->show();
    m->raise();
}

namespace {

// The frame a window not shown yet is to get is counted as the one around the main window: the
// same manager frames them all.
using Placement::cadreDe;
using Placement::encadree;
using Placement::poser;
using Placement::tailleDe;

Placement::Fenetre sorte(const QWidget* w) {
    using Placement::Fenetre;
    if (qobject_cast<const frm_Analyse_Bas_Niveau*>(w)) return Fenetre::Principale;
    if (qobject_cast<const FenetreArene*>(w)) return Fenetre::Arene;
    if (qobject_cast<const frm_ICMD*>(w)) return Fenetre::InstantCommander;
    if (qobject_cast<const ChronogrammeCapteurs*>(w)) return Fenetre::Chronogramme;
    if (qobject_cast<const Frm_PicOptions*>(w)) return Fenetre::Options;
    if (qobject_cast<const Frm_Aide*>(w)) return Fenetre::Aide;
    return Fenetre::Autre;
}

// The program's other windows on the screen now, frames included, the most used first: its
// message boxes stand over the window they belong to and are left out.
QList<QRect> fenetresMontrees(const QWidget* principale, const QWidget* sauf) {
    QList<Placement::Montree> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != principale && w != sauf && w->isVisible() && w->windowType() == Qt::Window)
            r << Placement::Montree{sorte(w), w->frameGeometry()};
    return Placement::parUsage(r);
}

// Runs an action at the first showing of the window it watches, before the window reaches the
// screen, then lets go.
class AuPremierAffichage : public QObject {
public:
    AuPremierAffichage(QWidget* fenetre, std::function<void(QWidget*)> action)
        : QObject(fenetre), Action(std::move(action)) {
        fenetre->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o == parent()) {
            o->removeEventFilter(this);
            Action(static_cast<QWidget*>(o));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(QWidget*)> Action;
};

} // namespace

void Programme::placerAuPremierAffichage(QWidget* fenetre) {
    new AuPremierAffichage(fenetre, [this](QWidget* w) { placer(w); });
}

void Programme::placer(QWidget* fenetre) {
    if (!Principale || !Principale->isVisible()) return; // where the system puts it
    const QScreen* ecran = Principale->screen();
    if (!ecran) return;
    const QRect zone = ecran->availableGeometry();
    const QMargins cadre = cadreDe(Principale);
    const QRect r = Placement::auMieux(fenetre->size() + tailleDe(cadre), Principale->frameGeometry(),
                                       fenetresMontrees(Principale, fenetre), zone);
    poser(fenetre, r, cadre, zone);
}

void Programme::ouvrirArene(bool devant, bool auDemarrage) {
    FenetreArene* a = FenetreUnique<FenetreArene>::Instance();
    if (!a) return;
    if (!a->isVisible() && Principale && Principale->isVisible())
        if (const QScreen* ecran = Principale->screen()) {
            const QRect zone = ecran->availableGeometry();
            const QRect principale = Principale->frameGeometry();
            const QMargins cadre = cadreDe(Principale);
            const QSize minimum = a->minimumSizeHint().expandedTo(a->minimumSize()) + tailleDe(cadre);
            // As high as its column needs to show whole: the panel of what the robot holds at a
            // stop takes room under the listing.
            const QSize prefere = a->tailleEntiere() + tailleDe(cadre);
            const QList<QRect> autres = fenetresMontrees(Principale, a);
            QRect arene;
            if (auDemarrage && autres.isEmpty()) {
                // Beside the main window, which moves over for it on a screen too narrow for both
                // where they stand, at start-up only: later it stays where the user has it. The
                // Instant Commander, which opens later, is given a free place where one is left.
                const QSize instantCommander =
                    QSize(Interface::px(frm_ICMD::Largeur_Twips), Interface::px(frm_ICMD::Hauteur_Twips)) +
                    tailleDe(cadre);
                const Placement::Depart d =
                    Placement::depart(principale, minimum, prefere, instantCommander, zone);
                if (d.principale != principale) poser(Principale, d.principale, cadre, zone);
                arene = d.arene;
            } else {
                // Brought back once closed: among the windows shown, the main window where it is.
                arene = Placement::redimensionnable(minimum, prefere, principale, autres, zone);
            }
            poser(a, arene, cadre, zone);
        }
    a->show();
    if (devant)
        a->raise();
    else if (Principale)
        Principale->raise(); // on a screen too small for both, the window the user works in
}

void Programme::ouvrirChronogramme() {
    if (!Chronogramme) {
        Chronogramme = new ChronogrammeCapteurs(Historique);
        Chronogramme->setAttribute(Qt::WA_DeleteOnClose);
        Chronogramme->setWindowTitle(u"Capteurs dans le temps"_s);
        Chronogramme->resize(560, Chronogramme->minimumHeight() + 8);
        placerAuPremierAffichage(Chronogramme);
    }
    Chronogramme->show();
    Chronogramme->raise();
    Chronogramme->activateWindow();
}

void Programme::demarrer() {
    LaSession->Fin_Programme = false;
    Variable::Parametres_Port = Variable::LireStore();
    Configuration* config = Configuration::Instance();
    LaConfiguration = config;
    frm_Analyse_Bas_Niveau* principale = frm_Analyse_Bas_Niveau::Instance();
    principale->setAttribute(Qt::WA_QuitOnClose, true);
    // The built-in simulated robot stands behind the port selected at start-up.
    if (Simulateur)
        Les_Options.peripheriques[qBound<int>(1, Variable::Parametres_Port.Port, 4)] =
            LigneAvecSimulateur::peripherique();
    config->Combo1->addItems(Variable::Vitesses());
    config->Combo2->addItems(Variable::Parites());
    config->Combo3->addItems(Variable::BitsDonnee());
    config->Combo4->addItems(Variable::BitsArret());
    config->Combo5->addItems(Variable::Flux());
    config->show();
    config->Affiche_Parametres();
    // A journal asked for and not opened is told in the window too, in its box once it is up.
    if (!Erreur_Journal.isEmpty())
        LaSession->signaler(Texte::clore(Erreur_Journal) + u" La session continue sans journal."_s, true);
    config->Analyse_Bas_Niveau_Click();
    if (Simulateur) ouvrirAreneAuDemarrage();
}

void Programme::ouvrirAreneAuDemarrage() {
    // A window manager frames the main window a moment after it is shown, and the arena's place
    // is counted with that frame: the arena waits for it a short while. Without a manager there
    // is no frame to wait for, and the arena opens after that while all the same.
    constexpr int Intervalle_ms = 10;
    constexpr int Essais = 30;
    if (!Principale || encadree(Principale)) {
        ouvrirArene(false, true);
        return;
    }
    auto* attente = new QTimer(this);
    attente->setInterval(Intervalle_ms);
    connect(attente, &QTimer::timeout, this, [this, attente, essais = 0]() mutable {
        if (Principale && !encadree(Principale) && ++essais < Essais) return;
        attente->deleteLater();
        attente->stop();
        ouvrirArene(false, true);
    });
    attente->start();
}

Programme* Demarrer(const Options& options, QString* erreur) {
    Arreter();
    auto* p = new Programme(options);
    if (options.simulateur && !p->demarrerSimulateur(erreur)) {
        delete p;
        return nullptr;
    }
    p->demarrer();
    return p;
}

void Arreter() {
    // Deleting a window deletes the boxes it owns: hold every top-level window by a guarded
    // pointer and skip those already gone.
    QList<QPointer<QWidget>> fenetres;
    for (QWidget* w : QApplication::topLevelWidgets())
        fenetres << w;
    if (Le_Programme) Le_Programme->session().terminer();
    for (const QPointer<QWidget>& w : fenetres)
        if (w && w->objectName() == u"frm_Analyse_Bas_Niveau"_s) delete w.data();
    for (const QPointer<QWidget>& w : fenetres)
        if (w) delete w.data();
    delete Le_Programme.data();
}

} // namespace Demarrage
