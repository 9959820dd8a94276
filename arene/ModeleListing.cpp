/*
 * Holds the decoded lines behind a list view: definir swaps in a new listing with its address
 * lookup, surligner moves the highlight through that lookup, and data turns both into text and
 * colours.
 */
#include "arene/ModeleListing.h"

#include <QBrush>

void ModeleListing::definir(QList<Listing::Ligne> lignes) {
    beginResetModel();
    Lignes = std::move(lignes);
    Rangs = Listing::rangs(Lignes);
    // The old row number means nothing in the new lines, so surligner must be called again after
    // this.
    Surligne = -1;
    endResetModel();
}

int ModeleListing::surligner(int adresse, const QColor& couleur) {
    const int rang = Rangs.value(adresse, -1);
    if (rang == Surligne && couleur == Couleur) return rang;
    // State changes before the signals, so a view that rereads the old row finds it plain.
    const int ancien = std::exchange(Surligne, rang);
    Couleur = couleur;
    if (ancien >= 0) emit dataChanged(index(ancien), index(ancien), {Qt::BackgroundRole});
    if (rang >= 0) emit dataChanged(index(rang), index(rang), {Qt::BackgroundRole});
    return rang;
}

int ModeleListing::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(Lignes.size());
}

QVariant ModeleListing::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Lignes.size()) return {};
    const Listing::Ligne& l = Lignes[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return l.texte;
    case Qt::BackgroundRole:
        if (index.row() == Surligne) return QBrush(Couleur);
        return {};
    case Qt::ForegroundRole:
        // Labels stand out from the instructions.
        if (l.adresse < 0) return QBrush(QColor(0, 0, 160));
        return {};
    default:
        return {};
    }
}
