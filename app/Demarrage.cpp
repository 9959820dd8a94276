#include "app/Demarrage.h"

#include "app/Configuration.h"
#include "app/Variable.h"
#include "arene/FenetreArene.h"
#include "arguments/Arguments.h"
#include "automaton/Magasin.h"
#include "commander/frm_ICMD.h"
#include "help/Frm_Aide.h"
#include "interface/FenetreUnique.h"
#include "interface/Interface.h"
#include "interface/Sons.h"
#include "link/Journal.h"
#include "link/Liaison.h"
#include "options/Frm_PicOptions.h"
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

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace Demarrage {

namespace {
QPointer<Programme> Le_Programme;

// The arena's listing names the robot's bytes with the labels of the program the code window
// shows, as GetAdr counts them: from the start address shown now, where "Load" puts it.
ProgrammeCompile programmeCompile(const frm_Analyse_Bas_Niveau* f) {
    const ProgrammeCompile* affiche = f->programmeAffiche();
    if (!affiche) return {};
    ProgrammeCompile p = *affiche;
    p.depart = int(Texte::valHex(f->Text7->text()) & 0xFFFF);
    return p;
}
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

    // What the session says about the robot reaches the Instant Commander (which its Delay and
    // the sensor report create when needed) and the sound player.
    Session& s = *LaSession;
    connect(&s, &Session::delaiDemande, this, [] { frm_ICMD::Instance(); });
    connect(&s, &Session::rapportCapteur, this, [](int octet) {
        if (frm_ICMD* f = frm_ICMD::Instance()) f->afficherCapteurs(octet);
    });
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
        f->automate->definirCheminMagasin(Les_Options.magasin.isEmpty() ? Magasin::CheminParDefaut()
                                                                        : Les_Options.magasin);
        // The load's pace is the user's choice, kept between runs.
        f->chargeur->definirRapide(Variable::LireCle(Variable::Cle_Chargement_Rapide, QString()).trimmed() ==
                                   u"1"_s);
        connect(f->chargeur, &BoutonsChargement::rapideChoisi, this, [](bool rapide) {
            Variable::EcrireCle(Variable::Cle_Chargement_Rapide, rapide ? u"1"_s : u"0"_s);
        });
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
        if (Simulateur)
            connect(new QShortcut(QKeySequence(Touche_Arene), f), &QShortcut::activated, this, [this] {
                ouvrirArene();
                if (FenetreArene* a = FenetreUnique<FenetreArene>::Instance(false)) a->activateWindow();
            });
        return f;
    });
    FenetreUnique<FenetreArene>::definirFabrique([this]() -> FenetreArene* {
        if (!Simulateur) return nullptr;
        auto* f = new FenetreArene(
            *Simulateur, [this] { return Principale ? programmeCompile(Principale) : ProgrammeCompile(); });
        // A window like the others: the program ends with the last one shown, the arena too.
        f->setAttribute(Qt::WA_DeleteOnClose);
        return f;
    });
    FenetreUnique<frm_ICMD>::definirFabrique([this] {
        frm_ICMD::Liens liens;
        liens.adresseDepart = [this] { return Principale ? Principale->Text7->text() : u"0100"_s; };
        liens.GetAdr = [this](const QString& l) { return Principale ? Principale->GetAdr(l) : u"XXXX"_s; };
        auto* f = new frm_ICMD(*LaSession, liens);
        f->Form_Load();
        return f;
    });
    FenetreUnique<Frm_PicOptions>::definirFabrique([this] {
        auto* f = new Frm_PicOptions(*LaSession);
        connect(f, &Frm_PicOptions::caseADecocher, this, [this] {
            if (Principale) Principale->Check5->setChecked(false);
        });
        return f;
    });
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

// The arena beside the main window, on the side with more room, narrowed to that room down to
// the smallest size its layout takes; left where it is when neither side has that room.
void placerACote(QWidget* a, const QRect& principale, const QRect& ecran) {
    constexpr int Marge = 8;
    const QSize cadre = a->frameGeometry().size() - a->size(); // the window manager's frame
    const int droite = ecran.right() - principale.right() - Marge;
    const int gauche = principale.left() - ecran.left() - Marge;
    const int place = std::max(droite, gauche) - cadre.width();
    const int hauteur = std::min(a->height(), ecran.height() - cadre.height());
    const QSize minimum = a->minimumSizeHint().expandedTo(a->minimumSize());
    if (place < minimum.width() || hauteur < minimum.height()) return;
    a->resize(std::min(a->width(), place), std::max(hauteur, minimum.height()));
    const int largeur = a->frameGeometry().width();
    const int x = droite >= gauche ? principale.right() + 1 + Marge : principale.left() - Marge - largeur;
    const int y = std::clamp(principale.top(), ecran.top(), ecran.bottom() + 1 - a->frameGeometry().height());
    a->move(x, y);
}

} // namespace

void Programme::ouvrirArene(bool devant) {
    FenetreArene* a = FenetreUnique<FenetreArene>::Instance();
    if (!a) return;
    if (!a->isVisible() && Principale)
        if (const QScreen* ecran = Principale->screen()) placerACote(a, Principale->frameGeometry(), ecran->availableGeometry());
    a->show();
    if (devant)
        a->raise();
    else if (Principale)
        Principale->raise(); // on a screen too small for both, the window the user works in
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
    Variable::Liste_Vitesse = Variable::Vitesses();
    config->Combo1->addItems(Variable::Vitesses());
    Variable::Liste_Parite = Variable::Parites();
    config->Combo2->addItems(Variable::Parites());
    Variable::Liste_Bit_Donnee = Variable::BitsDonnee();
    config->Combo3->addItems(Variable::BitsDonnee());
    Variable::Liste_Bit_Arret = Variable::BitsArret();
    config->Combo4->addItems(Variable::BitsArret());
    Variable::Liste_Flux = Variable::Flux();
    config->Combo5->addItems(Variable::Flux());
    config->show();
    config->Affiche_Parametres();
    // A journal asked for and not opened is told in the window too, in its box once it is up.
    if (!Erreur_Journal.isEmpty())
        LaSession->signaler(Texte::clore(Erreur_Journal) + u" La session continue sans journal."_s, true);
    config->Analyse_Bas_Niveau_Click();
    if (Simulateur) ouvrirArene(false);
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
