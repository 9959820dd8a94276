// The listing's lines for a list view, the current instruction's line highlighted: moving the
// highlight repaints two lines, not the list.
#pragma once

#include "arene/Listing.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStringList>

#include <functional>

class ModeleListing : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // New lines; the highlight goes. With source, the program that describes them: each
    // statement's first instruction shows its line's number in front, every instruction its
    // line's text as its tooltip.
    void definir(QList<Listing::Ligne> lignes, const ProgrammeCompile* source = nullptr);
    // The rows of a statement, the line under way, are tinted; the current instruction's row keeps
    // its own colour. 0: none.
    void surlignerSource(int ligne);
    // The lines that hold a breakpoint: their statement's first row has a red mark in the margin.
    void definirPointsArret(const QList<int>& lignes);
    // The margin of the breakpoints' marks, in pixels, at the left of each row.
    static constexpr int Marge = 14;
    static inline const QColor Teinte_Source{255, 250, 200};
    static inline const QColor Couleur_Point_Arret{200, 30, 30};
    // The line of the instruction at that address is highlighted in that colour; none when no line
    // holds that address. Returns its row, -1 when none.
    int surligner(int adresse, const QColor& couleur);
    int rangSurligne() const { return Surligne; }
    const QList<Listing::Ligne>& lignes() const { return Lignes; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void changerRangs(const std::function<bool(const Listing::Ligne&)>& concerne);

    QList<Listing::Ligne> Lignes;
    // One of each for every line, made with them.
    QStringList Textes; // what each row shows
    QStringList Bulles; // the source line of each row, as its tooltip
    QHash<int, int> Rangs;
    int Surligne = -1;
    QColor Couleur;
    int Ligne_Source = 0;
    QList<int> Points_Arret;
};
