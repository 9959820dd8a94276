#include "terminal/frm_Analyse_Bas_Niveau.h"

#include "compiler/Compilateur.h"
#include "compiler/ListeDiagnostics.h"
#include "compiler/chargeur/SuiviSource.h"
#include "interface/Controles.h"
#include "interface/FenetreUnique.h"
#include "link/Ligne.h"
#include "link/Reception.h"
#include "session/Session.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/CadreAutomate.h"
#include "terminal/MarquesEditeur.h"
#include "texte/Texte.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>

using namespace Interface;
using namespace Qt::Literals::StringLiterals;

frm_Analyse_Bas_Niveau* frm_Analyse_Bas_Niveau::Instance(bool creer) {
    return FenetreUnique<frm_Analyse_Bas_Niveau>::Instance(creer);
}

frm_Analyse_Bas_Niveau::frm_Analyse_Bas_Niveau(Session& session, QWidget* parent)
    : QMainWindow(parent), S(session) {
    FenetreUnique<frm_Analyse_Bas_Niveau>::enregistrer(this);
    setObjectName(u"frm_Analyse_Bas_Niveau"_s);
    MSComm1 = S.ligne();
    construire();
    connect(&S, &Session::message, this, &frm_Analyse_Bas_Niveau::Signaler);
    connect(&S, &Session::etatPort, this, &frm_Analyse_Bas_Niveau::portOuvert);
    automate = new CadreAutomate(this);
    chargeur = new BoutonsChargement(this);
    marques = new MarquesEditeur(Text3, this);
    suivi = new SuiviSource(S, this);
    suivi->definirFournisseur([this] { return programmeCharge(); });
    connect(suivi, &SuiviSource::pointsArretChanges, marques, &MarquesEditeur::montrerPointsArret);
    connect(suivi, &SuiviSource::execution, marques, &MarquesEditeur::montrerExecution);
    // The start address and the code window decide where the program stands in the robot.
    connect(Text7, &QLineEdit::textChanged, suivi, &SuiviSource::programmeChange);
    connect(Text6, &ZoneTexte::modifieParUtilisateur, suivi, &SuiviSource::programmeChange);
    auto touche = [this](QKeySequence k, auto action) {
        connect(new QShortcut(k, this), &QShortcut::activated, this, action);
    };
    touche(QKeySequence(Touche_Marque), [this] { allerAuMarquage(true); });
    touche(QKeySequence(Qt::SHIFT | Touche_Marque), [this] { allerAuMarquage(false); });
    touche(QKeySequence(Touche_Point_Arret), [this] { basculerPointArret(); });
    touche(QKeySequence(Touche_Pas), [this] { suivi->pasParLigne(false); });
    touche(QKeySequence(Touche_Pas_Instruction), [this] { suivi->pasParLigne(true); });
    touche(QKeySequence(Touche_Marche_Ligne), [this] {
        if (suivi->parLigneEnCours())
            suivi->arreterParLigne();
        else
            suivi->marcherParLigne();
    });
    if (QScreen* ecran = QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
}

frm_Analyse_Bas_Niveau::~frm_Analyse_Bas_Niveau() {
    // The filter must not see the events of children being destroyed with the window.
    Text5->viewport()->removeEventFilter(this);
    FenetreUnique<frm_Analyse_Bas_Niveau>::oublier(this);
}

void frm_Analyse_Bas_Niveau::construire() {
    setWindowTitle(QStringLiteral("Kelvo Robot Commander"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("centre"));
    centre->setFixedSize(px(10920), px(8055));
    setCentralWidget(centre);
    // A fixed single border: the controls stand where they stand, the window cannot be resized.
    setFixedSize(px(10920), px(8055));
    QWidget* w = centre;

    const QString F1 = u"Frame1"_s, F2 = u"Frame2"_s, F3 = u"Frame3"_s, F4 = u"Frame4"_s;
    using Controles::Controle;
    QList<Controle> table = {
        {&Label1, u"Label1"_s, {}, u"Kelvo Robot Commander"_s, 2520, 0, 5415, 615},
        {&Frame3, F3, {}, u"Zone de réception"_s, 360, 480, 4815, 3255},
        {&Text5, u"Text5"_s, F3, {}, 120, 240, 4215, 2895},
        {&Command1, u"Command1"_s, {}, u"Effacement de la zone de réception"_s, 360, 3840, 4455, 255},
        {&Frame1, F1, {}, u"Zone de réception (Code ASCII)"_s, 360, 4200, 4815, 2655},
        {&Text2, u"Text2"_s, F1, {}, 120, 240, 4215, 2295},
        {&Frame4, F4, {}, u"Zone d'envoi"_s, 5280, 480, 5535, 3255},
        {&Label8, u"Label8"_s, F4, u"Chaine envoyée :"_s, 120, 240, 1335, 255},
        {&Text1, u"Text1"_s, F4, {}, 120, 480, 5295, 645},
        {&Check2, u"Check2"_s, F4, u"Clear After Send"_s, 120, 1440, 1455, 255},
        {&Command15, u"Command15"_s, F4, u"Instant Commander"_s, 120, 2040, 1455, 495},
        {&Label7, u"Label7"_s, F4, u"Extra Wins"_s, 1680, 1200, 1455, 255},
        {&Check3, u"Check3"_s, F4, u"Backup"_s, 1800, 1440, 855, 255},
        {&Check4, u"Check4"_s, F4, u"View Code"_s, 1800, 1680, 1095, 255},
        {&Check5, u"Check5"_s, F4, u"Pic Options"_s, 1800, 1920, 1215, 255},
        {&Check6, u"Check6"_s, F4, u"-------"_s, 1800, 2160, 1215, 255},
        {&Check7, u"Check7"_s, F4, u"-------"_s, 1800, 2400, 1215, 255},
        {&Check8, u"Check8"_s, F4, u"-------"_s, 1800, 2640, 1215, 255},
        {&Command14, u"Command14"_s, F4, u"close All"_s, 1680, 2880, 1455, 255},
        {&Label13, u"Label13"_s, F4, u"Adresse"_s, 3120, 1200, 735, 255},
        {&Text7, u"Text7"_s, F4, u"0100"_s, 3840, 1200, 615, 285},
        {&Command11, u"Command11"_s, F4, u"Compile"_s, 4560, 1200, 855, 255},
        {&Command3, u"Command3"_s, F4, u"Load"_s, 4560, 1560, 855, 255},
        {&Command13, u"Command13"_s, F4, u"RUN_IN"_s, 4560, 1920, 855, 255},
        {&Command12, u"Command12"_s, F4, u"END"_s, 4560, 2280, 855, 255},
        {&Check1, u"Check1"_s, F4, u"libre"_s, 3240, 1920, 1095, 255},
        {&A_Propos_De, u"A_Propos_De"_s, F4, u"A_Propos_De"_s, 4080, 2880, 1335, 255},
        {&Line2, u"Line2"_s, F4, {}, 3120, 1200, 0, 3120 - 1200},
        {&Line3, u"Line3"_s, F4, {}, 1680, 1200, 0, 3120 - 1200},
        {&Command2, u"Command2"_s, {}, u"Envoyer"_s, 5280, 3840, 5415, 375},
    };
    // The status lines, one under the other.
    QLabel** etats[] = {&Label2, &Label3, &Label4, &Label5, &Label6, &Label9};
    const char16_t* const nomsEtat[] = {u"Label2", u"Label3", u"Label4", u"Label5", u"Label6", u"Label9"};
    for (int i = 0; i < 6; ++i)
        table += {etats[i], QString::fromUtf16(nomsEtat[i]), {}, {}, 6480, 4680 + 360 * i, 4215, 255};
    // The "Automate" frame, hidden until "COM" shows it: a slot a line (its button, "MEM" and
    // its light), the script's editor, and the column of "Sauve", "Aide", "RUN" and "Step ms".
    table += {
        {&Frame2, F2, {}, u"Automate"_s, 5160, 4320, 5655, 2895},
        {&Text3, u"Text3"_s, F2, {}, 2880, 240, 2535, 2295},
    };
    for (int i = 0; i < 7; ++i)
        table += {
            {&Cmd_prog[i], u"Cmd_prog(%1)"_s.arg(i), F2, u"prog%1"_s.arg(i + 1), 960, 240 + 360 * i, 615, 255},
            {&Com_mem[i], u"Com_mem(%1)"_s.arg(i), F2, u"MEM"_s, 1800, 240 + 360 * i, 615, 255},
            {&Lab_Voyant[i], u"Lab_Voyant(%1)"_s.arg(i), F2, u" "_s, 2520, 240 + 360 * i, 255, 255},
        };
    table += {
        {&Command10, u"Command10"_s, F2, u"Sauve"_s, 120, 720, 615, 375},
        {&Label10, u"Label10"_s, F2, u" "_s, 0, 600, 855, 615},
        {&Command9, u"Command9"_s, F2, u"Aide"_s, 120, 1320, 615, 375},
        {&Label12, u"Label12"_s, F2, {}, 0, 1680, 855, 615},
        {&Command8, u"Command8"_s, F2, u"RUN"_s, 120, 1800, 615, 375},
        {&Label11, u"Label11"_s, F2, u"Step ms"_s, 120, 2280, 735, 255},
        {&Text4, u"Text4"_s, F2, u"60"_s, 120, 2490, 735, 285},
        {&Command6, u"Command6"_s, F2, u"Command6"_s, 120, 240, 495, 375},
        {&Command7, u"Command7"_s, {}, u"COM"_s, 5280, 4560, 615, 375},
        {&Line1, u"Line1"_s, {}, {}, 0, 7080, 10200, 0},
        {&Command4, u"Command4"_s, {}, u"Retour à l'écran de paramètrage"_s, 360, 7320, 4455, 495},
        {&Command5, u"Command5"_s, {}, u"Quitter l'application"_s, 5280, 7320, 4695, 495},
        {&Etat, u"Etat"_s, {}, {}, 360, 7820, 10200, 225},
        // Side views: they cover the middle of the window when shown.
        {&Text8, u"Text8"_s, {}, {}, 2880, 480, 2415, 7095},
        {&Text6, u"Text6"_s, {}, Texte_Initial_Code, 1080, 3240, 5655, 3735},
        {&Text9, u"Text9"_s, {}, {}, 120, 120, 1815, 285},
    };
    Controles::construire(w, table);

    // The separator lies behind what it crosses: the "Automate" frame and the backup zone cover
    // it when they are shown.
    Line1->lower();
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(policeTimes(18, true, true));
    definirTexte(Label1, QColor(0x40, 0x00, 0x40));
    Text5->viewport()->installEventFilter(this);
    Text5->lier(&S.Text5);
    Text2->lier(&S.Text2);
    Text2->definirPresentation(ZoneTexte::Presentation::Codes);
    for (ZoneTexte* z : {Text5, Text2}) {
        z->setReadOnly(true);
        z->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        z->suivreFin(true);
    }
    Command1->setToolTip(u"Effacement complet de la zone de réception"_s);
    Text1->setFont(policeCourier(8.25));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->lier(&S.Text1);
    definirFond(Command15, QColor(0x00, 0x40, 0x40));
    definirTexte(Command15, Qt::white);
    bordure(Label7);
    bordure(Label13);
    Label13->setCursor(Qt::PointingHandCursor);
    Text7->setFont(policeSans(9.75, true));
    Check1->setChecked(true);
    Check1->raise();
    Command2->setToolTip(
        u"La chaîne de carctères définie dans la zone d'envoi est envoyée vers le port série."_s);
    for (int i = 0; i < 5; ++i) (*etats[i])->setFont(policeTimes(9.75));

    Frame2->setAutoFillBackground(true); // it covers the status lines when shown
    Frame2->hide();
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text3->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (QLabel* voyant : Lab_Voyant) definirFond(voyant, BleuFonce);
    definirFond(Label10, Vert);
    definirFond(Label12, Rouge);
    definirFond(Command8, Rouge);
    bordure(Label11);
    Command10->raise();
    Command9->raise();
    Command8->raise();

    Command4->setToolTip(u"Revenir à la fenêtre précédente afin de configurer le port série"_s);
    Command5->setToolTip(u"Quitter l'application"_s);
    Etat->setFont(policeSans(7.5));

    Text8->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text8->lier(&S.Text8);
    Text8->hide();
    Text6->setFont(policeCourier(8.25));
    Text6->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text6->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text6->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text6->hide();
    Text9->lier(&S.Text9);
    Text9->hide();

    // The receive tick and the sleep timer are the session's; the light refresh is this window's.
    Timer2 = nomme(new QTimer(this), "Timer2");
    Timer2->setInterval(1000);
    Timer2->setSingleShot(false);

    connect(Check2, &QCheckBox::toggled, this, [this](bool coche) { S.Effacer_Apres_Envoi = coche; });
    connect(Command2, &QPushButton::clicked, this, &frm_Analyse_Bas_Niveau::Command2_Click);
    connect(Label13, &LabelCliquable::clicked, this, &frm_Analyse_Bas_Niveau::Label13_Click);
    connect(Command1, &QPushButton::clicked, this, &frm_Analyse_Bas_Niveau::Command1_Click);
    connect(Check3, &QCheckBox::clicked, this, &frm_Analyse_Bas_Niveau::Check3_Click);
    connect(Check4, &QCheckBox::clicked, this, &frm_Analyse_Bas_Niveau::Check4_Click);
    connect(Check5, &QCheckBox::clicked, this, &frm_Analyse_Bas_Niveau::Check5_Click);
    connect(Command14, &QPushButton::clicked, this, &frm_Analyse_Bas_Niveau::Command14_Click);
    connect(Command15, &QPushButton::clicked, this, &frm_Analyse_Bas_Niveau::Command15_Click);
    connect(A_Propos_De, &QPushButton::clicked, this, &frm_Analyse_Bas_Niveau::A_Propos_De_Click);
    connect(Command4, &QPushButton::clicked, this, &frm_Analyse_Bas_Niveau::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frm_Analyse_Bas_Niveau::Command5_Click);
    connect(Command11, &QPushButton::clicked, this, &frm_Analyse_Bas_Niveau::Command11_Click);
    connect(Text1, &ZoneTexte::modifieParUtilisateur, this, &frm_Analyse_Bas_Niveau::Text1_Change);
}

// ---------------------------------------------------------------- port and receive path

void frm_Analyse_Bas_Niveau::Initialisation_Affichage_Page() {
    automate->Charger();
    // The status lines, from the settings the session was handed.
    const ReglagesLiaison& r = S.reglages();
    const QStringList l = r.reglages.split(u',');
    auto champ = [&](int i) { return i < l.size() ? l[i] : QString(); };
    Label2->setText(u"Port Com "_s + u' ' + QString::number(r.numero));
    Label3->setText(u"Vitesse : "_s + champ(0) + u" Bauds"_s);
    Label4->setText(u"Parité : "_s + champ(1));
    Label5->setText(u"Nombre de bits de données : "_s + champ(2));
    Label6->setText(u"Nombre de bits d'arrêt : "_s + champ(3));
    Label9->setText(u"Contrôle de flux : "_s + r.nomFlux);
    MSComm1 = S.ligne();
    if (S.ouvrirPort()) Signaler(u"Port Com %1 ouvert (%2)."_s.arg(r.numero).arg(r.peripherique));
}

void frm_Analyse_Bas_Niveau::Ferme_Port() {
    S.Ferme_Port();
}

// ---------------------------------------------------------------- sending and waiting

void frm_Analyse_Bas_Niveau::Command2_Click() {
    const QString t = S.Text1.texte();
    // A refusal or a closed port says its own; a send that went out says so too, so that no
    // older outcome stays on the status line.
    if (!S.Command2_Click()) return;
    Signaler(t.isEmpty() ? u"Zone d'envoi vide : rien n'a été envoyé."_s
                         : u"« %1 » envoyé."_s.arg(Texte::extrait(t)));
}

int frm_Analyse_Bas_Niveau::GetAck() {
    return S.GetAck();
}

void frm_Analyse_Bas_Niveau::sleep(int Temps) {
    S.sleep(Temps);
}

int frm_Analyse_Bas_Niveau::EnvoyerConfirme(const QString& ligne) {
    return S.EnvoyerConfirme(ligne);
}

void frm_Analyse_Bas_Niveau::Label13_Click() {
    // The address line moves the robot's pointer: it waits its turn like the other sequences.
    std::unique_ptr<Exclusivite> jeton = S.reserver(u"Adresse"_s);
    if (!jeton) return;
    // The user reads the robot's answer in the receive zone; the result is not acted on.
    const QString adresse = Texte::adresseHex(Texte::valHexBrut(Text7->text()));
    const int ack = S.EnvoyerConfirme(u"ADR H"_s + adresse + Texte::CRLF, jeton.get());
    // A closed or lost port, or the end of the program, says its own.
    if (!S.PortOpen() || jeton->doitArreter()) return;
    Signaler(ack == 1 ? u"« Adresse » : %1 envoyée, le robot a répondu « OK »."_s.arg(adresse)
                      : u"« Adresse » : %1 envoyée, sans « OK » du robot."_s.arg(adresse));
}

// ---------------------------------------------------------------- terminal window

void frm_Analyse_Bas_Niveau::Text1_Change() {
    if (Garde_Saisie == 170) return;
    Garde_Saisie = 170;
    const QString t = Text1->texte();
    const int n = int(t.size());
    const int s = Text1->caret();
    if (n > 0 && s > 0) {
        const int c = Texte::codeOctet(t[s - 1]);
        // Every code above "Z" moves down by 32: letters become capitals, "{" becomes "[".
        if (c > 90) {
            QString nouveau = t.left(s - 1) + Texte::depuisCode(c - 32) + t.mid(s);
            Text1->definirTexte(nouveau, true);
        }
    }
    if (n > 0) Text1->placerCaret(s);
    Garde_Saisie = 0;
}

void frm_Analyse_Bas_Niveau::Text5_MouseUp() {
    const int L = Text5->longueurSelection();
    if (L <= 0) return;
    const int a = Text5->debutSelection() + 1;
    int debut = 0, longueur = 0;
    const QString& t = Text5->texte();
    for (int i = 1; i <= t.size(); ++i) {
        const int w = Reception::LargeurCode(t[i - 1]);
        if (i < a)
            debut += w;
        else if (i < a + L)
            longueur += w;
    }
    Text2->setFocus();
    Text2->rafraichir();
    Text2->selectionner(debut, longueur);
}

bool frm_Analyse_Bas_Niveau::eventFilter(QObject* o, QEvent* e) {
    if (o == Text5->viewport() && e->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, &frm_Analyse_Bas_Niveau::Text5_MouseUp, Qt::QueuedConnection);
    return QMainWindow::eventFilter(o, e);
}

void frm_Analyse_Bas_Niveau::Command1_Click() {
    S.Text8.definir(S.Text5.texte());
    S.Text5.vider();
    S.Text2.vider();
}

void frm_Analyse_Bas_Niveau::Check3_Click() {
    Text8->setVisible(Check3->isChecked());
    if (Check3->isChecked()) {
        Text8->raise();
        Text8->rafraichir();
    }
}

void frm_Analyse_Bas_Niveau::Check4_Click() {
    Text6->setVisible(Check4->isChecked());
    if (Check4->isChecked()) {
        Text6->raise();
        Text6->rafraichir();
    }
}

void frm_Analyse_Bas_Niveau::Check5_Click() {
    emit picOptionsDemande(Check5->isChecked());
}

void frm_Analyse_Bas_Niveau::picOptionsFermee() {
    Check5->setChecked(false);
}

void frm_Analyse_Bas_Niveau::Command14_Click() {
    QCheckBox* cases[] = {Check3, Check4, Check5, Check6, Check7};
    for (QCheckBox* c : cases) {
        if (!c->isChecked()) continue;
        c->setChecked(false);
        if (c == Check3)
            Check3_Click();
        else if (c == Check4)
            Check4_Click();
        else if (c == Check5)
            Check5_Click();
    }
}

void frm_Analyse_Bas_Niveau::Command15_Click() {
    emit instantCommanderDemande();
}

void frm_Analyse_Bas_Niveau::A_Propos_De_Click() {
    emit aProposDemande();
}

void frm_Analyse_Bas_Niveau::Command4_Click() {
    // The box of a port that would not open, or of a lost line, is the past once the user goes
    // back to the settings: hidden with this window, it would come back behind it.
    if (Boite && Boite_De_Ligne) Boite->close();
    automate->Arret();
    Timer2->stop();
    Ferme_Port(); // the receive tick stops with the port
    hide();
    emit retourConfiguration();
}

void frm_Analyse_Bas_Niveau::Command5_Click() {
    Timer2->stop();
    // The run ends at once: the port is closed without waiting for what has not left yet, every
    // wait returns, a running script or load unwinds without touching the robot again, and no
    // window runs its own closing steps.
    S.terminer();
    if (S.PortOpen() && MSComm1) MSComm1->fermer();
    automate->Arret();
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    emit quitter();
}

void frm_Analyse_Bas_Niveau::closeEvent(QCloseEvent* e) {
    Frame2->hide();
    for (int i = 0; i < 7; ++i) {
        Cmd_prog[i]->hide();
        Com_mem[i]->hide();
    }
    if (!FermetureParProgramme) emit fermeture();
    // The session with the robot goes with this window: a running script, the sequence that
    // holds the robot's pointer (it stops at its next step and says where), the receive tick,
    // the lights' timer and the port. The Instant Commander, the options, the help and the arena
    // stay open: the program ends with the last window. What their buttons send is refused with
    // the port closed, and said in the box, there being no status line to show it.
    automate->Arret();
    S.interrompre(Nom_Fenetre);
    Timer2->stop();
    Ferme_Port();
    Fermee = true;
    e->accept();
}

// ---------------------------------------------------------------- compiler

void frm_Analyse_Bas_Niveau::Command11_Click() {
    Programme = Compilateur().Compiler(Text3->texte(), Text7->text());
    Text6->definirTexte(Programme->texte(), true);
    Revision_Code = Text6->revision();
    // Each line a problem was found on is marked in the editor, its message as its tooltip.
    marques->marquerCompilation(*Programme);
    suivi->programmeChange();
    // The outcome in one sentence; the tooltip lists the problems, the first ones at least.
    const QString octets = Texte::nombre(Programme->octets.size(), u"octet"_s, u"octets"_s);
    const QList<ProgrammeCompile::Diagnostic>& d = Programme->diagnostics;
    const QList<int> lignes = Programme->lignesARevoir();
    const qsizetype n = lignes.size();
    if (n == 0)
        Signaler(u"Compilé : %1, aucune ligne à revoir."_s.arg(octets));
    else {
        QString m = n == 1 ? u"Compilé : %1, 1 ligne à revoir : la ligne %2 (F8)."_s.arg(octets).arg(lignes.first())
                           : u"Compilé : %1, %2 lignes à revoir, la première ligne %3 (F8 : la suivante)."_s
                                 .arg(octets)
                                 .arg(n)
                                 .arg(lignes.first());
        // A message repeated line after line is given a few times, then counted.
        const QStringList textes = ListeDiagnostics::lignesDe(d);
        constexpr qsizetype Montres = 15;
        for (qsizetype i = 0; i < qMin(textes.size(), Montres); ++i)
            m += u'\n' + textes[i];
        if (textes.size() > Montres)
            m += u"\n(et %1)"_s.arg(Texte::nombre(textes.size() - Montres, u"autre"_s, u"autres"_s));
        Signaler(m);
    }
    Check4->setChecked(true);
    Check4_Click();
    S.arreterMinuteurSleep();
}

QString frm_Analyse_Bas_Niveau::GetAdr(const QString& label) const {
    return Programme ? Programme->GetAdr(label, Text7->text()) : u"XXXX"_s;
}

const ProgrammeCompile* frm_Analyse_Bas_Niveau::programmeAffiche() const {
    if (!Programme) return nullptr;
    // The arena asks ten times a second: the window's text is compared only once it changed.
    if (Text6->revision() == Revision_Code) return &*Programme;
    if (!Programme->estMontrePar(Text6->texte())) return nullptr;
    Revision_Code = Text6->revision();
    return &*Programme;
}

std::optional<ProgrammeCompile> frm_Analyse_Bas_Niveau::programmeCharge() const {
    const ProgrammeCompile* affiche = programmeAffiche();
    if (!affiche) return std::nullopt;
    ProgrammeCompile p = *affiche;
    p.depart = int(Texte::valHex(Text7->text()) & 0xFFFF);
    return p;
}

void frm_Analyse_Bas_Niveau::montrerEditeur() {
    if (!Text3->isVisible()) automate->Command7_Click();
}

void frm_Analyse_Bas_Niveau::allerAuMarquage(bool suivant) {
    montrerEditeur();
    const int ligne = marques->allerAuMarquage(suivant);
    if (ligne == 0) {
        Signaler(u"Aucune ligne à revoir dans l'éditeur."_s);
        return;
    }
    Text3->setFocus();
    Signaler(marques->bulle(ligne));
}

void frm_Analyse_Bas_Niveau::basculerPointArret() {
    montrerEditeur();
    // Breakpoints are lines of the text compiled: a text changed since would put them elsewhere.
    if (!marques->texteCompile()) {
        Signaler(u"Point d'arrêt : le texte de l'éditeur n'est pas celui de la dernière compilation ; "
                 u"cliquez sur « Compile » d'abord."_s);
        return;
    }
    suivi->basculerPointArret(marques->ligneDuCurseur());
}

void frm_Analyse_Bas_Niveau::GetLabs() {
    automate->GetLabs();
}

void frm_Analyse_Bas_Niveau::Signaler(const QString& message, bool boite) {
    Etat->setText(ligneEtat(message));
    Etat->setToolTip(message);
    if (QCoreApplication::closingDown()) return;
    // The line's own problem (a port that will not open, a link lost) is stale once the port is
    // open again; a load's or a file's stays until the user closes it.
    const bool deLigne = MSComm1 && !message.isEmpty() && message == MSComm1->derniereErreur();
    // Closed, the window shows no status line: what the windows left open do is said in the box.
    if (Fermee && !isVisible()) {
        montrerBoite(message, deLigne);
        return;
    }
    if (!boite) return;
    if (!isVisible()) {
        // A port that fails at start-up or on "&Analyse du Port COM" fails before the window is
        // shown: the box comes once it is up, with everything said meanwhile.
        Attente_Boite << message;
        Attente_De_Ligne = Attente_De_Ligne && deLigne;
        return;
    }
    montrerBoite(message, deLigne);
}

QString frm_Analyse_Bas_Niveau::ligneEtat(const QString& message) const {
    // One line of 7.5 pt: the message's first sentence, which says what happened in few words;
    // the tooltip and the box hold the whole text. Cut only should a sentence still not fit.
    return QFontMetrics(Etat->font())
        .elidedText(Texte::premierePhrase(message), Qt::ElideRight, Etat->contentsRect().width());
}

void frm_Analyse_Bas_Niveau::montrerBoite(const QString& message, bool deLigne) {
    // Never modal: a lost link must not stop a load or a script in the middle of a wait.
    if (!Boite) {
        Boite = new QMessageBox(QMessageBox::Warning, u"Ormel"_s, message, QMessageBox::Ok, this);
        Boite->setObjectName(u"Message_Liaison"_s);
        Boite->setAttribute(Qt::WA_DeleteOnClose);
        Boite->setWindowModality(Qt::NonModal);
    }
    Boite->setText(message);
    Boite_De_Ligne = deLigne;
    Boite->show();
    // A box already shown may stand behind the window: a new message brings it to the front.
    Boite->raise();
}

void frm_Analyse_Bas_Niveau::portOuvert(bool ouvert) {
    if (!ouvert) return;
    if (Attente_De_Ligne) Attente_Boite.clear();
    if (Boite && Boite_De_Ligne) Boite->close();
}

void frm_Analyse_Bas_Niveau::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    Fermee = false;
    if (Attente_Boite.isEmpty()) return;
    // After the show, so that the box stands over the window and not under it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (Attente_Boite.isEmpty() || !isVisible() || QCoreApplication::closingDown()) return;
            const QString texte = Attente_Boite.join(u"\n\n"_s);
            const bool deLigne = Attente_De_Ligne;
            Attente_Boite.clear();
            Attente_De_Ligne = true;
            montrerBoite(texte, deLigne);
        },
        Qt::QueuedConnection);
}
