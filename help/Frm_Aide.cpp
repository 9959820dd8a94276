#include "help/Frm_Aide.h"

#include "interface/FenetreUnique.h"
#include "interface/Ressources.h"
#include "texte/FichierTexte.h"
#include "texte/Texte.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <QtGlobal>

#include <algorithm>

namespace {

const QString Nom_Fichier = QStringLiteral("HLD_AIDE.TXT");
const QString Variable_Ressources = QString::fromLatin1(Ressources::Variable);

// Outer size of the window as drawn: 9210 x 6600 twips.
constexpr int Largeur_Twips = 9210;
constexpr int Hauteur_Twips = 6600;
// The box stands 120 twips from the left and top and leaves 300 and 500 twips of the window
// around it (frame, borders and margin).
constexpr int Marge_Twips = 120;
constexpr int Reste_Largeur_Twips = 300;
constexpr int Reste_Hauteur_Twips = 500;

QFont Police(qreal points) {
    QFont police(QStringLiteral("MS Sans Serif"));
    police.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    police.setStyleHint(QFont::SansSerif);
    police.setPointSizeF(points);
    return police;
}

// Twips to pixels, to the nearest pixel, kept between 0 and the largest size a widget takes.
int VersPixels(qint64 twips) {
    const qint64 pixels =
        (twips + (twips >= 0 ? 1 : -1) * (Frm_Aide::Twips_Par_Pixel / 2)) / Frm_Aide::Twips_Par_Pixel;
    return static_cast<int>(std::clamp<qint64>(pixels, 0, QWIDGETSIZE_MAX));
}

// Lines of the file without their line ends. A line ends at CR LF; a lone CR or LF (a file
// edited on Linux) ends one too, and a line end at the very end opens no further line.
QStringList Lignes(const QString& contenu) {
    QStringList lignes;
    QString ligne;
    bool ouverte = false;
    for (qsizetype i = 0; i < contenu.size(); ++i) {
        const QChar c = contenu.at(i);
        if (c == u'\r' || c == u'\n') {
            lignes.append(ligne);
            ligne.clear();
            ouverte = false;
            if (c == u'\r' && i + 1 < contenu.size() && contenu.at(i + 1) == u'\n') ++i;
        } else {
            ligne.append(c);
            ouverte = true;
        }
    }
    if (ouverte) lignes.append(ligne);
    return lignes;
}

void Ajouter(QStringList& liste, const QString& chemin) {
    const QString propre = QDir::cleanPath(chemin);
    if (!liste.contains(propre)) liste.append(propre);
}

} // namespace

QString Frm_Aide::CheminForce;

Frm_Aide::Frm_Aide(QWidget* parent) : QWidget(parent, Qt::Window) {
    FenetreUnique<Frm_Aide>::enregistrer(this);
    setObjectName(QStringLiteral("Frm_Aide"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Aide"));
    setFont(Police(9.75));
    resize(VersPixels(Largeur_Twips), VersPixels(Hauteur_Twips));

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFont(Police(12));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Help is only read; the keyboard still moves through it and selects for copying.
    Text1->setReadOnly(true);
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->setPlainText(QStringLiteral("Text1"));
    Text1->setGeometry(GeometrieTexte(size()));

    Form_Load();
}

Frm_Aide::~Frm_Aide() {
    FenetreUnique<Frm_Aide>::oublier(this);
}

Frm_Aide* Frm_Aide::Instance(bool creer) {
    return FenetreUnique<Frm_Aide>::Instance(creer);
}

void Frm_Aide::Ouvrir() {
    Frm_Aide* fenetre = Instance();
    if (fenetre->isVisible()) {
        // Already open behind other windows: bring it to the front.
        fenetre->raise();
        fenetre->activateWindow();
    } else {
        fenetre->show();
    }
}

QStringList Frm_Aide::CheminsCandidats() {
    QStringList chemins;
    if (!CheminForce.isEmpty()) {
        chemins.append(CheminForce);
        return chemins;
    }
#ifdef Q_OS_WIN
    // The help file's place on the robot's original PC.
    chemins.append(QStringLiteral("C:\\PIC\\Pirou\\Halden\\HLD_AIDE.TXT"));
#endif
    for (const QString& dossier : Ressources::Dossiers())
        Ajouter(chemins, dossier + u'/' + Nom_Fichier);
    return chemins;
}

QRect Frm_Aide::GeometrieTexte(QSize exterieur) {
    const qint64 largeur = qint64(exterieur.width()) * Twips_Par_Pixel;
    const qint64 hauteur = qint64(exterieur.height()) * Twips_Par_Pixel;
    const int marge = VersPixels(Marge_Twips);
    return QRect(marge, marge, VersPixels(largeur - Reste_Largeur_Twips),
                 VersPixels(hauteur - Reste_Hauteur_Twips));
}

void Frm_Aide::Form_Load() {
    const QStringList chemins = CheminsCandidats();
    QStringList echecs;
    for (const QString& chemin : chemins) {
        if (!QFileInfo::exists(chemin)) continue;
        // Only an ordinary file, read without blocking: a named pipe or a device in its place
        // would hang the window or fill the memory.
        const FichierTexte::Lecture lecture = FichierTexte::Lire(chemin, Taille_Max);
        if (!lecture.lu()) {
            echecs.append(QStringLiteral("%1 : %2").arg(QDir::toNativeSeparators(chemin), lecture.raison));
            continue;
        }
        QString texte;
        for (const QString& ligne : Lignes(Texte::depuisOctets(lecture.octets)))
            texte += QStringLiteral("\r\n") + ligne;
        Texte_Aide = texte;
        Chemin_Lu = chemin;
        Text1->setPlainText(QString(Texte_Aide).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return;
    }

    QStringList message;
    if (echecs.isEmpty()) {
        message << QStringLiteral("Le fichier d'aide %1 est introuvable.").arg(Nom_Fichier);
    } else {
        message << QStringLiteral("Le fichier d'aide %1 ne peut pas être lu :").arg(Nom_Fichier);
        for (const QString& echec : std::as_const(echecs))
            message << QStringLiteral("    ") + echec;
    }
    message << QString() << QStringLiteral("Emplacements cherchés, dans cet ordre :");
    for (const QString& chemin : chemins)
        message << QStringLiteral("    ") + QDir::toNativeSeparators(chemin);
    message << QString()
            << QStringLiteral("Placez le fichier %1 dans l'un de ces dossiers, ou donnez son "
                              "dossier dans la variable d'environnement %2.")
                   .arg(Nom_Fichier, Variable_Ressources);
    Texte_Aide = message.join(QStringLiteral("\r\n"));
    Chemin_Lu.clear();
    Text1->setPlainText(message.join(u'\n'));
}

// The box follows the window: its size is taken from the window's outer size, so it also
// follows when the frame's size becomes known after the first show.
void Frm_Aide::Form_Paint() {
    const QRect voulue = GeometrieTexte(frameGeometry().size());
    if (Text1->geometry() != voulue) Text1->setGeometry(voulue);
}

void Frm_Aide::paintEvent(QPaintEvent* evenement) {
    Form_Paint();
    QWidget::paintEvent(evenement);
}

void Frm_Aide::resizeEvent(QResizeEvent* evenement) {
    QWidget::resizeEvent(evenement);
    Form_Paint();
}

void Frm_Aide::showEvent(QShowEvent* evenement) {
    QWidget::showEvent(evenement);
    // The drawn size is the outer size; once the window manager's frame is known, take it off
    // the inner size so the whole window is 9210 x 6600 twips.
    if (!Taille_Corrigee) {
        const QSize cadre = frameGeometry().size() - size();
        if (cadre.width() > 0 || cadre.height() > 0) {
            Taille_Corrigee = true;
            resize(QSize(VersPixels(Largeur_Twips), VersPixels(Hauteur_Twips)) - cadre);
        }
    }
    Form_Paint();
}
