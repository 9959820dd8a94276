/*
 * Builds the window where the serial port and its settings are chosen, and moves the values
 * between its controls and the shared record Variable::Parametres_Port. Affiche_Parametres copies
 * the record to the controls and Lit_Parametres copies it back before the settings are used or
 * saved. The five lists are created empty and filled by the start-up code, which must happen
 * before Affiche_Parametres can select anything in them. Closing this window also closes the main
 * one, and FermetureParProgramme marks a close made by code so that the two do not close each
 * other in turn.
 */
#include "app/Configuration.h"

#include "app/Demarrage.h"
#include "app/Variable.h"
#include "interface/Controles.h"
#include "interface/FenetreUnique.h"
#include "interface/Interface.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include "texte/Texte.h"
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <cmath>

using namespace Interface;
using namespace Qt::Literals::StringLiterals;

// With creer false no window is made, so the caller must expect null.
Configuration* Configuration::Instance(bool creer) {
    return FenetreUnique<Configuration>::Instance(creer);
}

Configuration::Configuration(QWidget* parent) : QWidget(parent) {
    FenetreUnique<Configuration>::enregistrer(this);
    setObjectName(QStringLiteral("Configuration"));
    setWindowTitle(QStringLiteral("Divuduz Port Série"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Positions and sizes here are in the layout's own unit, which px() turns into pixels. The
    // controls are placed at fixed coordinates, hence a window that cannot be resized.
    setFixedSize(px(5295), px(6255));

    const QString F1 = u"Frame1"_s, F2 = u"Frame2"_s, F3 = u"Frame3"_s;
    using Controles::Controle;
    // Each row gives the member pointer to fill, the object name, the name of the containing frame
    // (empty for the window itself), the caption, then left, top, width and height. Positions are
    // relative to the frame: Label2 starts at 120 and is 840 wide, so Combo1 starts at 960.
    const QList<Controle> table = {
        {&Label1, u"Label1"_s, {}, u"Configuration du port série"_s, 120, 240, 4935, 615},
        {&Frame1, F1, {}, u"Paramètres"_s, 360, 1080, 2055, 2655},
        // Each setting: its caption, then its list, on one line of the frame.
        {&Label2, u"Label2"_s, F1, u"Vitesse :"_s, 120, 390, 840, 255},
        {&Combo1, u"Combo1"_s, F1, {}, 960, 360, 975, 315},
        {&Label3, u"Label3"_s, F1, u"Parité :"_s, 120, 870, 1320, 255},
        {&Combo2, u"Combo2"_s, F1, {}, 1440, 840, 495, 315},
        {&Label4, u"Label4"_s, F1, u"Bits de données :"_s, 120, 1350, 1320, 255},
        {&Combo3, u"Combo3"_s, F1, {}, 1440, 1320, 510, 315},
        {&Label5, u"Label5"_s, F1, u"Bits d'arrêt :"_s, 120, 1830, 1200, 255},
        {&Combo4, u"Combo4"_s, F1, {}, 1320, 1800, 615, 315},
        {&Label10, u"Label10"_s, F1, u"Flux :"_s, 120, 2310, 480, 255},
        {&Combo5, u"Combo5"_s, F1, {}, 600, 2280, 1335, 315},
        {&Frame2, F2, {}, u"Sélection du port"_s, 2880, 1080, 2055, 1095},
        {&Option1, u"Option1"_s, F2, {}, 120, 360, 255, 255},
        {&Label6, u"Label6"_s, F2, u"Com 1"_s, 360, 360, 600, 255},
        {&Option2, u"Option2"_s, F2, {}, 1080, 360, 255, 255},
        {&Label7, u"Label7"_s, F2, u"Com 2"_s, 1320, 360, 600, 255},
        {&Option3, u"Option3"_s, F2, u"Com 3"_s, 120, 720, 975, 255},
        {&Option4, u"Option4"_s, F2, u"Com4"_s, 1080, 720, 855, 255},
        {&Analyse_Bas_Niveau, u"Analyse_Bas_Niveau"_s, {}, u"&Analyse du Port COM"_s, 2880, 2280, 2055, 375},
        {&A_Propos_De, u"A_Propos_De"_s, {}, {}, 3600, 2880, 480, 480},
        {&Frame3, F3, {}, u"Time Out"_s, 360, 4080, 4575, 1095},
        {&Label8, u"Label8"_s, F3, u"Durée du time out début en seconde :"_s, 360, 360, 2895, 255},
        {&Text1, u"Text1"_s, F3, {}, 3360, 360, 855, 285},
        {&Label9, u"Label9"_s, F3, u"Durée du time out fin en seconde :"_s, 360, 720, 2895, 255},
        {&Text2, u"Text2"_s, F3, {}, 3360, 720, 855, 285},
        {&Sauver_Parametres, u"Sauver_Parametres"_s, {}, u"&Sauvegarder les paramètres"_s, 360, 5400, 2415, 255},
        {&Parametres_Defaut, u"Parametres_Defaut"_s, {}, u"&Paramètres par défaut"_s, 360, 5760, 2415, 255},
        {&Quitter, u"Quitter"_s, {}, u"&Quitter"_s, 3000, 5400, 1935, 615},
    };
    // The control pointers have no value before this call, so everything that uses them must come
    // after it.
    Controles::construire(this, table);

    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(policeTimes(18, true, true));
    // The record stores a position in each list, so free text, which has no position, is not
    // allowed.
    for (QComboBox* l : {Combo1, Combo2, Combo3, Combo4, Combo5}) {
        l->setEditable(false);
        ajusterListe(l);
    }
    // A click on the label beside a caption-less option selects it, as the user expects.
    Label6->setBuddy(Option1);
    Label7->setBuddy(Option2);
    Analyse_Bas_Niveau->setToolTip(u"Permet le transfert caractère par caractère"_s);
    A_Propos_De->setFlat(true);
    A_Propos_De->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    A_Propos_De->setIconSize(QSize(px(480) - 4, px(480) - 4));
    A_Propos_De->setToolTip(u"A propos de..."_s);
    Text1->setAlignment(Qt::AlignRight);
    Text2->setAlignment(Qt::AlignRight);
    Sauver_Parametres->setToolTip(u"Enregistre la configuration du port série dans la base de registres"_s);
    Parametres_Defaut->setToolTip(u"Restaure la configuration par défaut du port série"_s);
    Quitter->setToolTip(u"Au revoir..."_s);

    connect(A_Propos_De, &QPushButton::clicked, this, &Configuration::A_Propos_De_Click);
    connect(Analyse_Bas_Niveau, &QPushButton::clicked, this, &Configuration::Analyse_Bas_Niveau_Click);
    connect(Sauver_Parametres, &QPushButton::clicked, this, &Configuration::Sauver_Parametres_Click);
    connect(Parametres_Defaut, &QPushButton::clicked, this, &Configuration::Parametres_Defaut_Click);
    connect(Quitter, &QPushButton::clicked, this, &Configuration::Quitter_Click);

    // move() places the top-left corner, hence the subtraction of the window's own centre: with a
    // screen centre at 960 and a window 300 pixels wide, the left edge goes to 960 - 149 = 811.
    // Without a screen the window is not moved.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

// Static, so the text can be had without a window. Its lines end in CR LF, which the message box
// below turns into plain LF, and the version falls back to 1.0 when the application has none set.
QString Configuration::TexteAPropos() {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Ormel") + crlf + QString(9, QLatin1Char(' ')) + QString(29, QLatin1Char('-')) +
           crlf + QStringLiteral("Communication via le port série.") + crlf + crlf +
           QStringLiteral("Pilotage du robot, compilation et chargement de ses programmes.") + crlf +
           QStringLiteral("Version %1")
               .arg(QCoreApplication::applicationVersion().isEmpty()
                        ? QStringLiteral("1.0")
                        : QCoreApplication::applicationVersion()) +
           crlf + QStringLiteral("Logiciel libre, sans garantie.");
}

// Also called from the main window's request while this one is hidden; the box then has no parent,
// rather than a hidden one. exec() returns only when the box is closed.
void Configuration::A_Propos_De_Click() {
    QMessageBox b(QMessageBox::Information, QStringLiteral("A propos d'Ormel"),
                  QString(TexteAPropos()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QMessageBox::Ok, isVisible() ? this : nullptr);
    b.setObjectName(QStringLiteral("A_Propos"));
    b.exec();
}

// The list settings are positions, not values. A position outside the list leaves nothing
// selected, and Lit_Parametres then keeps the number already in the record.
void Configuration::Affiche_Parametres() {
    const Parametres& p = Variable::Parametres_Port;
    Combo1->setCurrentIndex(p.Vitesse);
    Combo2->setCurrentIndex(p.Parite);
    Combo3->setCurrentIndex(p.Bit_Donnee);
    Combo4->setCurrentIndex(p.Bit_Arret);
    Combo5->setCurrentIndex(p.Flux);
    Option1->setChecked(p.Port == 1);
    Option2->setChecked(p.Port == 2);
    Option3->setChecked(p.Port == 3);
    // Takes every port outside 1 to 3, so exactly one of the four tests holds and checking that
    // button releases the others. A stored 0 therefore shows as Com4 and is read back as 4.
    Option4->setChecked(p.Port < 1 || p.Port > 3);
    Text1->setText(QString::number(p.Time_Out_Debut));
    Text2->setText(QString::number(p.Time_Out_Fin));
}

void Configuration::Lit_Parametres() {
    Parametres& p = Variable::Parametres_Port;
    // A list with no selected item keeps the value the record already holds.
    auto pos = [](QComboBox* c, qint16 actuel) {
        return c->currentIndex() >= 0 ? qint16(c->currentIndex()) : actuel;
    };
    p.Vitesse = pos(Combo1, p.Vitesse);
    p.Parite = pos(Combo2, p.Parite);
    p.Bit_Donnee = pos(Combo3, p.Bit_Donnee);
    p.Bit_Arret = pos(Combo4, p.Bit_Arret);
    p.Flux = pos(Combo5, p.Flux);
    // Option4 needs no test: when none of the first three is checked, the port is 4.
    p.Port = Option1->isChecked() ? 1 : Option2->isChecked() ? 2 : Option3->isChecked() ? 3 : 4;
    // Rounds down, then limits to what a qint16 holds before converting, since converting a double
    // out of range is undefined. 2.7 gives 2, -2.5 gives -3, 40000 gives 32767, and an infinite or
    // undefined number gives 0.
    auto temps = [](const QString& t) {
        const double v = std::floor(Texte::valDecimal(t));
        return qint16(std::isfinite(v) ? qBound(-32768.0, v, 32767.0) : 0);
    };
    p.Time_Out_Debut = temps(Text1->text());
    p.Time_Out_Fin = temps(Text2->text());
}

// The controls are read first because ouvrirPrincipale builds the line's settings from the shared
// record. Nothing is written to the store, so the choice holds for this run only unless it is
// saved. hide() is used rather than close(), so closeEvent does not take the main window down. The
// start-up code calls this method directly too.
void Configuration::Analyse_Bas_Niveau_Click() {
    Lit_Parametres();
    hide();
    if (Demarrage::Programme* p = Demarrage::Programme::Courant()) p->ouvrirPrincipale();
}

void Configuration::Sauver_Parametres_Click() {
    Lit_Parametres();
    // A store that refuses the values would bring the old ones back at the next run unseen.
    QString erreur;
    // A failed write only brings a warning: the record in memory keeps the new values, which still
    // apply to this run.
    if (!Variable::EcrireStore(Variable::Parametres_Port, &erreur))
        QMessageBox::warning(isVisible() ? this : nullptr, QStringLiteral("Sauvegarde des paramètres"),
                             erreur);
}

// Replaces the record in memory and shows it; the store keeps the old values until they are saved.
void Configuration::Parametres_Defaut_Click() {
    Variable::Parametres_Port = Variable::Defauts();
    Affiche_Parametres();
}

void Configuration::Quitter_Click() {
    // Instance(false) avoids creating a main window only to close it. Each flag is raised just
    // around its close() and lowered afterwards, so a window that is kept and shown again treats
    // the user's next close normally.
    if (frm_Analyse_Bas_Niveau* m = frm_Analyse_Bas_Niveau::Instance(false)) {
        m->FermetureParProgramme = true;
        m->close();
        m->FermetureParProgramme = false;
    }
    // Makes closeEvent skip the main window, which has already been asked to close above.
    FermetureParProgramme = true;
    close();
    FermetureParProgramme = false;
}

// A close by the user takes the main window along. When the flag is set the close comes from code,
// for example from the main window's own closing, and calling back into that window would start
// the exchange again. The event is accepted in both cases.
void Configuration::closeEvent(QCloseEvent* e) {
    if (!FermetureParProgramme)
        if (frm_Analyse_Bas_Niveau* m = frm_Analyse_Bas_Niveau::Instance(false)) {
            m->FermetureParProgramme = true;
            m->close();
            m->FermetureParProgramme = false;
        }
    e->accept();
}
