// What the editor box Text3 shows over its text, never in it: the lines the last compile found a
// problem on (their message as a tooltip, F8 and Maj+F8 to go from one to the next), the
// breakpoints, and the statement the robot is carrying out. The same box holds the automaton's
// scripts: nothing here changes a character of it.
#pragma once

#include "compiler/ProgrammeCompile.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QTextCursor>

class ZoneTexte;

class MarquesEditeur : public QObject {
    Q_OBJECT
public:
    explicit MarquesEditeur(ZoneTexte* editeur, QObject* parent = nullptr);

    // After a compile of the editor's text: each line a diagnostic names is marked, its tooltip
    // the diagnostics as `ormel --compile` writes them. Replaces the marks of the compile before.
    void marquerCompilation(const ProgrammeCompile& p);
    // The marked lines as the editor holds them now (editing a line takes its mark away; lines
    // typed above a mark move it down), in order.
    QList<int> lignesMarquees() const;
    // The tooltip of a line, empty when it has no mark.
    QString bulle(int ligne) const;
    // Puts the caret on the next (or previous) marked line after the caret's, round to the first;
    // returns that line, 0 when no line is marked.
    int allerAuMarquage(bool suivant);

    // The breakpoints and the statement under way, as lines of the text last compiled: shown
    // while the editor still holds that text. ligne 0: no statement shown. tenu: the robot is
    // held there (a breakpoint, a pause, a step), which brings the line into sight.
    void montrerPointsArret(const QList<int>& lignes);
    void montrerExecution(int ligne, bool tenu);
    int ligneExecution() const { return Execution; }
    const QList<int>& pointsArret() const { return PointsArret; }
    // Whether the editor holds the text last compiled, the one breakpoints and the highlight
    // are lines of.
    bool texteCompile() const;
    // The line of the editor's caret, from 1.
    int ligneDuCurseur() const;

    // The colours, for the tests and the help.
    static inline const QColor Fond_Marque{255, 215, 215};
    static inline const QColor Soulignement{220, 0, 0};
    static inline const QColor Fond_Point_Arret{235, 140, 140};
    static inline const QColor Fond_Execution{255, 255, 0};
    static inline const QColor Fond_Execution_Tenue{255, 200, 60};

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Marque {
        QTextCursor curseur; // selects the line's text; follows the edits around it
        QString bulle;
    };

    void texteChange(int position, int retires, int ajoutes);
    void redessiner();
    // The box's cursor at the start of line n of the zone's text (from 1), null past its end.
    QTextCursor curseurLigne(int ligne) const;
    int ligneDe(const QTextCursor& c) const;

    ZoneTexte* Editeur;
    QObject* Vue = nullptr; // the editor's viewport, whose tooltips the filter answers
    QList<Marque> Marques;
    QString Source;                      // the text last compiled
    mutable quint64 Revision_Source = 0; // the zone's revision when it last held it
    bool Compile = false;
    QList<int> PointsArret;
    int Execution = 0;
    bool Tenue = false;
};
