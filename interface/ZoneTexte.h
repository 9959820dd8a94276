// A multi-line text zone whose text, with its CR LF exactly, is the state the program reads
// and writes; the widget only shows it, refreshed at most every Delai_Rafraichissement_ms.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

class ZoneTexte : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ZoneTexte(QWidget* parent = nullptr);

    const QString& texte() const { return Texte; }
    // Grows with every change of the text, so a reader can tell an unchanged zone at once.
    quint64 revision() const { return Revision; }
    // The program sets the text. The widget follows within a few milliseconds, or at once.
    void definirTexte(const QString& t, bool immediat = false);
    void rafraichir(); // shows the state now

    // Positions are counted in the program's text (a CR LF is two characters).
    int caret();
    void placerCaret(int position);
    void placerCaretFin() {
        CaretFin = true;
        planifier();
    }
    int debutSelection();
    int longueurSelection();
    void selectionner(int debut, int longueur);

    // The widget's picture of a text and back: CR LF is a line break, a lone CR or LF a visible sign.
    static QString versAffichage(const QString& t);
    static QString depuisAffichage(const QString& t);
    int versPositionAffichage(int position) const;
    int depuisPositionAffichage(int position) const;

    static constexpr int Delai_Rafraichissement_ms = 25;

signals:
    // The user changed the text (typing, pasting); the state has been brought up to date.
    void modifieParUtilisateur();

private:
    void planifier();
    void surChangement();

    QString Texte;
    quint64 Revision = 0;
    bool Sale = false;
    bool CaretFin = false;
    bool Programme = false;
    QTimer Rafraichissement;
};
