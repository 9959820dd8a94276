// The listing's lines for a list view, the current instruction's line highlighted: moving the
// highlight repaints two lines, not the list.
#pragma once

#include "arene/Listing.h"

#include <QAbstractListModel>
#include <QColor>

class ModeleListing : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // New lines; the highlight goes.
    void definir(QList<Listing::Ligne> lignes);
    // The line of the instruction at that address is highlighted in that colour; none when no line
    // holds that address. Returns its row, -1 when none.
    int surligner(int adresse, const QColor& couleur);
    int rangSurligne() const { return Surligne; }
    const QList<Listing::Ligne>& lignes() const { return Lignes; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Listing::Ligne> Lignes;
    QHash<int, int> Rangs;
    int Surligne = -1;
    QColor Couleur;
};
