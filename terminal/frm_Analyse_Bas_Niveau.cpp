#include "terminal/frm_Analyse_Bas_Niveau.h"

#include "commander/frm_ICMD.h"
#include "help/Frm_Aide.h"
#include "interface/FenetreUnique.h"
#include "link/Ligne.h"
#include "link/Reception.h"
#include "options/Frm_PicOptions.h"
#include "session/Session.h"
#include "terminal/BoutonsChargement.h"
#include "terminal/CadreAutomate.h"
#include "texte/Texte.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>

using namespace Interface;
using namespace Qt::Literals::StringLiterals;

frm_Analyse_Bas_Niveau* frm_Analyse_Bas_Niveau::Instance(bool creer) {
    return FenetreUnique<frm_Analyse_Bas_Niveau>::Instance(creer);
}

frm_Analyse_Bas_Niveau::frm_Analyse_Bas_Niveau(Session& session, QWidget* parent) : QMainWindow(parent), S(session) {
    FenetreUnique<frm_Analyse_Bas_Niveau>::enregistrer(this);
    setObjectName(u"frm_Analyse_Bas_Niveau"_s);
    MSComm1 = S.ligne();
    construire();
    connect(&S, &Session::message, this, &frm_Analyse_Bas_Niveau::Signaler);
    automate = new CadreAutomate(this);
    chargeur = new BoutonsChargement(this);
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
    QWidget* w = centre;

    Label1 = nomme(new QLabel(QStringLiteral("Kelvo Robot Commander"), w), "Label1");
    Label1->setGeometry(tw(2520, 0, 5415, 615));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(policeTimes(18, true, true));
    definirTexte(Label1, QColor(0x40, 0x00, 0x40));

    Frame3 = nomme(new QGroupBox(QStringLiteral("Zone de réception"), w), "Frame3");
    Frame3->setGeometry(tw(360, 480, 4815, 3255));
    Text5 = nomme(new ZoneTexte(Frame3), "Text5");
    Text5->setGeometry(tw(120, 240, 4215, 2895));
    Text5->setReadOnly(true);
    Text5->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text5->viewport()->installEventFilter(this);
    Text5->lier(&S.Text5);
    Text5->suivreFin(true);

    Command1 = nomme(new QPushButton(QStringLiteral("Effacement de la zone de réception"), w), "Command1");
    Command1->setGeometry(tw(360, 3840, 4455, 255));
    Command1->setToolTip(QStringLiteral("Effacement complet de la zone de réception"));

    Frame1 = nomme(new QGroupBox(QStringLiteral("Zone de réception (Code ASCII)"), w), "Frame1");
    Frame1->setGeometry(tw(360, 4200, 4815, 2655));
    Text2 = nomme(new ZoneTexte(Frame1), "Text2");
    Text2->setGeometry(tw(120, 240, 4215, 2295));
    Text2->setReadOnly(true);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->lier(&S.Text2);
    Text2->definirPresentation(ZoneTexte::Presentation::Codes);
    Text2->suivreFin(true);

    Frame4 = nomme(new QGroupBox(QStringLiteral("Zone d'envoi"), w), "Frame4");
    Frame4->setGeometry(tw(5280, 480, 5535, 3255));
    Label8 = nomme(new QLabel(QStringLiteral("Chaine envoyée :"), Frame4), "Label8");
    Label8->setGeometry(tw(120, 240, 1335, 255));
    Text1 = nomme(new ZoneTexte(Frame4), "Text1");
    Text1->setGeometry(tw(120, 480, 5295, 645));
    Text1->setFont(policeCourier(8.25));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->lier(&S.Text1);
    Check2 = nomme(new QCheckBox(QStringLiteral("Clear After Send"), Frame4), "Check2");
    Check2->setGeometry(tw(120, 1440, 1455, 255));
    Command15 = nomme(new QPushButton(QStringLiteral("Instant Commander"), Frame4), "Command15");
    Command15->setGeometry(tw(120, 2040, 1455, 495));
    definirFond(Command15, QColor(0x00, 0x40, 0x40));
    definirTexte(Command15, Qt::white);
    Label7 = nomme(new QLabel(QStringLiteral("Extra Wins"), Frame4), "Label7");
    Label7->setGeometry(tw(1680, 1200, 1455, 255));
    bordure(Label7);
    Check3 = nomme(new QCheckBox(QStringLiteral("Backup"), Frame4), "Check3");
    Check3->setGeometry(tw(1800, 1440, 855, 255));
    Check4 = nomme(new QCheckBox(QStringLiteral("View Code"), Frame4), "Check4");
    Check4->setGeometry(tw(1800, 1680, 1095, 255));
    Check5 = nomme(new QCheckBox(QStringLiteral("Pic Options"), Frame4), "Check5");
    Check5->setGeometry(tw(1800, 1920, 1215, 255));
    Check6 = nomme(new QCheckBox(QStringLiteral("-------"), Frame4), "Check6");
    Check6->setGeometry(tw(1800, 2160, 1215, 255));
    Check7 = nomme(new QCheckBox(QStringLiteral("-------"), Frame4), "Check7");
    Check7->setGeometry(tw(1800, 2400, 1215, 255));
    Check8 = nomme(new QCheckBox(QStringLiteral("-------"), Frame4), "Check8");
    Check8->setGeometry(tw(1800, 2640, 1215, 255));
    Command14 = nomme(new QPushButton(QStringLiteral("close All"), Frame4), "Command14");
    Command14->setGeometry(tw(1680, 2880, 1455, 255));
    Label13 = nomme(new LabelCliquable(QStringLiteral("Adresse"), Frame4), "Label13");
    Label13->setGeometry(tw(3120, 1200, 735, 255));
    bordure(Label13);
    Label13->setCursor(Qt::PointingHandCursor);
    Text7 = nomme(new QLineEdit(QStringLiteral("0100"), Frame4), "Text7");
    Text7->setGeometry(tw(3840, 1200, 615, 285));
    Text7->setFont(policeSans(9.75, true));
    Command11 = nomme(new QPushButton(QStringLiteral("Compile"), Frame4), "Command11");
    Command11->setGeometry(tw(4560, 1200, 855, 255));
    Command3 = nomme(new QPushButton(QStringLiteral("Load"), Frame4), "Command3");
    Command3->setGeometry(tw(4560, 1560, 855, 255));
    Command13 = nomme(new QPushButton(QStringLiteral("RUN_IN"), Frame4), "Command13");
    Command13->setGeometry(tw(4560, 1920, 855, 255));
    Command12 = nomme(new QPushButton(QStringLiteral("END"), Frame4), "Command12");
    Command12->setGeometry(tw(4560, 2280, 855, 255));
    Check1 = nomme(new QCheckBox(QStringLiteral("libre"), Frame4), "Check1");
    Check1->setGeometry(tw(3240, 1920, 1095, 255));
    Check1->setChecked(true);
    A_Propos_De = nomme(new QPushButton(QStringLiteral("A_Propos_De"), Frame4), "A_Propos_De");
    A_Propos_De->setGeometry(tw(4080, 2880, 1335, 255));
    Line2 = nomme(new QFrame(Frame4), "Line2");
    Line2->setFrameShape(QFrame::VLine);
    Line2->setGeometry(px(3120) - 1, px(1200), 3, px(3120 - 1200));
    Line3 = nomme(new QFrame(Frame4), "Line3");
    Line3->setFrameShape(QFrame::VLine);
    Line3->setGeometry(px(1680) - 1, px(1200), 3, px(3120 - 1200));
    Check1->raise();

    Command2 = nomme(new QPushButton(QStringLiteral("Envoyer"), w), "Command2");
    Command2->setGeometry(tw(5280, 3840, 5415, 375));
    Command2->setToolTip(QStringLiteral(
        "La chaîne de carctères définie dans la zone d'envoi est envoyée vers le port série."));

    const char* nomsEtat[] = {"Label2", "Label3", "Label4", "Label5", "Label6", "Label9"};
    QLabel** etats[] = {&Label2, &Label3, &Label4, &Label5, &Label6, &Label9};
    for (int i = 0; i < 6; ++i) {
        *etats[i] = nomme(new QLabel(w), nomsEtat[i]);
        (*etats[i])->setGeometry(tw(6480, 4680 + 360 * i, 4215, 255));
        if (i < 5) (*etats[i])->setFont(policeTimes(9.75));
    }

    // The "Automate" frame, hidden until "COM" shows it.
    Frame2 = nomme(new QGroupBox(QStringLiteral("Automate"), w), "Frame2");
    Frame2->setGeometry(tw(5160, 4320, 5655, 2895));
    Frame2->setAutoFillBackground(true); // it covers the status lines when shown
    Frame2->hide();
    Text3 = nomme(new ZoneTexte(Frame2), "Text3");
    Text3->setGeometry(tw(2880, 240, 2535, 2295));
    Text3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text3->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (int i = 0; i < 7; ++i) {
        Cmd_prog[i] = new QPushButton(QStringLiteral("prog%1").arg(i + 1), Frame2);
        Cmd_prog[i]->setObjectName(QStringLiteral("Cmd_prog(%1)").arg(i));
        Cmd_prog[i]->setGeometry(tw(960, 240 + 360 * i, 615, 255));
        Com_mem[i] = new QPushButton(QStringLiteral("MEM"), Frame2);
        Com_mem[i]->setObjectName(QStringLiteral("Com_mem(%1)").arg(i));
        Com_mem[i]->setGeometry(tw(1800, 240 + 360 * i, 615, 255));
        Lab_Voyant[i] = new QLabel(QStringLiteral(" "), Frame2);
        Lab_Voyant[i]->setObjectName(QStringLiteral("Lab_Voyant(%1)").arg(i));
        Lab_Voyant[i]->setGeometry(tw(2520, 240 + 360 * i, 255, 255));
        definirFond(Lab_Voyant[i], BleuFonce);
    }
    Command10 = nomme(new QPushButton(QStringLiteral("Sauve"), Frame2), "Command10");
    Command10->setGeometry(tw(120, 720, 615, 375));
    Label10 = nomme(new QLabel(QStringLiteral(" "), Frame2), "Label10");
    Label10->setGeometry(tw(0, 600, 855, 615));
    definirFond(Label10, Vert);
    Command9 = nomme(new QPushButton(QStringLiteral("Aide"), Frame2), "Command9");
    Command9->setGeometry(tw(120, 1320, 615, 375));
    Label12 = nomme(new QLabel(Frame2), "Label12");
    Label12->setGeometry(tw(0, 1680, 855, 615));
    definirFond(Label12, Rouge);
    Command8 = nomme(new QPushButton(QStringLiteral("RUN"), Frame2), "Command8");
    Command8->setGeometry(tw(120, 1800, 615, 375));
    definirFond(Command8, Rouge);
    Label11 = nomme(new QLabel(QStringLiteral("Step ms"), Frame2), "Label11");
    Label11->setGeometry(tw(120, 2280, 735, 255));
    bordure(Label11);
    Text4 = nomme(new QLineEdit(QStringLiteral("60"), Frame2), "Text4");
    Text4->setGeometry(tw(120, 2490, 735, 285));
    Command6 = nomme(new QPushButton(QStringLiteral("Command6"), Frame2), "Command6");
    Command6->setGeometry(tw(120, 240, 495, 375));
    Command10->raise();
    Command9->raise();
    Command8->raise();

    Command7 = nomme(new QPushButton(QStringLiteral("COM"), w), "Command7");
    Command7->setGeometry(tw(5280, 4560, 615, 375));

    Line1 = nomme(new QFrame(w), "Line1");
    Line1->setFrameShape(QFrame::HLine);
    Line1->setGeometry(0, px(7080) - 1, px(10200), 3);

    Command4 = nomme(new QPushButton(QStringLiteral("Retour à l'écran de paramètrage"), w), "Command4");
    Command4->setGeometry(tw(360, 7320, 4455, 495));
    Command4->setToolTip(QStringLiteral("Revenir à la fenêtre précédente afin de configurer le port série"));
    Command5 = nomme(new QPushButton(QStringLiteral("Quitter l'application"), w), "Command5");
    Command5->setGeometry(tw(5280, 7320, 4695, 495));
    Command5->setToolTip(QStringLiteral("Quitter l'application"));

    Etat = nomme(new QLabel(w), "Etat");
    Etat->setGeometry(tw(360, 7820, 10200, 225));
    Etat->setFont(policeSans(7.5));

    // Side views: they cover the middle of the window when shown.
    Text8 = nomme(new ZoneTexte(w), "Text8");
    Text8->setGeometry(tw(2880, 480, 2415, 7095));
    Text8->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text8->lier(&S.Text8);
    Text8->hide();
    Text6 = nomme(new ZoneTexte(w), "Text6");
    Text6->setGeometry(tw(1080, 3240, 5655, 3735));
    Text6->setFont(policeCourier(8.25));
    Text6->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text6->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text6->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text6->definirTexte(Texte_Initial_Code, true);
    Text6->hide();
    Text9 = nomme(new ZoneTexte(w), "Text9");
    Text9->setGeometry(tw(120, 120, 1815, 285));
    Text9->lier(&S.Text9);
    Text9->hide();

    // The receive tick and the sleep timer are the session's; the light refresh is this window's.
    Timer1 = &S.Timer1;
    Timer3 = &S.Timer3;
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
    if (S.ouvrirPort()) Etat->setText(u"Port Com %1 ouvert (%2)."_s.arg(r.numero).arg(r.peripherique));
}

void frm_Analyse_Bas_Niveau::Ferme_Port() {
    S.Ferme_Port();
}

void frm_Analyse_Bas_Niveau::Timer1_Timer() {
    S.Timer1_Timer();
}

// ---------------------------------------------------------------- sending and waiting

void frm_Analyse_Bas_Niveau::Command2_Click() {
    S.Command2_Click();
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
    S.EnvoyerConfirme(u"ADR H"_s + Texte::adresseHex(Texte::valHexBrut(Text7->text())) + Texte::CRLF,
                      jeton.get());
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
    if (Check5->isChecked())
        Frm_PicOptions::Afficher();
    else if (Frm_PicOptions* f = Frm_PicOptions::Instance(false))
        f->hide();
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
    if (frm_ICMD* f = frm_ICMD::Instance()) {
        f->show();
        f->raise();
        f->activateWindow();
    }
}

void frm_Analyse_Bas_Niveau::A_Propos_De_Click() {
    emit aProposDemande();
}

void frm_Analyse_Bas_Niveau::Command4_Click() {
    automate->Arret();
    Timer2->stop();
    S.Timer1.stop();
    Ferme_Port();
    hide();
    emit retourConfiguration();
}

void frm_Analyse_Bas_Niveau::Command5_Click() {
    S.Timer3.stop();
    Timer2->stop();
    S.Timer1.stop();
    Ferme_Port();
    if (S.PortOpen() && MSComm1) MSComm1->fermer();
    // The run ends at once: every wait returns, a running script or load unwinds without
    // touching the robot again, and no window runs its own closing steps.
    S.terminer();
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
    automate->Arret();
    Ferme_Port();
    // Closing the main window ends the program: the Instant Commander, the options and the
    // help window go with it, rather than living on hidden.
    if (frm_ICMD* f = frm_ICMD::Instance(false)) f->close();
    if (Frm_PicOptions* f = Frm_PicOptions::Instance(false)) f->close();
    if (Frm_Aide* f = Frm_Aide::Instance(false)) f->close();
    e->accept();
}

// ---------------------------------------------------------------- compiler

void frm_Analyse_Bas_Niveau::Command11_Click() {
    Text6->definirTexte(Compil.Compiler(Text3->texte(), Text7->text()), true);
    Check4->setChecked(true);
    Check4_Click();
    // The old compile switched the wait timer off, which left a pending step wait of a running
    // script asleep for ever. The timer is only stopped when no wait needs it.
    if (S.Fin_Attente) S.Timer3.stop();
}

QString frm_Analyse_Bas_Niveau::GetAdr(const QString& label) const {
    return Compil.GetAdr(label, Text7->text());
}

void frm_Analyse_Bas_Niveau::GetLabs() {
    automate->GetLabs();
}

void frm_Analyse_Bas_Niveau::Signaler(const QString& message, bool boite) {
    Etat->setText(message);
    Etat->setToolTip(message);
    if (boite && isVisible() && !QCoreApplication::closingDown()) {
        // Never modal: a lost link must not stop a load or a script in the middle of a wait.
        static QPointer<QMessageBox> b;
        if (!b) {
            b = new QMessageBox(QMessageBox::Warning, u"Ormel"_s, message, QMessageBox::Ok, this);
            b->setObjectName(u"Message_Liaison"_s);
            b->setAttribute(Qt::WA_DeleteOnClose);
            b->setWindowModality(Qt::NonModal);
        }
        b->setText(message);
        b->show();
    }
}
