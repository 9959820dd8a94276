#include "commander/frm_ICMD.h"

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

void ImageSouris::mousePressEvent(QMouseEvent* e) {
    emit appui(e->position().x() * Twips_Par_Pixel, e->position().y() * Twips_Par_Pixel);
}
void ImageSouris::mouseMoveEvent(QMouseEvent* e) {
    emit deplacement(e->position().x() * Twips_Par_Pixel, e->position().y() * Twips_Par_Pixel);
}
void ImageSouris::mouseReleaseEvent(QMouseEvent* e) {
    emit relache(e->position().x() * Twips_Par_Pixel, e->position().y() * Twips_Par_Pixel);
}

frm_ICMD* frm_ICMD::Instance(bool creer) {
    return FenetreUnique<frm_ICMD>::Instance(creer);
}

frm_ICMD::frm_ICMD(Session& session, Liens liens) : QWidget(nullptr), S(session), Lien(std::move(liens)) {
    FenetreUnique<frm_ICMD>::enregistrer(this);
    setObjectName(QStringLiteral("frm_ICMD"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Instant Commander"));
    resize(px(6180), px(5070));
    construire();
}

frm_ICMD::~frm_ICMD() {
    FenetreUnique<frm_ICMD>::oublier(this);
}

void frm_ICMD::construire() {
    // --- EEPROM (24C256)
    Frame2 = nomme(new QGroupBox(QStringLiteral("EEPROM (24C256)"), this), "Frame2");
    Frame2->setGeometry(tw(240, 3360, 2295, 1695));
    Label1 = nomme(new QLabel(QStringLiteral("adress :"), Frame2), "Label1");
    Label1->setGeometry(tw(120, 240, 615, 255));
    bordure(Label1);
    Text3 = nomme(new QLineEdit(QStringLiteral("0000"), Frame2), "Text3");
    Text3->setGeometry(tw(720, 240, 855, 435));
    Text3->setFont(policeSans(13.5, true));
    auto bouton = [](QWidget* parent, const char* nom, const QString& texte, QRect g) {
        auto* b = nomme(new QPushButton(texte, parent), nom);
        b->setGeometry(g);
        return b;
    };
    Command21 = bouton(Frame2, "Command21", QStringLiteral("+"), tw(1800, 240, 135, 255));
    Command22 = bouton(Frame2, "Command22", QStringLiteral("-"), tw(2040, 240, 135, 255));
    Command24 = bouton(Frame2, "Command24", QStringLiteral("0000"), tw(120, 480, 615, 195));
    Command18 = bouton(Frame2, "Command18", QStringLiteral("0000"), tw(1680, 480, 495, 195));
    Command19 = bouton(Frame2, "Command19", QStringLiteral("AdrH"), tw(120, 720, 495, 255));
    Command20 = bouton(Frame2, "Command20", QStringLiteral("AdrL"), tw(720, 720, 495, 255));
    Command23 = bouton(Frame2, "Command23", QStringLiteral("runProg"), tw(1440, 720, 735, 255));
    Command16 = bouton(Frame2, "Command16", QStringLiteral("Read"), tw(120, 960, 855, 255));
    Command17 = bouton(Frame2, "Command17", QStringLiteral("Write"), tw(1200, 960, 855, 255));
    Label2 = nomme(new QLabel(QStringLiteral("data :"), Frame2), "Label2");
    Label2->setGeometry(tw(480, 1320, 495, 255));
    bordure(Label2);
    Text4 = nomme(new QLineEdit(QStringLiteral("00"), Frame2), "Text4");
    Text4->setGeometry(tw(1200, 1200, 495, 375));
    Text4->setFont(policeSans(13.5, true));

    // --- motor area
    Command1 = bouton(this, "Command1", QStringLiteral("MF0"), tw(120, 120, 495, 195));
    Command2 = bouton(this, "Command2", QStringLiteral("MF1"), tw(120, 360, 495, 195));
    Command3 = bouton(this, "Command3", QStringLiteral("MF2"), tw(120, 600, 495, 195));
    Command11 = bouton(this, "Command11", QStringLiteral("MB0"), tw(120, 960, 495, 195));
    Command12 = bouton(this, "Command12", QStringLiteral("MB1"), tw(120, 1200, 495, 195));
    Command13 = bouton(this, "Command13", QStringLiteral("MB2"), tw(120, 1440, 495, 195));
    Command14 = bouton(this, "Command14", QStringLiteral("MR1"), tw(120, 1800, 495, 195));
    Command15 = bouton(this, "Command15", QStringLiteral("MR2"), tw(120, 2040, 495, 195));
    Command7 = bouton(this, "Command7", QStringLiteral("Run"), tw(960, 120, 495, 315));
    Text1 = nomme(new QLineEdit(QStringLiteral("10"), this), "Text1");
    Text1->setGeometry(tw(960, 480, 495, 285));
    Command8 = bouton(this, "Command8", QStringLiteral("Stop"), tw(1680, 120, 495, 255));
    Command9 = bouton(this, "Command9", QStringLiteral("Tir"), tw(1680, 480, 495, 255));
    Label13 = nomme(new QLabel(QStringLiteral("MOTEURS"), this), "Label13");
    Label13->setGeometry(tw(960, 840, 1095, 255));
    Label13->setAlignment(Qt::AlignCenter);
    bordure(Label13);
    auto* cadre = nomme(new QFrame(this), "Line1");
    cadre->setFrameStyle(QFrame::Box | QFrame::Plain);
    cadre->setGeometry(tw(720, 840, 2280 - 720, 3240 - 840));
    cadre->lower();
    for (int i = 0; i < 2; ++i) {
        Image3[i] = nomme(new ImageSouris(this), QStringLiteral("Image3(%1)").arg(i));
        Image3[i]->setGeometry(tw(i == 0 ? 1200 : 1575, 1200, 210, 1155));
        Image3[i]->setScaledContents(true);
        Image2[i] = nomme(new QLabel(this), QStringLiteral("Image2(%1)").arg(i));
        Image2[i]->setGeometry(tw(i == 0 ? 1200 : 1560, 1200, 255, 135));
        Image2[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
        Image2[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        Label12[i] = nomme(new QLabel(QStringLiteral("000"), this), QStringLiteral("Label12(%1)").arg(i));
        Label12[i]->setGeometry(tw(i == 0 ? 840 : 1800, 1560, 375, 255));
        bordure(Label12[i]);
        definirFond(Label12[i], Jaune);
    }
    auto indicateur = [this](const char* nom, QRect g) {
        auto* l = nomme(new QLabel(this), nom);
        l->setGeometry(g);
        fondNormal(l);
        return l;
    };
    Label15 = indicateur("Label15", tw(840, 1200, 255, 135));
    Label16 = indicateur("Label16", tw(840, 2160, 255, 135));
    Label14 = indicateur("Label14", tw(1920, 1200, 255, 135));
    Label17 = indicateur("Label17", tw(1800, 2160, 255, 135));
    Image6 = nomme(new ImageSouris(this), "Image6");
    Image6->setGeometry(tw(840, 2520, 1335, 135));
    Image6->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image5 = nomme(new QLabel(this), "Image5");
    Image5->setGeometry(tw(840, 2400, 135, 375));
    Image5->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image5->setAttribute(Qt::WA_TransparentForMouseEvents);
    Command27 = bouton(this, "Command27", QStringLiteral("Vitesse"), tw(1200, 2880, 735, 255));
    Timer2 = nomme(new QTimer(this), "Timer2");
    Timer2->setInterval(200);

    // --- sensor frames
    const char* titres[] = {"IF Capt D",      "IF CaptG",     "IF Capt RadarD",
                            "IF Capt RadarG", "IF Capt Choc", "IF Capt Balise"};
    for (int i = 0; i < 6; ++i) {
        Frame1[i] =
            nomme(new QGroupBox(QString::fromLatin1(titres[i]), this), QStringLiteral("Frame1(%1)").arg(i));
        Frame1[i]->setGeometry(tw(2520, 600 * i, 3495, 615));
        Command10[i] =
            nomme(new QPushButton(QStringLiteral("go"), Frame1[i]), QStringLiteral("Command10(%1)").arg(i));
        Command10[i]->setGeometry(tw(120, 240, 495, 255));
        const int xo = i == 5 ? 1560 : 1320;
        Option1[i] =
            nomme(new QRadioButton(QStringLiteral("goto"), Frame1[i]), QStringLiteral("Option1(%1)").arg(i));
        Option1[i]->setGeometry(tw(xo, 120, 615, 195));
        Option2[i] =
            nomme(new QRadioButton(i == 5 ? QStringLiteral("Ssub") : QStringLiteral("gosub"), Frame1[i]),
                  QStringLiteral("Option2(%1)").arg(i));
        Option2[i]->setGeometry(tw(xo, 360, (i == 2 || i == 3 || i == 5) ? 735 : 855, 195));
        Option2[i]->setChecked(true);
        Text2[i] =
            nomme(new QLineEdit(QStringLiteral("START"), Frame1[i]), QStringLiteral("Text2(%1)").arg(i));
        Text2[i]->setGeometry(tw(2400, 240, 855, 285));
    }
    Command4 = bouton(Frame1[5], "Command4", QStringLiteral("+"), tw(720, 240, 255, 315));
    Text5 = nomme(new QLineEdit(QStringLiteral("1"), Frame1[5]), "Text5");
    Text5->setGeometry(tw(960, 240, 255, 285));
    Command5 = bouton(Frame1[5], "Command5", QStringLiteral("-"), tw(1200, 240, 255, 315));

    Frame3 = nomme(new QGroupBox(QStringLiteral("reception"), this), "Frame3");
    Frame3->setGeometry(tw(2640, 3720, 3375, 1335));
    auto lampe = [this](const char* nom, const QString& texte, QRect g, const QColor* c, bool cadre) {
        auto* l = nomme(new QLabel(texte, Frame3), nom);
        l->setGeometry(g);
        if (cadre) bordure(l);
        if (c) definirFond(l, *c);
        return l;
    };
    Label10 = lampe("Label10", QStringLiteral("bordure"), tw(120, 240, 855, 255), nullptr, true);
    Label4 = lampe("Label4", QStringLiteral("gauche"), tw(120, 480, 375, 255), &Vert, true);
    Label3 = lampe("Label3", QStringLiteral("droit"), tw(600, 480, 375, 255), &Vert, true);
    Label11 = lampe("Label11", QStringLiteral("Radar"), tw(120, 720, 855, 255), nullptr, true);
    Label5 = lampe("Label5", QStringLiteral("gauche"), tw(120, 960, 375, 255), &Vert, true);
    Label9 = lampe("Label9", QStringLiteral("droit"), tw(600, 960, 375, 255), &Vert, false);
    Label6 = lampe("Label6", QStringLiteral("choc"), tw(1080, 240, 735, 255), &Vert, true);
    Label7 = lampe("Label7", QStringLiteral("balise"), tw(1080, 600, 735, 255), &Cyan, true);
    Label8 = lampe("Label8", QStringLiteral("00"), tw(1920, 600, 375, 255), &Blanc, true);
    Command25 = bouton(Frame3, "Command25", QStringLiteral("Debug"), tw(0, 240, 855, 255));
    Command26 = bouton(Frame3, "Command26", QStringLiteral("Auto Run"), tw(2280, 600, 855, 255));

    Timer1 = &S.Timer_Delay;
    // The address field follows the panel's "+", "-" and address buttons, whoever ran them.
    connect(&S.panneau(), &PanneauEeprom::champAdresse, this,
            [this](const QString& t) { Text3->setText(t); });

    connecterEeprom();
    connecterMoteurs();
    connecterBranches();
}

void frm_ICMD::Form_Load() {
    Sons::Jouer(QStringLiteral("/son1.wav"));
    // The start-address button follows the main window's start address.
    if (Lien.adresseDepart) Command18->setText(Lien.adresseDepart());
    ChargerMoteurs();
}

frm_ICMD::Occupation::Occupation(frm_ICMD* f) : Fenetre(f) {
    if (Fenetre) ++Fenetre->Operations_En_Cours;
}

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
        hide();
        e->ignore();
        emit fermetureDemandee();
        return;
    }
    e->accept();
}

bool frm_ICMD::Envoyer(const QString& ligne) {
    return S.envoyer(ligne + Texte::CR);
}

void frm_ICMD::afficherCapteurs(int octet) {
    auto colorer = [](QLabel* l, bool allume) { definirFond(l, allume ? Vert : Rouge); };
    colorer(Label5, octet & RapportCapteur::Bit_Radar_Gauche);
    colorer(Label9, octet & RapportCapteur::Bit_Radar_Droit);
    colorer(Label4, octet & RapportCapteur::Bit_Bordure_Gauche);
    colorer(Label3, octet & RapportCapteur::Bit_Bordure_Droit);
}

// The "choc" indicator, which nothing else colours, shows bit 8 once its pause is over.
void frm_ICMD::afficherChoc(bool present) {
    definirFond(Label6, present ? Vert : Rouge);
}
