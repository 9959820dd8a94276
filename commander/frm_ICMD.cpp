/*
 * Builds the control panel window, keeps it alive while its operations wait, and shows loads and
 * sensor reports on it. The constructor creates the widgets from one table, gives them their looks
 * and then lets each area wire its own signals; Form_Load comes after that, since it sets texts
 * and moves knobs that must already exist. Occupation objects count the running operations, and
 * closeEvent reads that count to choose between deleting the window and hiding it. The indicator
 * methods compare a report with the last state shown, so the starting colours and the starting
 * state fields must agree.
 */
#include "commander/frm_ICMD.h"

#include "interface/Controles.h"
#include "interface/FenetreUnique.h"
#include "interface/Interface.h"
#include "interface/Sons.h"
#include "link/RapportCapteur.h"
#include "session/PanneauEeprom.h"
#include "session/Session.h"
#include "texte/Texte.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPixmap>

using namespace Interface;
using namespace Qt::Literals::StringLiterals;

frm_ICMD* frm_ICMD::Instance(bool creer) {
    return FenetreUnique<frm_ICMD>::Instance(creer);
}

frm_ICMD::frm_ICMD(Session& session, Liens liens) : QWidget(nullptr), S(session), Lien(std::move(liens)) {
    FenetreUnique<frm_ICMD>::enregistrer(this);
    setObjectName(QStringLiteral("frm_ICMD"));
    // An accepted close deletes the object, which is why closeEvent must refuse the event while an
    // operation still has the window on its call stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Instant Commander"));
    resize(px(Largeur_Twips), px(Hauteur_Twips));
    construire();
}

frm_ICMD::~frm_ICMD() {
    FenetreUnique<frm_ICMD>::oublier(this);
}

// The widget members hold no usable pointer until Controles::construire has run, so whatever
// touches them stays below that call.
void frm_ICMD::construire() {
    using Controles::Controle;
    const QString F2 = u"Frame2"_s, F3 = u"Frame3"_s, F15 = u"Frame1(5)"_s;
    // A row gives the member to fill, the object name, the parent's name (empty for the window
    // itself), the caption, then left, top, width and height in twips, relative to the parent. A
    // frame's row stands before those of the controls inside it.
    QList<Controle> table = {
        // --- EEPROM (24C256)
        {&Frame2, F2, {}, u"EEPROM (24C256)"_s, 240, 3360, 2295, 1695},
        {&Label1, u"Label1"_s, F2, u"adress :"_s, 120, 240, 615, 255},
        {&Text3, u"Text3"_s, F2, u"0000"_s, 720, 240, 855, 435},
        {&Command21, u"Command21"_s, F2, u"+"_s, 1800, 240, 135, 255},
        {&Command22, u"Command22"_s, F2, u"-"_s, 2040, 240, 135, 255},
        {&Command24, u"Command24"_s, F2, u"0000"_s, 120, 480, 615, 195},
        {&Command18, u"Command18"_s, F2, u"0000"_s, 1680, 480, 495, 195},
        {&Command19, u"Command19"_s, F2, u"AdrH"_s, 120, 720, 495, 255},
        {&Command20, u"Command20"_s, F2, u"AdrL"_s, 720, 720, 495, 255},
        {&Command23, u"Command23"_s, F2, u"runProg"_s, 1440, 720, 735, 255},
        {&Command16, u"Command16"_s, F2, u"Read"_s, 120, 960, 855, 255},
        {&Command17, u"Command17"_s, F2, u"Write"_s, 1200, 960, 855, 255},
        {&Label2, u"Label2"_s, F2, u"data :"_s, 480, 1320, 495, 255},
        {&Text4, u"Text4"_s, F2, u"00"_s, 1200, 1200, 495, 375},
        // --- motor area
        {&Command1, u"Command1"_s, {}, u"MF0"_s, 120, 120, 495, 195},
        {&Command2, u"Command2"_s, {}, u"MF1"_s, 120, 360, 495, 195},
        {&Command3, u"Command3"_s, {}, u"MF2"_s, 120, 600, 495, 195},
        {&Command11, u"Command11"_s, {}, u"MB0"_s, 120, 960, 495, 195},
        {&Command12, u"Command12"_s, {}, u"MB1"_s, 120, 1200, 495, 195},
        {&Command13, u"Command13"_s, {}, u"MB2"_s, 120, 1440, 495, 195},
        {&Command14, u"Command14"_s, {}, u"MR1"_s, 120, 1800, 495, 195},
        {&Command15, u"Command15"_s, {}, u"MR2"_s, 120, 2040, 495, 195},
        {&Command7, u"Command7"_s, {}, u"Run"_s, 960, 120, 495, 315},
        {&Text1, u"Text1"_s, {}, u"10"_s, 960, 480, 495, 285},
        {&Command8, u"Command8"_s, {}, u"Stop"_s, 1680, 120, 495, 255},
        {&Command9, u"Command9"_s, {}, u"Tir"_s, 1680, 480, 495, 255},
        {&Label13, u"Label13"_s, {}, u"MOTEURS"_s, 960, 840, 1095, 255},
        // Line1 to Line4: the rectangle around the speed area, one frame.
        {&Cadre_Moteurs, u"Line1"_s, {}, {}, 720, 840, 2280 - 720, 3240 - 840},
        {&Image3[0], u"Image3(0)"_s, {}, {}, 1200, 1200, 210, 1155},
        {&Image2[0], u"Image2(0)"_s, {}, {}, 1200, 1200, 255, 135},
        {&Label12[0], u"Label12(0)"_s, {}, u"000"_s, 840, 1560, 375, 255},
        {&Image3[1], u"Image3(1)"_s, {}, {}, 1575, 1200, 210, 1155},
        {&Image2[1], u"Image2(1)"_s, {}, {}, 1560, 1200, 255, 135},
        {&Label12[1], u"Label12(1)"_s, {}, u"000"_s, 1800, 1560, 375, 255},
        {&Label15, u"Label15"_s, {}, {}, 840, 1200, 255, 135},
        {&Label16, u"Label16"_s, {}, {}, 840, 2160, 255, 135},
        {&Label14, u"Label14"_s, {}, {}, 1920, 1200, 255, 135},
        {&Label17, u"Label17"_s, {}, {}, 1800, 2160, 255, 135},
        {&Image6, u"Image6"_s, {}, {}, 840, 2520, 1335, 135},
        {&Image5, u"Image5"_s, {}, {}, 840, 2400, 135, 375},
        {&Command27, u"Command27"_s, {}, u"Vitesse"_s, 1200, 2880, 735, 255},
    };
    // --- sensor frames
    static const char16_t* const Titres[] = {u"IF Capt D",      u"IF CaptG",     u"IF Capt RadarD",
                                             u"IF Capt RadarG", u"IF Capt Choc", u"IF Capt Balise"};
    // The frames are 615 high but 600 apart, so neighbours overlap by 15 twips. The last one
    // starts at 3000 and ends at 3615, above the "reception" frame at 3720.
    for (int i = 0; i < 6; ++i) {
        const QString cadre = u"Frame1(%1)"_s.arg(i);
        // The last frame also holds the beacon buttons and number, which reach 1200 + 255 = 1455,
        // so its radio buttons start at 1560 instead of 1320.
        const int xo = i == 5 ? 1560 : 1320;
        table += {
            {&Frame1[i], cadre, {}, QString::fromUtf16(Titres[i]), 2520, 600 * i, 3495, 615},
            {&Command10[i], u"Command10(%1)"_s.arg(i), cadre, u"go"_s, 120, 240, 495, 255},
            {&Option1[i], u"Option1(%1)"_s.arg(i), cadre, u"goto"_s, xo, 120, 615, 195},
            {&Option2[i], u"Option2(%1)"_s.arg(i), cadre, i == 5 ? u"Ssub"_s : u"gosub"_s, xo, 360,
             (i == 2 || i == 3 || i == 5) ? 735 : 855, 195},
            {&Text2[i], u"Text2(%1)"_s.arg(i), cadre, u"START"_s, 2400, 240, 855, 285},
        };
    }
    // These rows are added after the loop because the first three sit in Frame1(5), whose own row
    // the loop has just appended.
    table += {
        {&Command4, u"Command4"_s, F15, u"+"_s, 720, 240, 255, 315},
        {&Text5, u"Text5"_s, F15, u"1"_s, 960, 240, 255, 285},
        {&Command5, u"Command5"_s, F15, u"-"_s, 1200, 240, 255, 315},
        // --- "reception"
        {&Frame3, F3, {}, u"reception"_s, 2640, 3720, 3375, 1335},
        {&Label10, u"Label10"_s, F3, u"bordure"_s, 120, 240, 855, 255},
        // The "gauche" indicators reach a pixel short of their "droit" neighbours: in the
        // window's font the word is wider than 375 twips.
        {&Label4, u"Label4"_s, F3, u"gauche"_s, 120, 480, Largeur_Gauche_Twips, 255},
        {&Label3, u"Label3"_s, F3, u"droit"_s, 600, 480, 375, 255},
        {&Label11, u"Label11"_s, F3, u"Radar"_s, 120, 720, 855, 255},
        {&Label5, u"Label5"_s, F3, u"gauche"_s, 120, 960, Largeur_Gauche_Twips, 255},
        {&Label9, u"Label9"_s, F3, u"droit"_s, 600, 960, 375, 255},
        {&Label6, u"Label6"_s, F3, u"choc"_s, 1080, 240, 735, 255},
        {&Label7, u"Label7"_s, F3, u"balise"_s, 1080, 600, 735, 255},
        {&Label8, u"Label8"_s, F3, u"00"_s, 1920, 600, 375, 255},
        {&Command25, u"Command25"_s, F3, u"Debug"_s, 0, 240, 855, 255},
        {&Command26, u"Command26"_s, F3, u"Auto Run"_s, 2280, 600, 855, 255},
    };
    Controles::construire(this, table);

    // What the table does not say: borders, fonts, colours, pictures.
    for (QLabel* l : {Label1, Label2, Label13, Label12[0], Label12[1], Label10, Label4, Label3, Label11,
                      Label5, Label6, Label7, Label8})
        bordure(l);
    // The sensor indicators take the narrow face of the window's font, at its size, so that
    // "gauche" shows whole in its box; the four look alike.
    for (QLabel* l : {Label4, Label3, Label5, Label9}) {
        QFont f = l->font();
        f.setFamily(Police_Etroite);
        l->setFont(f);
        // A framed QLabel with no indent set takes half the width of an "x" as its margin; one
        // pixel leaves more of the box to the word.
        l->setIndent(1);
    }
    // The address caption's box is whole: the "0000" button under it starts on its lower edge.
    Label1->raise();
    Text3->setFont(policeSans(13.5, true));
    Text4->setFont(policeSans(13.5, true));
    Label13->setAlignment(Qt::AlignCenter);
    Cadre_Moteurs->setFrameStyle(QFrame::Box | QFrame::Plain);
    // The rectangle covers the whole speed area, so it goes beneath its siblings; on top it would
    // take the mouse presses meant for the bars.
    Cadre_Moteurs->lower();
    for (int i = 0; i < 2; ++i) {
        Image3[i]->setScaledContents(true);
        Image2[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        // The knob lies over its bar. Letting the mouse through means a press on the knob still
        // reaches the bar, whose signals drive the drag; the direction cursor below gets the same
        // treatment.
        Image2[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        definirFond(Label12[i], Jaune);
    }
    for (QLabel* l : {Label15, Label16, Label14, Label17})
        fondNormal(l);
    Image6->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image5->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image5->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both radio buttons of a pair share a frame and exclude each other, so checking this one
    // makes the subroutine call the default choice.
    for (QRadioButton* o : Option2)
        o->setChecked(true);
    // The indicators' two looks, made once as definirFond makes them: a palette built for every
    // bit that changes, a thousand times a second, costs as much again as setting it.
    definirFond(Label6, Rouge);
    // Label6 serves as the sample for both palettes. Red is copied first, because the loop below
    // then leaves the label green, its starting look.
    Fond_Rouge = Label6->palette();
    // Green must match the starting values of Capteurs_Affiches and Choc_Affiche: the display
    // methods skip a bit that has not changed, so a label starting in another colour would keep it
    // until its bit flipped.
    for (QLabel* l : {Label4, Label3, Label5, Label9, Label6})
        definirFond(l, Vert);
    Fond_Vert = Label6->palette();
    definirFond(Label7, Cyan);
    definirFond(Label8, Blanc);
    // The timer has to exist before connecterMoteurs connects it. CalculMot restarts it on each
    // call, so a lit limit indicator goes out 200 ms after the last computation, when Timer2_Timer
    // also stops the timer.
    Timer2 = nomme(new QTimer(this), "Timer2");
    Timer2->setInterval(200);

    // The address field follows the panel's "+", "-" and address buttons, whoever ran them.
    connect(&S.panneau(), &PanneauEeprom::champAdresse, this,
            [this](const QString& t) { Text3->setText(t); });

    // Wiring comes last because connect needs the finished widgets, and connecterMoteurs also
    // reads the placed knobs and cursor to fill Positions.
    connecterEeprom();
    connecterMoteurs();
    connecterBranches();
}

// Without an adresseDepart function the button keeps its "0000"; calling an empty std::function
// would throw.
void frm_ICMD::Form_Load() {
    Sons::Jouer(QStringLiteral("/son1.wav"));
    // The start-address button follows the main window's start address.
    if (Lien.adresseDepart) Command18->setText(Lien.adresseDepart());
    // On a fresh window Mot2 becomes 128 while Mot2Prec is still 0, so CalculMot takes speed 2 as
    // the one that moved and rewrites the label of speed 1.
    ChargerMoteurs();
}

// These boxes are also the input of the EEPROM buttons, so a later click works from the values
// left here.
void frm_ICMD::montrerChamps(const QString& adresse, const QString& donnee) {
    Text3->setText(adresse);
    if (!donnee.isEmpty()) Text4->setText(donnee);
}

void frm_ICMD::montrerProgression(int ecrits, int total, const QString& adresse) {
    // The caption is saved on the first call of a load only; later calls would save a caption that
    // already carries progress text, and finProgression could not bring back the plain one.
    if (!En_Progression) Titre_Avant_Progression = windowTitle();
    En_Progression = true;
    const QString sur = u"%1/%2"_s.arg(ecrits).arg(Texte::nombre(total, u"octet"_s, u"octets"_s));
    setWindowTitle(u"%1 — chargement %2, adresse %3"_s.arg(Titre_Avant_Progression, sur, adresse));
}

void frm_ICMD::finProgression() {
    // With no progress under way the saved caption may be empty or outdated, so it must not be put
    // back.
    if (!En_Progression) return;
    En_Progression = false;
    setWindowTitle(Titre_Avant_Progression);
}

void frm_ICMD::suivreAdresseDepart(const QString& texte) {
    // The caption is also the data: Command18_Click sends the robot to the address written on the
    // button.
    Command18->setText(texte);
}

// Holders nest. A Delay called inside a held operation raises the count from 1 to 2 and brings it
// back to 1, so the inner one's end does not release the window. A null window is accepted and
// counts nothing.
frm_ICMD::Occupation::Occupation(frm_ICMD* f) : Fenetre(f) {
    if (Fenetre) ++Fenetre->Operations_En_Cours;
}

// The QPointer turns null if the window was destroyed in the meantime, leaving no count to lower.
// The release uses deleteLater because a method of the window may still be on the call stack.
frm_ICMD::Occupation::~Occupation() {
    if (!Fenetre) return;
    --Fenetre->Operations_En_Cours;
    // The user closed the window meanwhile: it goes once the last holder has let go.
    if (Fenetre->Fermeture_Demandee && Fenetre->Operations_En_Cours == 0) Fenetre->deleteLater();
}

void frm_ICMD::Delay(int Count) {
    Occupation occupe(this);
    S.Delay(Count);
}

void frm_ICMD::closeEvent(QCloseEvent* e) {
    if (Operations_En_Cours > 0) {
        // Deleting the window now would pull it from under the operation that waits in it.
        Fermeture_Demandee = true;
        // Hiding gives the user the close they asked for, while ignoring the event keeps
        // WA_DeleteOnClose from acting. The flag is set before the signal goes out, so a receiver
        // that tests fermee() already gets true.
        hide();
        e->ignore();
        emit fermetureDemandee();
        return;
    }
    e->accept();
}

bool frm_ICMD::Envoyer(const QString& ligne) {
    // Callers pass the line without its CR: for a speed label of 128, Command27_Click passes "V1
    // 80". It also relies on the result, giving up the second speed when the first was not sent.
    return S.envoyer(ligne + Texte::CR);
}

void frm_ICMD::afficherCapteurs(int octet) {
    auto colorer = [&](QLabel* l, int bit) {
        // A set bit is green and a cleared one red. Going from 0xF0 to 0xE0, a label tied to bit
        // 0x10 turns red and labels tied to other bits are left alone.
        if ((octet & bit) != (Capteurs_Affiches & bit)) l->setPalette(octet & bit ? Fond_Vert : Fond_Rouge);
    };
    colorer(Label5, RapportCapteur::Bit_Radar_Gauche);
    colorer(Label9, RapportCapteur::Bit_Radar_Droit);
    colorer(Label4, RapportCapteur::Bit_Bordure_Gauche);
    colorer(Label3, RapportCapteur::Bit_Bordure_Droit);
    // The new byte is stored after the four comparisons; stored earlier, it would make each bit
    // look unchanged and no label would be recoloured.
    Capteurs_Affiches = octet;
}

// The "choc" indicator, which nothing else colours, shows bit 8 once its pause is over.
void frm_ICMD::afficherChoc(bool present) {
    // On a fresh window a first call with true sets nothing, as the label is already green.
    if (present != Choc_Affiche) Label6->setPalette(present ? Fond_Vert : Fond_Rouge);
    Choc_Affiche = present;
}
