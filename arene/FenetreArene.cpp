#include "arene/FenetreArene.h"

#include "arene/ModeleListing.h"
#include "arene/VueArene.h"
#include "compiler/Instructions.h"
#include "interface/Couleurs.h"
#include "texte/Texte.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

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

void colorer(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    if (p.color(QPalette::Window) == c) return;
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
}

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
}

FenetreArene::~FenetreArene() {
    Robot.definirAvis({});
}

void FenetreArene::construire() {
    vue = new VueArene(this);

    auto* panneau = new QVBoxLayout;
    auto* cadreProgramme = new QGroupBox(QStringLiteral("Programme"), this);
    auto* lp = new QVBoxLayout(cadreProgramme);
    etat = new QLabel(cadreProgramme);
    etat->setObjectName(QStringLiteral("etat"));
    etat->setWordWrap(true);
    temps = new QLabel(cadreProgramme);
    temps->setObjectName(QStringLiteral("temps"));
    compteur = new QLabel(cadreProgramme);
    compteur->setObjectName(QStringLiteral("compteur"));
    const QFont fixe = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    compteur->setFont(fixe);
    lp->addWidget(etat);
    lp->addWidget(temps);
    lp->addWidget(compteur);
    panneau->addWidget(cadreProgramme);

    auto* cadreCapteurs = new QGroupBox(QStringLiteral("Capteurs"), this);
    auto* grille = new QGridLayout(cadreCapteurs);
    grille->setSpacing(3);
    for (size_t k = 0; k < Ordre_Capteurs.size(); ++k) {
        const Monde::Capteur c = Ordre_Capteurs[k];
        auto* l = new QLabel(Instructions::vue(Monde::NomsCapteurs[size_t(c)]).toString(), cadreCapteurs);
        l->setObjectName(QStringLiteral("capteur") + l->text());
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        l->setMinimumWidth(40);
        colorer(l, Eteint);
        capteurs[size_t(c)] = l;
        grille->addWidget(l, int(k) < 5 ? 0 : 1, int(k) < 5 ? int(k) : int(k) - 5);
    }
    octetCapteurs = new QLabel(cadreCapteurs);
    octetCapteurs->setObjectName(QStringLiteral("octetCapteurs"));
    octetCapteurs->setAlignment(Qt::AlignCenter);
    grille->addWidget(octetCapteurs, 1, 4);
    panneau->addWidget(cadreCapteurs);

    position = new QLabel(this);
    position->setObjectName(QStringLiteral("position"));
    panneau->addWidget(position);

    Modele = new ModeleListing(this);
    listing = new QListView(this);
    listing->setObjectName(QStringLiteral("listing"));
    listing->setModel(Modele);
    listing->setFont(fixe);
    listing->setUniformItemSizes(true);
    listing->setSelectionMode(QAbstractItemView::NoSelection);
    listing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listing->setFocusPolicy(Qt::NoFocus); // no current-item frame beside the highlight
    listing->setMinimumWidth(300);
    panneau->addWidget(listing, 1);

    auto* boutons = new QHBoxLayout;
    auto bouton = [&](const QString& nom, const QString& texte, const QString& aide) {
        auto* b = new QPushButton(texte, this);
        b->setObjectName(nom);
        b->setToolTip(aide);
        boutons->addWidget(b);
        return b;
    };
    marche = bouton(QStringLiteral("marche"), QStringLiteral("Marche"),
                    QStringLiteral("Le temps du robot reprend : programme, moteurs et monde avancent"));
    pause = bouton(QStringLiteral("pause"), QStringLiteral("Pause"),
                   QStringLiteral("Le temps du robot s'arrête ; la ligne répond toujours"));
    unPas = bouton(
        QStringLiteral("unPas"), QStringLiteral("Un pas"),
        QStringLiteral("Le temps du robot va jusqu'à l'instruction suivante et l'exécute, puis s'arrête"));
    reinitialiser = bouton(
        QStringLiteral("reinitialiser"), QStringLiteral("Réinitialiser"),
        QStringLiteral("L'arène de départ, le robot à sa place ; le programme et les moteurs s'arrêtent"));
    panneau->addLayout(boutons);

    auto* ligneVitesse = new QHBoxLayout;
    auto* titreVitesse = new QLabel(QStringLiteral("Vitesse du temps du robot :"), this);
    vitesse = new QSpinBox(this);
    vitesse->setObjectName(QStringLiteral("vitesse"));
    vitesse->setRange(1, BoutRobot::Facteur_Maximal);
    vitesse->setPrefix(QStringLiteral("×"));
    titreVitesse->setBuddy(vitesse);
    ligneVitesse->addWidget(titreVitesse);
    ligneVitesse->addWidget(vitesse);
    ligneVitesse->addStretch();
    panneau->addLayout(ligneVitesse);

    auto* tout = new QHBoxLayout(this);
    tout->addWidget(vue, 1);
    tout->addLayout(panneau);

    connect(marche, &QPushButton::clicked, this, [this] {
        Robot.suspendre(false);
        rafraichir();
    });
    connect(pause, &QPushButton::clicked, this, [this] {
        Robot.suspendre(true);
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
    resize(1000, 600);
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
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) montrerListing(instantane(), true);
}

void FenetreArene::reveil() {
    if (!isVisible()) return;
    if (!Cadence.isActive()) {
        Immobiles = 0;
        Cadence.start();
        image();
    }
}

void FenetreArene::image() {
    if (Robot.revision() != Revision) {
        Immobiles = 0;
        montrer(Robot.instantane(), DernierPanneau.hasExpired(Intervalle_Panneau_Ms));
        return;
    }
    if (PanneauEnRetard) montrerPanneau(instantane());
    if (++Immobiles < Images_Sans_Changement) return;
    Cadence.stop();
    // A change between the last look and this moment found the flag still set and posted
    // nothing: look once more after clearing it.
    Eveillee = false;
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

void FenetreArene::rafraichir(bool panneau) {
    montrer(Robot.instantane(), panneau);
    if (isVisible() && !Cadence.isActive()) {
        Immobiles = 0;
        Eveillee = true;
        Cadence.start();
    }
}

void FenetreArene::montrer(const RobotArene::Instantane& i, bool panneau) {
    Revision = i.revision;
    vue->montrer(i);
    if (panneau)
        montrerPanneau(i);
    else
        PanneauEnRetard = true;
}

void FenetreArene::montrerPanneau(const RobotArene::Instantane& i) {
    DernierPanneau.start();
    PanneauEnRetard = false;
    etat->setText(texteEtat(i));
    temps->setText(QStringLiteral("Temps du robot : %1 s (%2 instructions)")
                       .arg(virgule(double(i.temps) / 1e6, 3))
                       .arg(i.instructions));
    // The counter means nothing before a program has run.
    QString code = QStringLiteral("Compteur : —");
    if (i.etat != Etat::Arrete || i.instructions > 0) {
        // The instruction as the robot carries it out, in the words of its trace.
        if (i.instruction.size() == 2) {
            const quint8 op = quint8(i.instruction[0]), operande = quint8(i.instruction[1]);
            code = Texte::adresseHex(quint64(i.compteur)) + u"  "_s + Texte::octetHex(op) + u' ' +
                   Texte::octetHex(operande) + u"  "_s + Executeur::texte(op, operande, i.haut);
        } else
            code = Texte::adresseHex(quint64(i.compteur)) + QStringLiteral("  (fin de l'EEPROM)");
    }
    compteur->setText(code);
    for (size_t c = 0; c < capteurs.size(); ++c)
        colorer(capteurs[c], (i.capteursMonde >> c) & 1 ? Vert : Eteint);
    octetCapteurs->setText(u'$' + Texte::octetHex(quint64(i.octetCapteurs)));
    double cap = std::fmod(i.pose.cap * 180 / std::numbers::pi, 360.0);
    if (cap < 0) cap += 360;
    position->setText(QStringLiteral("x %1 mm   y %2 mm   cap %3°\nroues : gauche %4, droite %5 mm/s")
                          .arg(virgule(i.pose.x, 1), virgule(i.pose.y, 1), virgule(cap, 1))
                          .arg(qRound(i.roueGauche))
                          .arg(qRound(i.roueDroite)));
    marche->setEnabled(i.suspendu);
    pause->setEnabled(!i.suspendu);
    unPas->setEnabled(i.etat == Etat::EnMarche);
    if (vitesse->value() != i.facteur) {
        const QSignalBlocker b(vitesse);
        vitesse->setValue(i.facteur);
    }
    montrerListing(i, false);
}

QList<Listing::Etiquette> FenetreArene::etiquettes(const RobotArene::Instantane& i) const {
    if (!Source) return {};
    const ProgrammeCompile p = Source();
    // The labels name these bytes only when the robot holds the program compiled.
    const qsizetype debut = qsizetype(p.depart) - i.debutOctets;
    if (p.octets.isEmpty() || debut < 0 || debut + p.octets.size() > i.octets.size() ||
        i.octets.mid(debut, p.octets.size()) != p.octets)
        return {};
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
        Modele->definir(Listing::decoder(i.octets, i.debutOctets, etiquettes(i)));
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
    const int rang = Modele->surligner(lance ? i.compteur : -1, couleur);
    if (rang >= 0 && rang != avant) listing->scrollTo(Modele->index(rang), QAbstractItemView::EnsureVisible);
}
