/*
 * Serves a list view the rows of a decoded listing from texts and tooltips prepared in advance.
 * definir rebuilds them inside a model reset; after that the highlight, the tinted source line and
 * the breakpoints are separate state, and changing one signals rows instead of resetting the
 * model. data answers from that state, so each setter updates it before it signals. A new listing
 * drops the highlight but keeps the tinted line and the breakpoints.
 */
#include "arene/ModeleListing.h"

#include <QBrush>
#include <QPainter>
#include <QPixmap>

namespace {

// The width of the line numbers in front of the rows.
constexpr qsizetype Largeur_Numero = 4;

QPixmap marque(bool pleine) {
    QPixmap p(ModeleListing::Marge, ModeleListing::Marge);
    p.fill(Qt::transparent);
    if (pleine) {
        // The painter lives only in this block, so painting has ended before the pixmap is
        // returned.
        QPainter d(&p);
        d.setRenderHint(QPainter::Antialiasing);
        d.setPen(Qt::NoPen);
        d.setBrush(ModeleListing::Couleur_Point_Arret);
        d.drawEllipse(QRectF(2, 2, ModeleListing::Marge - 4, ModeleListing::Marge - 4));
    }
    return p;
}

} // namespace

void ModeleListing::definir(QList<Listing::Ligne> lignes, const ProgrammeCompile* source) {
    // A program without the line of each byte names no line.
    if (source && source->lignes.size() != source->octets.size()) source = nullptr;
    beginResetModel();
    Lignes = std::move(lignes);
    Rangs = Listing::rangs(Lignes);
    Surligne = -1;
    Textes.clear();
    Textes.reserve(Lignes.size());
    Bulles.clear();
    Bulles.reserve(Lignes.size());
    // Must run before the loop, which reads the source and premiere that it fills in.
    if (source) Listing::relierSource(Lignes, *source);
    for (const Listing::Ligne& l : Lignes) {
        // The line's number before the first instruction of its statement; its text in the
        // row's tooltip.
        if (source)
            Textes.append((l.premiere ? QString::number(l.source).rightJustified(Largeur_Numero)
                                      : QString(Largeur_Numero, u' ')) +
                          QStringLiteral("  ") + l.texte);
        else
            Textes.append(l.texte);
        Bulles.append(source && l.source > 0 ? QStringLiteral("ligne %1 : ").arg(l.source) +
                                                   source->texteLigne(l.source).trimmed()
                                             : QString());
    }
    endResetModel();
}

void ModeleListing::changerRangs(const std::function<bool(const Listing::Ligne&)>& concerne) {
    for (int r = 0; r < Lignes.size(); ++r)
        if (concerne(Lignes[r]))
            emit dataChanged(index(r), index(r), {Qt::BackgroundRole, Qt::DecorationRole});
}

void ModeleListing::surlignerSource(int ligne) {
    if (ligne == Ligne_Source) return;
    const int ancienne = std::exchange(Ligne_Source, ligne);
    // Rows without a source line hold 0, as does "no line": without the test above 0, going from 0
    // to 4 would signal all of them too.
    changerRangs(
        [&](const Listing::Ligne& l) { return l.source > 0 && (l.source == ancienne || l.source == ligne); });
}

void ModeleListing::definirPointsArret(const QList<int>& lignes) {
    if (lignes == Points_Arret) return;
    const QList<int> anciens = std::exchange(Points_Arret, lignes);
    changerRangs([&](const Listing::Ligne& l) {
        return l.premiere && (anciens.contains(l.source) || Points_Arret.contains(l.source));
    });
}

// An address that starts no row, -1 included, gives rank -1 and so clears the highlight.
int ModeleListing::surligner(int adresse, const QColor& couleur) {
    const int rang = Rangs.value(adresse, -1);
    // The colour counts as well as the row: the same instruction may need repainting in another
    // colour.
    if (rang == Surligne && couleur == Couleur) return rang;
    const int ancien = std::exchange(Surligne, rang);
    Couleur = couleur;
    if (ancien >= 0) emit dataChanged(index(ancien), index(ancien), {Qt::BackgroundRole});
    if (rang >= 0) emit dataChanged(index(rang), index(rang), {Qt::BackgroundRole});
    return rang;
}

int ModeleListing::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(Lignes.size());
}

QVariant ModeleListing::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Lignes.size()) return {};
    const Listing::Ligne& l = Lignes[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return Textes[index.row()];
    case Qt::BackgroundRole:
        // Tested before the tint, so the current instruction's colour wins on a row that qualifies
        // for both.
        if (index.row() == Surligne) return QBrush(Couleur);
        if (Ligne_Source > 0 && l.source == Ligne_Source) return QBrush(Teinte_Source);
        return {};
    case Qt::ToolTipRole:
        return Bulles[index.row()].isEmpty() ? QVariant() : QVariant(Bulles[index.row()]);
    // The pixmaps are made at the first request, not at load time, because a QPixmap needs the GUI
    // application to exist.
    case Qt::DecorationRole: {
        // Every row keeps the margin, so the text does not move when a mark comes or goes.
        static const QPixmap vide = marque(false), pleine = marque(true);
        return l.premiere && Points_Arret.contains(l.source) ? pleine : vide;
    }
    case Qt::ForegroundRole:
        // Labels stand out from the instructions.
        if (l.adresse < 0) return QBrush(QColor(0, 0, 160));
        return {};
    default:
        return {};
    }
}
