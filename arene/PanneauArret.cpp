/*
 * Shows what a stopped robot holds, one titled value per row, and marks the values that differ
 * from the previous stop. montrer asks estArrete whether the panel applies, has textes turn the
 * snapshot into strings, then compares them with those of the stop before. The snapshot's
 * instruction count tells a new stop from a mere refresh of the same one. The remembered texts
 * survive a run, so a stop is compared with the last one shown, however long the robot ran
 * between.
 */
#include "arene/PanneauArret.h"

#include "sim/LogiqueRobot.h"
#include "texte/Texte.h"

#include <QGridLayout>

using namespace Qt::Literals::StringLiterals;
using Etat = LogiqueRobot::EtatProgramme;

namespace {

// Titles and tooltips are matched to rows by position, while textes fills rows by named index: the
// three orders must agree.
const std::array<QString, PanneauArret::Nombre_Rangs> Titres{
    u"Compteur"_s, u"Retours"_s, u"Vitesses"_s, u"Moteurs"_s, u"Capteurs"_s, u"Attente"_s, u"Options"_s};
const std::array<QString, PanneauArret::Nombre_Rangs> Bulles{
    u"L'instruction que le robot exécute ensuite, et sa ligne"_s,
    u"Les adresses de retour des GOSUB en attente, le dernier appel d'abord"_s,
    u"Les vitesses V1 (roue gauche) et V2 (roue droite)"_s,
    u"Les moteurs, et le sens de chaque roue"_s,
    u"L'octet des capteurs du rapport, et les capteurs actifs"_s,
    u"Ce que le robot attend : la fin d'un R, son instruction suivante"_s,
    u"Les octets d'options 0000 et 0001"_s};

// A line of 0 means the program has none for that address, which then stands alone; otherwise it
// reads like "0108 (ligne 4)".
QString adresse(int a, const std::optional<ProgrammeCompile>& source) {
    QString t = Texte::adresseHex(quint64(a));
    if (source)
        if (const int l = source->ligneDe(a)) t += u" (ligne %1)"_s.arg(l);
    return t;
}

// Takes microseconds: 1250000 gives "1,250 s".
QString secondes(qint64 us) {
    return QString::number(double(us) / 1e6, 'f', 3).replace(u'.', u',') + u" s"_s;
}

QString sens(int s) {
    return s > 0 ? u"avant"_s : s < 0 ? u"arrière"_s : u"arrêt"_s;
}

// The report's bits by name, those that are set: "CD CG RD RG" and the body's contact.
QString nomsCapteurs(int octet) {
    QStringList n;
    if (octet & Monde::Bit_CD) n << u"CD"_s;
    if (octet & Monde::Bit_CG) n << u"CG"_s;
    if (octet & Monde::Bit_RD) n << u"RD"_s;
    if (octet & Monde::Bit_RG) n << u"RG"_s;
    // This bit works the other way round: it is set while nothing touches the body, so a byte of 0
    // reads "PC (choc)", not "aucun".
    if (!(octet & Monde::Bit_Sans_Choc)) n << u"PC (choc)"_s;
    return n.isEmpty() ? u"aucun"_s : n.join(u' ');
}

QString nomsOptions(int octet) {
    QStringList n;
    if (octet & LogiqueRobot::Option_Auto_Run) n << u"Auto Run"_s;
    if (octet & LogiqueRobot::Option_Echo_Pc) n << u"Echo PCx"_s;
    if (octet & LogiqueRobot::Option_Echo_Code) n << u"Echo Code"_s;
    if (octet & LogiqueRobot::Option_Delai) n << u"Delai 1 ms"_s;
    return n.join(u", "_s);
}

} // namespace

PanneauArret::PanneauArret(QWidget* parent) : QGroupBox(u"À l'arrêt"_s, parent) {
    setObjectName(u"panneauArret"_s);
    auto* g = new QGridLayout(this);
    g->setContentsMargins(6, 2, 6, 4);
    g->setVerticalSpacing(0);
    g->setColumnStretch(1, 1);
    for (int r = 0; r < Nombre_Rangs; ++r) {
        auto* titre = new QLabel(Titres[size_t(r)] + u" :"_s, this);
        titre->setToolTip(Bulles[size_t(r)]);
        auto* v = new QLabel(u"—"_s, this);
        v->setToolTip(Bulles[size_t(r)]);
        v->setObjectName(u"arret%1"_s.arg(r));
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Without this a label does not paint its own background, and the colour montrer sets on a
        // changed value would not show.
        v->setAutoFillBackground(true);
        g->addWidget(titre, r, 0, Qt::AlignTop);
        g->addWidget(v, r, 1);
        Valeurs[size_t(r)] = v;
    }
    // Hidden explicitly, so showing the parent window does not bring the panel up before montrer
    // finds the robot stopped.
    hide();
}

bool PanneauArret::estArrete(const RobotArene::Instantane& i) {
    switch (i.etat) {
    case Etat::EnMarche:
        // A program still under way but held counts as stopped.
        return i.suspendu;
    case Etat::EnPause:
    case Etat::Termine:
    case Etat::EnFaute:
        return true;
    case Etat::Arrete:
        // A robot that has carried out no instruction has nothing to show yet.
        return i.instructions > 0;
    }
    return false;
}

std::array<QString, PanneauArret::Nombre_Rangs>
PanneauArret::textes(const RobotArene::Instantane& i, const std::optional<ProgrammeCompile>& source) {
    std::array<QString, Nombre_Rangs> t;
    // The program counter: the instruction the robot carries out next, its bytes from the listed
    // range.
    QString compteur = Texte::adresseHex(quint64(i.compteur));
    const qsizetype o = qsizetype(i.compteur) - i.debutOctets;
    // Both bytes must lie in the listed range. With the counter at 0108 and bytes from 0100, o is
    // 8 and at least 10 bytes are needed; otherwise the address stands alone.
    if (o >= 0 && o + 1 < i.octets.size())
        compteur +=
            u"  "_s + Texte::octetHex(quint8(i.octets[o])) + u' ' + Texte::octetHex(quint8(i.octets[o + 1]));
    if (source) {
        const int l = source->ligneDe(i.compteur);
        compteur += l ? u" (ligne %1)"_s.arg(l) : u" (hors du programme)"_s;
    }
    t[Compteur] = compteur;
    QStringList retours;
    // The last entry is the latest call, so the stack is read from its end; an empty one starts k
    // at -1 and skips the loop.
    for (qsizetype k = i.pile.size() - 1; k >= 0; --k)
        retours << adresse(i.pile[k], source);
    t[Retours] = retours.isEmpty() ? u"aucun"_s : retours.join(u", "_s);
    t[Vitesses] = u"V1 %1, V2 %2"_s.arg(i.vitesse1).arg(i.vitesse2);
    t[Moteurs] = i.moteurs ? u"en marche : G %1, D %2"_s.arg(sens(i.sens1), sens(i.sens2)) : u"arrêtés"_s;
    t[Capteurs] =
        u"$"_s + Texte::octetHex(quint64(i.octetCapteurs)) + u" : "_s + nomsCapteurs(i.octetCapteurs);
    QStringList attente;
    // Here 0 is still a wait, shown as "0,000 s", and only a negative value means none; the
    // instruction wait below has to be above 0.
    if (i.attenteMarche >= 0) attente << u"fin du R "_s + secondes(i.attenteMarche);
    if (i.attenteInstruction > 0) attente << u"instruction "_s + secondes(i.attenteInstruction);
    t[Attente] = attente.isEmpty() ? u"rien"_s : attente.join(u" ; "_s);
    QString options =
        u"%1, %2"_s.arg(Texte::octetHex(quint64(i.options1)), Texte::octetHex(quint64(i.options2)));
    // Only the first option byte is spelled out by name; the second appears in hexadecimal alone.
    if (const QString n = nomsOptions(i.options1); !n.isEmpty()) options += u" ("_s + n + u')';
    t[Options] = options;
    return t;
}

void PanneauArret::montrer(const RobotArene::Instantane& i, const std::optional<ProgrammeCompile>& source) {
    const bool arrete = estArrete(i);
    if (!arrete) {
        // Running: the panel goes, and the listing has its room back.
        if (Arrete || !isHidden()) {
            Arrete = false;
            setVisible(false);
            for (QLabel* v : Valeurs) {
                QFont f = v->font();
                f.setBold(false);
                v->setFont(f);
                v->setPalette(palette());
            }
            // Kept in step with the labels just reset, since the next stop uses it to decide which
            // rows to restyle.
            Ressort.fill(false);
        }
        return;
    }
    // A new stop: just stopped, or stepped while stopped.
    if (!Arrete || i.instructions != Instructions) {
        // Must come before Actuels is overwritten. Stopped at count 10, refreshes at 10 keep the
        // same reference and so the same marks; a step to 11 makes the texts of 10 the reference.
        if (Vu) Precedents = Actuels;
        Instructions = i.instructions;
    }
    Actuels = textes(i, source);
    // The first stop is compared with itself, so nothing is marked.
    if (!Vu) Precedents = Actuels;
    Vu = true;
    Arrete = true;
    setVisible(true);
    for (size_t r = 0; r < Valeurs.size(); ++r) {
        QLabel* v = Valeurs[r];
        if (v->text() != Actuels[r]) v->setText(Actuels[r]);
        // The comparison is between displayed texts, so a line number that changes with the
        // program marks the row too.
        const bool change = Actuels[r] != Precedents[r];
        if (change == Ressort[r] && v->font().bold() == change) continue;
        Ressort[r] = change;
        QFont f = v->font();
        f.setBold(change);
        v->setFont(f);
        // Starting from the panel's palette gives a value that no longer differs its ordinary
        // background back.
        QPalette p = palette();
        if (change) p.setColor(QPalette::Window, Fond_Change);
        v->setPalette(p);
    }
}
