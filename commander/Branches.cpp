// The sensor frames of the Instant Commander: tie a sensor to a label of the compiled program.
#include "commander/frm_ICMD.h"

#include "texte/Texte.h"

namespace {

constexpr int Cadre_Balise = 5;    // the frame whose sensor is the beacon number
constexpr int Premiere_Balise = 4; // beacon 1 is sensor 05
constexpr double Balise_Min = 1;
constexpr double Balise_Max = 4;

// The robot's IF command takes the same branch codes as the byte code: 0D jumps, 0C calls.
const QString Code_Saut = QStringLiteral("0D");
const QString Code_Appel = QStringLiteral("0C");

double valeurBalise(const QString& texte) {
    return Texte::valDecimal(texte);
}

// The beacon number after "+" or "-": a decimal number with one leading blank.
QString texteBalise(double v) {
    return (v < 0 ? QString() : QStringLiteral(" ")) + QString::number(v, 'g', 15);
}

} // namespace

void frm_ICMD::connecterBranches() {
    for (int i = 0; i < 6; ++i)
        connect(Command10[i], &QPushButton::clicked, this, [this, i] { Command10_Click(i); });
    connect(Text5, &QLineEdit::textChanged, this, &frm_ICMD::Text5_Change);
    connect(Command4, &QPushButton::clicked, this, &frm_ICMD::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frm_ICMD::Command5_Click);
    connect(Command25, &QPushButton::clicked, this, [this] { Envoyer(QStringLiteral("D")); });
    connect(Command26, &QPushButton::clicked, this, [this] { Envoyer(QStringLiteral("AU")); });
}

void frm_ICMD::Command10_Click(int i) {
    if (i < 0 || i >= 6) return;
    double capteur = i;
    if (i == Cadre_Balise) capteur = Texte::arrondiPair(valeurBalise(Text5->text()) + Premiere_Balise);
    const QString ss = Texte::octetHex(quint64(qint64(capteur)));
    // An unknown label, or no program compiled yet, goes out as XX without a word.
    const QString q = Lien.GetAdr ? Lien.GetAdr(Text2[i]->text()) : QStringLiteral("XXXX");
    const QString cc = Option1[i]->isChecked() ? Code_Saut : Code_Appel;
    Envoyer(QStringLiteral("IF") + ss + QStringLiteral(" 0E") + q.left(2) + u' ' + cc + q.right(2));
}

// Every change of the beacon number, typed or set, keeps it within 1 to 4.
void frm_ICMD::Text5_Change() {
    if (valeurBalise(Text5->text()) < Balise_Min) Text5->setText(QStringLiteral("1"));
    if (valeurBalise(Text5->text()) > Balise_Max) Text5->setText(QStringLiteral("4"));
}

void frm_ICMD::Command4_Click() {
    Text5->setText(texteBalise(valeurBalise(Text5->text()) + 1));
}

void frm_ICMD::Command5_Click() {
    Text5->setText(texteBalise(valeurBalise(Text5->text()) - 1));
}
