#include "app/Configuration.h"

#include "app/Demarrage.h"
#include "app/Variable.h"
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

Configuration* Configuration::Instance(bool creer) {
    return FenetreUnique<Configuration>::Instance(creer);
}

Configuration::Configuration(QWidget* parent) : QWidget(parent) {
    FenetreUnique<Configuration>::enregistrer(this);
    setObjectName(QStringLiteral("Configuration"));
    setWindowTitle(QStringLiteral("Divuduz Port Série"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(px(5295), px(6255));

    Label1 = nomme(new QLabel(QStringLiteral("Configuration du port série"), this), "Label1");
    Label1->setGeometry(tw(120, 240, 4935, 615));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setFont(policeTimes(18, true, true));

    Frame1 = nomme(new QGroupBox(QStringLiteral("Paramètres"), this), "Frame1");
    Frame1->setGeometry(tw(360, 1080, 2055, 2655));
    struct Ligne {
        QLabel** label;
        const char* nomLabel;
        const char* texte;
        int y;
        QComboBox** combo;
        const char* nomCombo;
        int x, l;
    };
    const Ligne lignes[] = {{&Label2, "Label2", "Vitesse :", 360, &Combo1, "Combo1", 960, 975},
                            {&Label3, "Label3", "Parité :", 840, &Combo2, "Combo2", 1440, 495},
                            {&Label4, "Label4", "Bits de données :", 1320, &Combo3, "Combo3", 1440, 510},
                            {&Label5, "Label5", "Bits d'arrêt :", 1800, &Combo4, "Combo4", 1320, 615},
                            {&Label10, "Label10", "Flux :", 2280, &Combo5, "Combo5", 600, 1335}};
    for (const Ligne& l : lignes) {
        *l.label = nomme(new QLabel(QString::fromUtf8(l.texte), Frame1), l.nomLabel);
        (*l.label)->setGeometry(tw(120, l.y + 30, l.x - 120, 255));
        *l.combo = nomme(new QComboBox(Frame1), l.nomCombo);
        (*l.combo)->setGeometry(tw(l.x, l.y, l.l, 315));
        (*l.combo)->setEditable(false);
        ajusterListe(*l.combo);
    }

    Frame2 = nomme(new QGroupBox(QStringLiteral("Sélection du port"), this), "Frame2");
    Frame2->setGeometry(tw(2880, 1080, 2055, 1095));
    Option1 = nomme(new QRadioButton(Frame2), "Option1");
    Option1->setGeometry(tw(120, 360, 255, 255));
    Label6 = nomme(new QLabel(QStringLiteral("Com 1"), Frame2), "Label6");
    Label6->setGeometry(tw(360, 360, 600, 255));
    Option2 = nomme(new QRadioButton(Frame2), "Option2");
    Option2->setGeometry(tw(1080, 360, 255, 255));
    Label7 = nomme(new QLabel(QStringLiteral("Com 2"), Frame2), "Label7");
    Label7->setGeometry(tw(1320, 360, 600, 255));
    Option3 = nomme(new QRadioButton(QStringLiteral("Com 3"), Frame2), "Option3");
    Option3->setGeometry(tw(120, 720, 975, 255));
    Option4 = nomme(new QRadioButton(QStringLiteral("Com4"), Frame2), "Option4");
    Option4->setGeometry(tw(1080, 720, 855, 255));
    // A click on the label beside a caption-less option selects it, as the user expects.
    Label6->setBuddy(Option1);
    Label7->setBuddy(Option2);

    Analyse_Bas_Niveau =
        nomme(new QPushButton(QStringLiteral("&Analyse du Port COM"), this), "Analyse_Bas_Niveau");
    Analyse_Bas_Niveau->setGeometry(tw(2880, 2280, 2055, 375));
    Analyse_Bas_Niveau->setToolTip(QStringLiteral("Permet le transfert caractère par caractère"));

    A_Propos_De = nomme(new QPushButton(this), "A_Propos_De");
    A_Propos_De->setGeometry(tw(3600, 2880, 480, 480));
    A_Propos_De->setFlat(true);
    A_Propos_De->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    A_Propos_De->setIconSize(QSize(px(480) - 4, px(480) - 4));
    A_Propos_De->setToolTip(QStringLiteral("A propos de..."));

    Frame3 = nomme(new QGroupBox(QStringLiteral("Time Out"), this), "Frame3");
    Frame3->setGeometry(tw(360, 4080, 4575, 1095));
    Label8 = nomme(new QLabel(QStringLiteral("Durée du time out début en seconde :"), Frame3), "Label8");
    Label8->setGeometry(tw(360, 360, 2895, 255));
    Text1 = nomme(new QLineEdit(Frame3), "Text1");
    Text1->setGeometry(tw(3360, 360, 855, 285));
    Text1->setAlignment(Qt::AlignRight);
    Label9 = nomme(new QLabel(QStringLiteral("Durée du time out fin en seconde :"), Frame3), "Label9");
    Label9->setGeometry(tw(360, 720, 2895, 255));
    Text2 = nomme(new QLineEdit(Frame3), "Text2");
    Text2->setGeometry(tw(3360, 720, 855, 285));
    Text2->setAlignment(Qt::AlignRight);

    Sauver_Parametres =
        nomme(new QPushButton(QStringLiteral("&Sauvegarder les paramètres"), this), "Sauver_Parametres");
    Sauver_Parametres->setGeometry(tw(360, 5400, 2415, 255));
    Sauver_Parametres->setToolTip(
        QStringLiteral("Enregistre la configuration du port série dans la base de registres"));
    Parametres_Defaut =
        nomme(new QPushButton(QStringLiteral("&Paramètres par défaut"), this), "Parametres_Defaut");
    Parametres_Defaut->setGeometry(tw(360, 5760, 2415, 255));
    Parametres_Defaut->setToolTip(QStringLiteral("Restaure la configuration par défaut du port série"));
    Quitter = nomme(new QPushButton(QStringLiteral("&Quitter"), this), "Quitter");
    Quitter->setGeometry(tw(3000, 5400, 1935, 615));
    Quitter->setToolTip(QStringLiteral("Au revoir..."));

    connect(A_Propos_De, &QPushButton::clicked, this, &Configuration::A_Propos_De_Click);
    connect(Analyse_Bas_Niveau, &QPushButton::clicked, this, &Configuration::Analyse_Bas_Niveau_Click);
    connect(Sauver_Parametres, &QPushButton::clicked, this, &Configuration::Sauver_Parametres_Click);
    connect(Parametres_Defaut, &QPushButton::clicked, this, &Configuration::Parametres_Defaut_Click);
    connect(Quitter, &QPushButton::clicked, this, &Configuration::Quitter_Click);

    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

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

void Configuration::A_Propos_De_Click() {
    QMessageBox b(QMessageBox::Information, QStringLiteral("A propos d'Ormel"),
                  QString(TexteAPropos()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                  QMessageBox::Ok, isVisible() ? this : nullptr);
    b.setObjectName(QStringLiteral("A_Propos"));
    b.exec();
}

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
    p.Port = Option1->isChecked() ? 1 : Option2->isChecked() ? 2 : Option3->isChecked() ? 3 : 4;
    auto temps = [](const QString& t) {
        const double v = std::floor(Texte::valDecimal(t));
        return qint16(std::isfinite(v) ? qBound(-32768.0, v, 32767.0) : 0);
    };
    p.Time_Out_Debut = temps(Text1->text());
    p.Time_Out_Fin = temps(Text2->text());
}

void Configuration::Analyse_Bas_Niveau_Click() {
    Lit_Parametres();
    hide();
    if (Demarrage::Programme* p = Demarrage::Programme::Courant()) p->ouvrirPrincipale();
}

void Configuration::Sauver_Parametres_Click() {
    Lit_Parametres();
    // A store that refuses the values would bring the old ones back at the next run unseen.
    QString erreur;
    if (!Variable::EcrireStore(Variable::Parametres_Port, &erreur))
        QMessageBox::warning(isVisible() ? this : nullptr, QStringLiteral("Sauvegarde des paramètres"),
                             erreur);
}

void Configuration::Parametres_Defaut_Click() {
    Variable::Parametres_Port = Variable::Defauts();
    Affiche_Parametres();
}

void Configuration::Quitter_Click() {
    if (frm_Analyse_Bas_Niveau* m = frm_Analyse_Bas_Niveau::Instance(false)) {
        m->FermetureParProgramme = true;
        m->close();
        m->FermetureParProgramme = false;
    }
    FermetureParProgramme = true;
    close();
    FermetureParProgramme = false;
}

void Configuration::closeEvent(QCloseEvent* e) {
    if (!FermetureParProgramme)
        if (frm_Analyse_Bas_Niveau* m = frm_Analyse_Bas_Niveau::Instance(false)) {
            m->FermetureParProgramme = true;
            m->close();
            m->FermetureParProgramme = false;
        }
    e->accept();
}
