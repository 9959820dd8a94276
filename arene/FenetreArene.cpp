#include "arene/FenetreArene.h"

#include "arene/ModeleListing.h"
#include "arene/VueArene.h"
#include "compiler/Instructions.h"
#include "interface/Couleurs.h"
#include "texte/Texte.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using Etat = LogiqueRobot::EtatProgramme;
using namespace Qt::Literals::StringLiterals;

namespace {

using Interface::Vert;
const QColor Eteint(214, 214, 214);
// The current instruction: running, held (pause, "D"), stopped or ended, stopped on a fault.
const QColor Surligne_Marche(255, 255, 0);
const QColor Surligne_Tenu(255, 200, 60);
const QColor Surligne_Arret(200, 200, 200);
const QColor Surligne_Faute(255, 150, 150);

// The Instant Commander's order: the two contacts, the two radars, the body, the beacons.
constexpr std::array<Monde::Capteur, Monde::Nombre_Capteurs> Ordre_Capteurs{
    Monde::CD, Monde::CG, Monde::RD, Monde::RG, Monde::PC, Monde::BA1, Monde::BA2, Monde::BA3, Monde::BA4};

void changer(QLabel* l, const QString& texte) {
    if (l->text() != texte) l->setText(texte);
}

// The early return spares a palette change and a repaint for each label whose colour has not moved
// since the last panel refresh.
void colorer(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    if (p.color(QPalette::Window) == c) return;
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
}

// QString::number writes a point whatever the locale, so the swap is enough: 1.5 with 3 decimals
// gives "1,500".
QString virgule(double v, int decimales) {
    return QString::number(v, 'f', decimales).replace(u'.', u',');
}

QString texteEtat(const RobotArene::Instantane& i) {
    QString t;
    switch (i.etat) {
    case Etat::Arrete:
        t = QStringLiteral("Arrêté");
        break;
    case Etat::EnMarche:
        t = QStringLiteral("En marche");
        break;
    case Etat::EnPause:
        t = QStringLiteral("Pas à pas (D)");
        break;
    case Etat::Termine:
        t = QStringLiteral("Terminé sur END");
        break;
    case Etat::EnFaute:
        t = QStringLiteral("Faute : ") + Texte::depuisOctets(i.faute);
        break;
    }
    if (i.suspendu) t += QStringLiteral(" — temps suspendu");
    return t;
}

// The listing's lines drawn from their text shaped once: the highlight moving ten times a second
// repaints lines without shaping their text again. Forgotten when the lines or the face change.
class DelegueListing : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void oublier() { Textes.clear(); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QVariant fond = index.data(Qt::BackgroundRole);
        if (fond.canConvert<QBrush>()) p->fillRect(option.rect, fond.value<QBrush>());
        const QVariant encre = index.data(Qt::ForegroundRole);
        p->setPen(encre.canConvert<QBrush>() ? encre.value<QBrush>().color()
                                             : option.palette.color(QPalette::Text));
        p->setFont(option.font);
        auto t = Textes.find(index.row());
        if (t == Textes.end()) {
            QStaticText texte(index.data().toString());
            texte.setTextFormat(Qt::PlainText);
            texte.prepare(QTransform(), option.font);
            t = Textes.insert(index.row(), texte);
        }
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        int marge = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
        // The breakpoints' margin, its mark where a breakpoint stands.
        const QVariant marque = index.data(Qt::DecorationRole);
        if (marque.canConvert<QPixmap>()) {
            const QPixmap m = marque.value<QPixmap>();
            p->drawPixmap(option.rect.left() + marge, option.rect.top() + (option.rect.height() - m.height()) / 2, m);
            marge += m.width() + 2;
        }
        p->drawStaticText(QPointF(option.rect.left() + marge,
                                  option.rect.top() + (option.rect.height() - t->size().height()) / 2),
                          *t);
    }

private:
    mutable QHash<int, QStaticText> Textes;
};

// The panel's scroll area: as wide as the panel asks, and never narrower than the panel can be
// (it would be cut: it only scrolls up and down), whatever the panel's texts do to its size.
class Defilement : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        return {widget()->sizeHint().width() + barre(), widget()->sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        if (!widget()) return QScrollArea::minimumSizeHint();
        return {widget()->minimumSizeHint().width() + barre(), QScrollArea::minimumSizeHint().height()};
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(o, e);
    }

private:
    int barre() const { return verticalScrollBar()->sizeHint().width(); }
};

} // namespace

FenetreArene::FenetreArene(RobotArene& robot, SourceProgramme source, QWidget* parent)
    : QWidget(parent), Robot(robot), Source(std::move(source)) {
    setObjectName(QStringLiteral("FenetreArene"));
    setWindowTitle(QStringLiteral("Arène du robot simulé"));
    construire();
    Cadence.setInterval(Intervalle_Image_Ms);
    Cadence.setTimerType(Qt::PreciseTimer);
    connect(&Cadence, &QTimer::timeout, this, [this] { image(); });
    // The robot's thread only takes note; the window does the rest on its own thread.
    Robot.definirAvis([this] {
        if (!Eveillee.exchange(true))
            QMetaObject::invokeMethod(
                this, [this] { reveil(); }, Qt::QueuedConnection);
    });
    Eveillee = true; // asleep until shown
    montrer(Robot.instantane(), true);
    // Sized with its texts in place: the whole column, as high as the screen allows.
    QSize taille = tailleEntiere();
    if (const QScreen* ecran = screen())
        taille.setHeight(std::min(taille.height(), ecran->availableGeometry().height()));
    resize(taille);
}

FenetreArene::~FenetreArene() {
    // The callback captures this, so it is removed before the window's members are destroyed.
    Robot.definirAvis({});
}

void FenetreArene::construire() {
    // One face in every program that shows the arena: the desktop's, not the narrower one a
    // program may have chosen for its own windows.
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setStyleSheet(QStringLiteral("QPushButton { padding: 3px 8px; }"));
    vue = new VueArene(this);

    // The panel beside the arena scrolls when the window is too small for it, rather than
    // holding the window's size or squeezing the listing to a few lines.
    defilement = new Defilement(this);
    defilement->setObjectName(QStringLiteral("defilement"));
    defilement->setWidgetResizable(true);
    defilement->setFrameShape(QFrame::NoFrame);
    defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* contenu = new QWidget(defilement);
    contenu->setObjectName(QStringLiteral("panneau"));
    auto* panneau = new QVBoxLayout(contenu);
    panneau->setContentsMargins(0, 0, 0, 0);
    auto* cadreProgramme = new QGroupBox(QStringLiteral("Programme"), contenu);
    auto* lp = new QVBoxLayout(cadreProgramme);
    etat = new QLabel(cadreProgramme);
    etat->setObjectName(QStringLiteral("etat"));
    etat->setWordWrap(true);
    // The figures that change while the robot runs are sized once, from their widest text.
    temps = new Afficheur(u"Temps du robot : 9999,999 s (9999999 instructions)"_s, cadreProgramme);
    temps->setObjectName(QStringLiteral("temps"));
    compteur = new Afficheur(u"0000  00 00  GOSUB 0000"_s, cadreProgramme);
    compteur->setObjectName(QStringLiteral("compteur"));
    const QFont fixe = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    compteur->setFont(fixe);
    ligneSource = new QLabel(cadreProgramme);
    ligneSource->setObjectName(QStringLiteral("ligneSource"));
    ligneSource->setWordWrap(true);
    ligneSource->hide(); // until there is a line to say
    lp->addWidget(etat);
    lp->addWidget(temps);
    lp->addWidget(compteur);
    lp->addWidget(ligneSource);
    panneau->addWidget(cadreProgramme);

    auto* cadreCapteurs = new QGroupBox(QStringLiteral("Capteurs"), contenu);
    auto* grille = new QGridLayout(cadreCapteurs);
    grille->setSpacing(3);
    for (size_t k = 0; k < Ordre_Capteurs.size(); ++k) {
        const Monde::Capteur c = Ordre_Capteurs[k];
        auto* l = new QLabel(Instructions::vue(Monde::NomsCapteurs[size_t(c)]).toString(), cadreCapteurs);
        l->setObjectName(QStringLiteral("capteur") + l->text());
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        l->setMinimumWidth(fontMetrics().horizontalAdvance(u"BA4"_s) + 8);
        colorer(l, Eteint);
        capteurs[size_t(c)] = l;
        grille->addWidget(l, int(k) < 5 ? 0 : 1, int(k) < 5 ? int(k) : int(k) - 5);
    }
    octetCapteurs = new QLabel(cadreCapteurs);
    octetCapteurs->setObjectName(QStringLiteral("octetCapteurs"));
    octetCapteurs->setAlignment(Qt::AlignCenter);
    grille->addWidget(octetCapteurs, 1, 4);
    panneau->addWidget(cadreCapteurs);

    position = new Afficheur(
        u"x 2000,0 mm   y 1500,0 mm   cap 359,9°\nroues : gauche -1000, droite -1000 mm/s"_s, contenu);
    position->setObjectName(QStringLiteral("position"));
    panneau->addWidget(position);

    Modele = new ModeleListing(this);
    listing = new QListView(contenu);
    listing->setObjectName(QStringLiteral("listing"));
    listing->setModel(Modele);
    auto* delegue = new DelegueListing(listing);
    listing->setItemDelegate(delegue);
    connect(Modele, &QAbstractItemModel::modelReset, listing, [delegue] { delegue->oublier(); });
    listing->setFont(fixe);
    listing->setUniformItemSizes(true);
    listing->setSelectionMode(QAbstractItemView::NoSelection);
    listing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listing->setFocusPolicy(Qt::NoFocus); // no current-item frame beside the highlight
    // Enough lines to follow a program when the window is small; the panel scrolls below that.
    listing->setMinimumSize(QFontMetrics(fixe).horizontalAdvance(QLatin1Char('0')) * 24,
                            QFontMetrics(fixe).lineSpacing() * Lignes_Listing_Minimum +
                                2 * listing->frameWidth());
    // A click in the margin of a row sets or clears the breakpoint of its statement.
    VueListing = listing->viewport();
    VueListing->installEventFilter(this);
    panneau->addWidget(listing, 1);
    panneauArret = new PanneauArret(contenu);
    panneau->addWidget(panneauArret);

    auto* boutons = new QHBoxLayout;
    auto bouton = [&](const QString& nom, const QString& texte, const QString& aide) {
        auto* b = new QPushButton(texte, contenu);
        b->setObjectName(nom);
        b->setToolTip(aide);
        boutons->addWidget(b);
        return b;
    };
    marche = bouton(QStringLiteral("marche"), QStringLiteral("Marche"),
                    QStringLiteral("Le temps du robot reprend : programme, moteurs et monde avancent"));
    pause = bouton(QStringLiteral("pause"), QStringLiteral("Pause"),
                   QStringLiteral("Le temps du robot s'arrête ; la ligne répond toujours"));
    pas = bouton(QStringLiteral("pas"), QStringLiteral("Pas"),
                 QStringLiteral("Le robot exécute l'instruction de la ligne où il en est, tous ses octets, "
                                "puis s'arrête (une instruction quand le programme compilé ne le décrit pas)"));
    unPas = bouton(
        QStringLiteral("unPas"), QStringLiteral("Pas d'instruction"),
        QStringLiteral("Le temps du robot va jusqu'à l'instruction suivante et l'exécute, puis s'arrête"));
    reinitialiser = bouton(
        QStringLiteral("reinitialiser"), QStringLiteral("Réinitialiser"),
        QStringLiteral("L'arène de départ, le robot à sa place ; le programme et les moteurs s'arrêtent"));
    panneau->addLayout(boutons);

    auto* ligneVitesse = new QHBoxLayout;
    auto* titreVitesse = new QLabel(QStringLiteral("Vitesse du temps du robot :"), contenu);
    vitesse = new QSpinBox(contenu);
    vitesse->setObjectName(QStringLiteral("vitesse"));
    vitesse->setRange(1, BoutRobot::Facteur_Maximal);
    vitesse->setPrefix(QStringLiteral("×"));
    titreVitesse->setBuddy(vitesse);
    ligneVitesse->addWidget(titreVitesse);
    ligneVitesse->addWidget(vitesse);
    ligneVitesse->addStretch();
    // Under the four buttons of the robot's time, so the column keeps its width.
    boutons->removeWidget(reinitialiser);
    ligneVitesse->addWidget(reinitialiser);
    panneau->addLayout(ligneVitesse);

    defilement->setWidget(contenu);
    // Under a program's style sheet, what stands in a scroll area takes the program's font rather
    // than the window's: each control of the panel is given the window's face itself (the
    // listing and the counter keep their fixed-width one).
    for (QWidget* w : contenu->findChildren<QWidget*>())
        if (!w->testAttribute(Qt::WA_SetFont)) w->setFont(font());
    // The sensors over the last minute under the arena.
    Historique_Propre = new HistoriqueCapteurs(this);
    Historique = Historique_Propre;
    chronogramme = new ChronogrammeCapteurs(Historique, this);
    auto* gauche = new QVBoxLayout;
    gauche->addWidget(vue, 1);
    gauche->addWidget(chronogramme);
    auto* tout = new QHBoxLayout(this);
    tout->addLayout(gauche, 1);
    tout->addWidget(defilement);

    connect(marche, &QPushButton::clicked, this, [this] {
        Robot.suspendre(false);
        rafraichir();
    });
    connect(pause, &QPushButton::clicked, this, [this] {
        Robot.suspendre(true);
        rafraichir();
    });
    connect(pas, &QPushButton::clicked, this, [this] {
        Robot.unPasSource();
        rafraichir();
    });
    connect(unPas, &QPushButton::clicked, this, [this] {
        Robot.unPas();
        rafraichir();
    });
    connect(reinitialiser, &QPushButton::clicked, this, [this] {
        Robot.reinitialiserArene();
        rafraichir();
    });
    connect(vitesse, &QSpinBox::valueChanged, this, [this](int v) {
        Robot.definirFacteurTemps(v);
        rafraichir();
    });
    connect(vue, &VueArene::obstacleDeplace, this, [this](int i, const QRectF& r) {
        Robot.deplacerObstacle(i, r);
        glisser();
    });
    connect(vue, &VueArene::baliseDeplacee, this, [this](int i, const QPointF& p) {
        Robot.deplacerBalise(i, p);
        glisser();
    });
    connect(vue, &VueArene::robotPlace, this, [this](const Pose& p) {
        Robot.placerRobot(p);
        glisser();
    });
}

QSize FenetreArene::tailleEntiere() {
    // Counted as the column will be laid out: its style applied, and every layout asked afresh
    // (a layout keeps what it was told before the style came).
    ensurePolished();
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    const QWidget* contenu = defilement->widget();
    const QLayout* colonne = contenu->layout();
    const int largeur = contenu->sizeHint().width();
    // The scroll area scrolls below what the column asks at its width, word-wrapped texts wrapped
    // there.
    auto demande = [largeur](const auto* w) {
        return w->hasHeightForWidth() ? w->heightForWidth(largeur) : w->sizeHint().height();
    };
    const int hauteur = colonne->hasHeightForWidth() ? colonne->totalHeightForWidth(largeur)
                                                     : colonne->totalSizeHint().height();
    // What the layout leaves out because it is hidden now is counted in by hand: the panel of what
    // the robot holds (in place of some of the listing's lines), and the line of the source.
    const int panneau = demande(panneauArret) + colonne->spacing();
    auto listingPour = [&](int lignes) {
        const int minimum = QFontMetrics(listing->font()).lineSpacing() * lignes + 2 * listing->frameWidth();
        return std::max(listing->sizeHint().height(), minimum);
    };
    const int rendues = listingPour(Lignes_Listing_Minimum) - listingPour(Lignes_Listing_A_L_Arret);
    const bool panneauMontre = !panneauArret->isHidden();
    const int enMarche = panneauMontre ? hauteur - panneau + rendues : hauteur;
    const int aLArret = panneauMontre ? hauteur : hauteur + panneau - rendues;
    const int source = ligneSource->isHidden()
                           ? fontMetrics().lineSpacing() + ligneSource->parentWidget()->layout()->spacing()
                           : 0;
    const QMargins m = layout()->contentsMargins();
    const QSize minimum = minimumSizeHint();
    return {std::max(Largeur_Habituelle, minimum.width()),
            std::max(std::max(enMarche, aLArret) + source + m.top() + m.bottom(), minimum.height())};
}

int FenetreArene::imagesPeintes() const {
    return vue->imagesPeintes();
}

const RobotArene::Instantane& FenetreArene::instantane() const {
    return vue->instantane();
}

void FenetreArene::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Eveillee = true;
    // The listing is read again in full: the program may have changed while hidden.
    DebutListing = -1;
    rafraichir();
    Immobiles = 0;
    Cadence.start();
}

void FenetreArene::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Hidden, the window is not woken: it looks again when shown.
    Eveillee = true;
    Cadence.stop();
}

// Coming back to the window after a compile: the listing takes the new labels.
void FenetreArene::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The event comes both on gaining and on losing activation; only the gain matters. The forced
    // reread is needed because a compile can change the labels while the robot's bytes stay the
    // same.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) montrerListing(instantane(), true);
}

void FenetreArene::reveil() {
    // A wake-up posted just before hiding can arrive afterwards. It is dropped, and showEvent
    // takes a fresh snapshot later.
    if (!isVisible()) return;
    // If the timer already runs, its next tick will see the change. Otherwise image is called
    // directly, to avoid waiting one more interval.
    if (!Cadence.isActive()) {
        Immobiles = 0;
        Cadence.start();
        image();
    }
}

// One timer tick. Comparing revisions first avoids copying a whole snapshot when nothing has
// changed.
void FenetreArene::image() {
    if (Robot.revision() != Revision) {
        Immobiles = 0;
        montrer(Robot.instantane(), DernierPanneau.hasExpired(Intervalle_Panneau_Ms));
        return;
    }
    // The last change may have reached the view but not the panel. Once the robot is still, the
    // panel catches up from the view's snapshot.
    if (PanneauEnRetard) montrerPanneau(instantane());
    // The timer stops only after several still ticks in a row, so that short gaps between changes
    // do not keep stopping and restarting it.
    if (++Immobiles < Images_Sans_Changement) return;
    Cadence.stop();
    // A change between the last look and this moment found the flag still set and posted
    // nothing: look once more after clearing it.
    Eveillee = false;
    // The exchange decides who restarts the timer: if a notice has already set the flag, its
    // queued reveil will do it, otherwise this branch does.
    if (Robot.revision() != Revision && !Eveillee.exchange(true)) {
        Immobiles = 0;
        Cadence.start();
    }
}

void FenetreArene::rafraichir() {
    rafraichir(true);
}

// A drag moves the arena at once; the panel follows at its own pace.
void FenetreArene::glisser() {
    rafraichir(DernierPanneau.hasExpired(Intervalle_Panneau_Ms));
}

// Restarting the timer sets Eveillee again, since polling makes notices needless. A reveil already
// queued then finds the timer active and does nothing.
void FenetreArene::rafraichir(bool panneau) {
    montrer(Robot.instantane(), panneau);
    if (isVisible() && !Cadence.isActive()) {
        Immobiles = 0;
        Eveillee = true;
        Cadence.start();
    }
}

void FenetreArene::definirHistorique(HistoriqueCapteurs* historique) {
    Historique = historique ? historique : Historique_Propre;
    chronogramme->definirHistorique(Historique);
}

// The chart's rows: the beacons as the world sets them (the report does not carry them), the
// report's byte itself when no session reads the robot's reports, and the moments the program
// stopped or came to a breakpoint.
void FenetreArene::noterCapteurs(const RobotArene::Instantane& i) {
    chronogramme->geler(i.suspendu);
    Historique->noterBalises((i.capteursMonde >> Monde::BA1) & 0x0F);
    if (Historique == Historique_Propre) Historique->noterRapport(i.octetCapteurs);
    if (i.pointAtteint >= 0 && i.pointAtteint != Point_Vu) {
        const std::optional<ProgrammeCompile> p = programmeDecrit(i);
        const int ligne = p ? p->ligneDe(i.pointAtteint) : 0;
        Historique->marquer(ligne ? QStringLiteral("point d'arrêt ligne %1").arg(ligne)
                                  : QStringLiteral("point d'arrêt ") + Texte::adresseHex(quint64(i.pointAtteint)));
    }
    Point_Vu = i.pointAtteint;
    if (i.etat != Etat_Vu && Etat_Vu == Etat::EnMarche) {
        if (i.etat == Etat::Termine)
            Historique->marquer(QStringLiteral("fin (END)"));
        else if (i.etat == Etat::EnFaute)
            Historique->marquer(QStringLiteral("faute : ") + Texte::depuisOctets(i.faute));
        else if (i.etat == Etat::Arrete)
            Historique->marquer(QStringLiteral("arrêt"));
    }
    Etat_Vu = i.etat;
}

void FenetreArene::montrer(const RobotArene::Instantane& i, bool panneau) {
    Revision = i.revision;
    vue->montrer(i);
    noterCapteurs(i);
    if (panneau)
        montrerPanneau(i);
    else
        PanneauEnRetard = true;
}

void FenetreArene::montrerPanneau(const RobotArene::Instantane& i) {
    DernierPanneau.start();
    PanneauEnRetard = false;
    // A label lays the window out again at each new text: only what changed is set.
    changer(etat, texteEtat(i));
    temps->setText(QStringLiteral("Temps du robot : %1 s (%2 instructions)")
                       .arg(virgule(double(i.temps) / 1e6, 3))
                       .arg(i.instructions));
    // The counter means nothing before a program has run.
    QString code = QStringLiteral("Compteur : —");
    if (i.etat != Etat::Arrete || i.instructions > 0) {
        // The instruction the robot is carrying out (an R all through its wait), in the words of
        // its trace.
        if (i.instruction.size() == 2) {
            const quint8 op = quint8(i.instruction[0]), operande = quint8(i.instruction[1]);
            code = Texte::adresseHex(quint64(i.enCours)) + u"  "_s + Texte::octetHex(op) + u' ' +
                   Texte::octetHex(operande) + u"  "_s + Executeur::texte(op, operande, i.haut);
        } else
            code = Texte::adresseHex(quint64(i.enCours)) + QStringLiteral("  (fin de l'EEPROM)");
    }
    compteur->setText(code);
    for (size_t c = 0; c < capteurs.size(); ++c)
        colorer(capteurs[c], (i.capteursMonde >> c) & 1 ? Vert : Eteint);
    changer(octetCapteurs, u'$' + Texte::octetHex(quint64(i.octetCapteurs)));
    // Degrees from 0 to 359,9: a heading a hair below a whole turn reads 0,0, not 360,0.
    double cap = std::round(std::fmod(i.pose.cap * 180 / std::numbers::pi, 360.0) * 10) / 10;
    if (cap < 0) cap += 360;
    if (cap >= 360) cap -= 360;
    position->setText(QStringLiteral("x %1 mm   y %2 mm   cap %3°\nroues : gauche %4, droite %5 mm/s")
                          .arg(virgule(i.pose.x, 1), virgule(i.pose.y, 1), virgule(cap, 1))
                          .arg(qRound(i.roueGauche))
                          .arg(qRound(i.roueDroite)));
    marche->setEnabled(i.suspendu);
    pause->setEnabled(!i.suspendu);
    unPas->setEnabled(i.etat == Etat::EnMarche);
    pas->setEnabled(i.etat == Etat::EnMarche);
    montrerSource(i);
    if (vitesse->value() != i.facteur) {
        const QSignalBlocker b(vitesse);
        vitesse->setValue(i.facteur);
    }
    montrerListing(i, false);
}

std::optional<ProgrammeCompile> FenetreArene::programmeDecrit(const RobotArene::Instantane& i) const {
    if (!Source) return std::nullopt;
    ProgrammeCompile p = Source();
    // The program names these bytes only when the robot holds the program compiled.
    if (!p.estDans(i.octets, i.debutOctets)) return std::nullopt;
    return p;
}

void FenetreArene::definirLiensSource(LiensSource liens) {
    Liens = std::move(liens);
    programmeChange();
}

void FenetreArene::programmeChange() {
    if (Liens.pointsArret) Modele->definirPointsArret(Liens.pointsArret());
    montrerListing(instantane(), true);
    montrerSource(instantane());
}

// The statement under way, at its source when the robot runs the program compiled; said, and
// bytes only, when it runs code the program does not describe.
void FenetreArene::montrerSource(const RobotArene::Instantane& i) {
    const bool lance = i.etat == Etat::EnMarche || i.etat == Etat::EnPause;
    const std::optional<ProgrammeCompile> p = programmeDecrit(i);
    // The statement the robot is carrying out, as the counter and the listing show it.
    const int ligne = p && lance ? p->ligneDe(i.enCours) : 0;
    const bool tenu = i.suspendu || i.etat == Etat::EnPause || i.pointAtteint >= 0;
    QString texte;
    if (ligne > 0)
        texte = (i.pointAtteint >= 0 ? QStringLiteral("Point d'arrêt, ligne %1 : ") : QStringLiteral("Ligne %1 : "))
                    .arg(ligne) +
                Texte::visible(p->texteLigne(ligne).trimmed());
    else if (lance && Source && !Source().octets.isEmpty())
        texte = QStringLiteral("Le robot exécute du code que le programme compilé ne décrit pas "
                               "(écrit à la main, par un autre programme, ou changé depuis) : octets seulement.");
    if (ligneSource->text() != texte) ligneSource->setText(texte);
    ligneSource->setVisible(!texte.isEmpty());
    Modele->surlignerSource(ligne);
    if (Liens.execution) Liens.execution(lance ? i.enCours : -1, tenu, ligne > 0);
    const bool avant = panneauArret->isHidden();
    panneauArret->montrer(i, p);
    // The panel takes room from the listing, down to fewer lines than it keeps while the robot
    // runs, or gives it back: the current row is brought into sight once the layout has settled.
    if (avant != panneauArret->isHidden()) {
        const QFontMetrics m(listing->font());
        const int lignes = panneauArret->isHidden() ? Lignes_Listing_Minimum : Lignes_Listing_A_L_Arret;
        listing->setMinimumHeight(m.lineSpacing() * lignes + 2 * listing->frameWidth());
    }
    if (avant != panneauArret->isHidden())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (const int rang = Modele->rangSurligne(); rang >= 0)
                    listing->scrollTo(Modele->index(rang), QAbstractItemView::EnsureVisible);
            },
            Qt::QueuedConnection);
}

bool FenetreArene::eventFilter(QObject* o, QEvent* e) {
    // Only the viewport's pointer is compared: the filter also sees its last events while the
    // listing is being destroyed, when it is no list view any more.
    if (o == VueListing && e->type() == QEvent::MouseButtonPress) {
        const auto* m = static_cast<QMouseEvent*>(e);
        const QModelIndex index = listing->indexAt(m->position().toPoint());
        // The margin: the width of the mark, and the row's own padding before it.
        if (index.isValid() && m->position().x() < ModeleListing::Marge + 6) {
            const Listing::Ligne& l = Modele->lignes()[index.row()];
            if (l.source > 0 && Liens.basculerPointArret)
                Liens.basculerPointArret(l.source);
            else if (l.adresse >= 0) {
                ligneSource->setText(QStringLiteral("Pas de point d'arrêt à %1 : le programme compilé ne décrit pas "
                                                    "ce code.")
                                         .arg(Texte::adresseHex(quint64(l.adresse))));
                ligneSource->setVisible(true);
            }
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

QList<Listing::Etiquette> FenetreArene::etiquettes(const RobotArene::Instantane& i) const {
    const std::optional<ProgrammeCompile> decrit = programmeDecrit(i);
    if (!decrit) return {};
    const ProgrammeCompile& p = *decrit;
    QList<Listing::Etiquette> l;
    l.reserve(p.etiquettes.size());
    for (const ProgrammeCompile::Etiquette& e : p.etiquettes)
        l.append({e.nom, ProgrammeCompile::adresse(e, quint64(p.depart))});
    return l;
}

void FenetreArene::montrerListing(const RobotArene::Instantane& i, bool relire) {
    if (relire || i.debutOctets != DebutListing || i.octets != OctetsListing) {
        DebutListing = i.debutOctets;
        OctetsListing = i.octets;
        const std::optional<ProgrammeCompile> p = programmeDecrit(i);
        Modele->definir(Listing::decoder(i.octets, i.debutOctets, etiquettes(i)), p ? &*p : nullptr);
        if (Liens.pointsArret) Modele->definirPointsArret(Liens.pointsArret());
    }
    // Nothing is current before a program has run.
    const bool lance = i.etat != Etat::Arrete || i.instructions > 0;
    QColor couleur = Surligne_Arret;
    if (i.etat == Etat::EnFaute)
        couleur = Surligne_Faute;
    else if (i.etat == Etat::EnPause || (i.etat == Etat::EnMarche && i.suspendu))
        couleur = Surligne_Tenu;
    else if (i.etat == Etat::EnMarche)
        couleur = Surligne_Marche;
    const int avant = Modele->rangSurligne();
    const int rang = Modele->surligner(lance ? i.enCours : -1, couleur);
    if (rang >= 0 && rang != avant) listing->scrollTo(Modele->index(rang), QAbstractItemView::EnsureVisible);
}
