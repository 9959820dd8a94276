// The motor area of the Instant Commander: fixed motor commands, run, stop, fire, and the two
// speed bars coupled through the direction bar.
#include "commander/frm_ICMD.h"

#include "commander/CalculMoteurs.h"

#include "interface/Interface.h"
#include "interface/Ressources.h"
#include "interface/Sons.h"
#include "session/Session.h"
#include "texte/Texte.h"

#include <QPixmap>

#include <cmath>

using namespace Interface;

namespace {

constexpr int Pause_Vitesse_ms = 50; // between "V1" and "V2"
constexpr int Vitesse_Depart = 128;  // both speeds and the direction at Load
// A move this far above the top (or left of) a bar still counts, as it did on the old panel.
constexpr double Marge_Souris = -10.0;

// A speed label's caption as the byte sent: "5" -> "05", "255" -> "FF".
QString octetDeLibelle(const QString& libelle) {
    return Texte::octetHex(quint64(qint64(Texte::arrondiPair(Texte::valDecimal(libelle)))));
}

// The bar picture, found where the program's other run-time files are.
QPixmap imageBarre() {
    const QString chemin = Ressources::Chemin(QStringLiteral("barre.png"));
    return chemin.isEmpty() ? QPixmap() : QPixmap(chemin);
}

} // namespace

void frm_ICMD::connecterMoteurs() {
    for (QPushButton* b :
         {Command1, Command2, Command3, Command11, Command12, Command13, Command14, Command15})
        connect(b, &QPushButton::clicked, this, [this, b] { Envoyer(b->text()); });
    connect(Command7, &QPushButton::clicked, this, &frm_ICMD::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &frm_ICMD::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, [this] { Envoyer(QStringLiteral("F")); });
    connect(Command27, &QPushButton::clicked, this, &frm_ICMD::Command27_Click);
    connect(Timer2, &QTimer::timeout, this, &frm_ICMD::Timer2_Timer);

    const QPixmap barre = imageBarre();
    for (int i = 0; i < 2; ++i) {
        Image3[i]->setPixmap(barre);
        connect(Image3[i], &ImageSouris::appui, this,
                [this, i](double, double y) { Image3_MouseDown(i, y); });
        connect(Image3[i], &ImageSouris::deplacement, this,
                [this, i](double, double y) { Image3_MouseMove(i, y); });
        connect(Image3[i], &ImageSouris::relache, this, [this] { Dragging = false; });
        Positions.Bouton[i] = Image2[i]->y() * Twips_Par_Pixel;
    }
    connect(Image6, &ImageSouris::appui, this, [this](double x, double) { Image6_MouseDown(x); });
    connect(Image6, &ImageSouris::deplacement, this, [this](double x, double) { Image6_MouseMove(x); });
    connect(Image6, &ImageSouris::relache, this, [this] { Dragging = false; });
    Positions.Curseur = Image5->x() * Twips_Par_Pixel;
}

void frm_ICMD::ChargerMoteurs() {
    Mot1 = Mot2 = Direction = Vitesse_Depart;
    Label12[0]->setText(QString::number(Vitesse_Depart));
    Label12[1]->setText(QString::number(Vitesse_Depart));
    CalculMot();
}

// ---------------------------------------------------------------- geometry

double frm_ICMD::courseBarre(int i) const {
    return double(Image3[i]->height() - Image2[i]->height()) * Twips_Par_Pixel;
}

double frm_ICMD::courseDirection() const {
    return double(Image6->width() - Image5->width()) * Twips_Par_Pixel;
}

void frm_ICMD::placerBouton(int i, double haut) {
    Positions.Bouton[i] = haut;
    Image2[i]->move(Image2[i]->x(), int(std::nearbyint(haut / Twips_Par_Pixel)));
}

void frm_ICMD::placerCurseur(double gauche) {
    Positions.Curseur = gauche;
    Image5->move(int(std::nearbyint(gauche / Twips_Par_Pixel)), Image5->y());
}

// ---------------------------------------------------------------- buttons

void frm_ICMD::Command7_Click() {
    Envoyer(QStringLiteral("R ") + Text1->text());
}

// The robot's stop is never refused: a sequence that holds the robot's pointer ends first, and the
// lines of a running script wait while the stop's go out.
void frm_ICMD::Command8_Click() {
    Occupation s(this); // a close during the waits only hides the window until the last line
    S.arreterRobot(QStringLiteral("Stop"));
}

void frm_ICMD::Command27_Click() {
    Occupation s(this); // a close during the waits only hides the window until the last line
    QPointer<Session> session(&S);
    // What goes out is what the labels show, not Mot1 and Mot2.
    if (!Envoyer(QStringLiteral("V1 ") + octetDeLibelle(Label12[0]->text()))) return;
    // The second line waits in the send zone while the robot digests the first.
    S.Text1.definir(QStringLiteral("V2 ") + octetDeLibelle(Label12[1]->text()) + Texte::CR);
    session->Delay(Pause_Vitesse_ms);
    if (!session || session->Fin_Programme) return;
    session->Command2_Click();
}

// ---------------------------------------------------------------- bars

void frm_ICMD::Image3_MouseDown(int i, double Y) {
    Dragging = true;
    placerBouton(i, Image3[i]->y() * Twips_Par_Pixel + Y);
}

void frm_ICMD::Image3_MouseMove(int i, double Y) {
    const double course = courseBarre(i);
    if (!Dragging || !(Y > Marge_Souris && Y < course)) return;
    const int valeur = CalculMoteurs::valeurBarre(Y, course);
    (i == 0 ? Mot1 : Mot2) = qint16(valeur);
    Label12[i]->setText(QString::number(valeur));
    placerBouton(i, Image3[i]->y() * Twips_Par_Pixel + Y);
    CalculMot();
}

void frm_ICMD::Image6_MouseDown(double X) {
    Dragging = true;
    placerCurseur(Image6->x() * Twips_Par_Pixel + X);
}

void frm_ICMD::Image6_MouseMove(double X) {
    const double course = courseDirection();
    if (!Dragging || !(X > Marge_Souris && X < course)) return;
    const int d = CalculMoteurs::valeurDirection(X, course);
    Direction = qint16(d);
    Mot1 = Mot1Prec = qint16(255 - d);
    Mot2 = Mot2Prec = qint16(d);
    Label12[0]->setText(QString::number(255 - d));
    Label12[1]->setText(QString::number(d));
    // Both knobs are placed with the first bar's travel, as the old panel did.
    placerBouton(0, Image3[0]->y() * Twips_Par_Pixel +
                        CalculMoteurs::positionBoutonDirection(255 - d, courseBarre(0)));
    placerBouton(1, Image3[1]->y() * Twips_Par_Pixel +
                        CalculMoteurs::positionBoutonDirection(d, courseBarre(0)));
    placerCurseur(Image6->x() * Twips_Par_Pixel + X);
}

// ---------------------------------------------------------------- coupling of the two speeds

void frm_ICMD::CalculMot() {
    // Speed 2 follows speed 1 unless speed 2 is the one that moved; only the recomputed speed's
    // label changes.
    const bool mot2Recalcule = Mot2 == Mot2Prec;
    const CalculMoteurs::Resultat r = CalculMoteurs::calculer(Mot1, Mot2, Mot2Prec, Direction);
    Mot1 = r.Mot1;
    Mot2 = r.Mot2;
    if (mot2Recalcule)
        Label12[1]->setText(QString::number(Mot2));
    else
        Label12[0]->setText(QString::number(Mot1));
    QLabel* const indicateurs[] = {nullptr, Label15, Label16, Label14, Label17};
    if (QLabel* l = indicateurs[int(r.coupure)]) {
        definirFond(l, Rouge);
        Sons::Jouer(QStringLiteral("/blaster1.wav"));
    }
    Timer2->start();
    Mot1Prec = Mot1;
    Mot2Prec = Mot2;
    placerCurseur(Image6->x() * Twips_Par_Pixel +
                  CalculMoteurs::positionCurseur(Direction, courseDirection()));
    const std::array<qint16, 2> vitesses{Mot1, Mot2};
    for (int i = 0; i < 2; ++i)
        placerBouton(i, Image3[i]->y() * Twips_Par_Pixel +
                            CalculMoteurs::positionBouton(vitesses[i], courseBarre(i)));
}

void frm_ICMD::Timer2_Timer() {
    for (QLabel* l : {Label14, Label15, Label16, Label17})
        fondNormal(l);
    Timer2->stop();
}
