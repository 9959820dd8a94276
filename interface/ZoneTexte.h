// A multi-line text box that shows a Zone: the zone's text, with its CR LF exactly, is the state
// the program reads and writes; the box follows it, at most every Delai_Rafraichissement_ms (at
// once where an operation says the zone is repainted at once), and redoes only what changed:
// what was appended, or what follows the part a replaced text begins with alike.
#pragma once

#include "session/Zone.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTimer>

class ZoneTexte : public QPlainTextEdit {
    Q_OBJECT
public:
    // How the zone's text is pictured in the box.
    enum class Presentation {
        // CR LF is a line break, a lone CR or LF a visible sign.
        Texte,
        // The ASCII-code zone: a line break after the entry of each LF code (" 10 "), so each line
        // the robot sent has a line of codes. The box lays out again only the line that changed;
        // one paragraph of 20,000 characters was laid out whole on every input. A run without
        // LF is broken after an entry once its line reaches Largeur_Ligne_Codes characters. The
        // box is read-only.
        Codes,
    };
    Q_ENUM(Presentation)

    // A box with a zone of its own (the editor, the code window).
    explicit ZoneTexte(QWidget* parent = nullptr);
    // Shows a zone someone else owns (the session's send and receive zones).
    void lier(Zone* modele);
    Zone& modele() { return *Modele; }
    void definirPresentation(Presentation p);
    Presentation presentation() const { return La_Presentation; }

    const QString& texte() const { return Modele->texte(); }
    quint64 revision() const { return Modele->revision(); }
    // The program sets the text. The box follows within a few milliseconds, or at once.
    void definirTexte(const QString& t, bool immediat = false) { Modele->definir(t, immediat); }
    void rafraichir(); // shows the state now
    // The caret follows the end of the text after every change the program makes (the receive
    // zones "show their end").
    void suivreFin(bool oui) { Suivre_Fin = oui; }

    // Positions are counted in the program's text (a CR LF is two characters).
    int caret();
    void placerCaret(int position);
    int debutSelection();
    int longueurSelection();
    void selectionner(int debut, int longueur);

    // The box's picture of a text and back, in the Texte presentation.
    static QString versAffichage(const QString& t);
    static QString depuisAffichage(const QString& t);
    // A position of the zone's text in the box, and back. Where the box has a line break of its
    // own (Codes), a position at the end of a line is before the break for the end of a
    // selection, after it otherwise.
    int versPositionAffichage(int position, bool finDeSelection = false) const;
    int depuisPositionAffichage(int position) const;

    // The block begins below what the box shows.
    bool sousLaVue(const QTextBlock& bloc) const;

    static constexpr int Delai_Rafraichissement_ms = 50;
    // A box that follows its end and whose last refresh replaced all it showed (the robot sends
    // more than a page between two refreshes) waits this long before the next: nobody reads
    // twenty pages a second, and each costs its layout and its paint.
    static constexpr int Delai_Rafraichissement_Page_ms = 100;
    static constexpr int Largeur_Ligne_Codes = 400;

signals:
    // The user changed the text (typing, pasting); the zone has been brought up to date.
    void modifieParUtilisateur();

protected:
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // Where a position of the zone's text falls in the box: the box's position, and (Codes) how
    // many characters its line holds up to there.
    struct Point {
        int position = 0;
        int largeur = 0;
        bool saut = false; // the box breaks the line right before the position
    };
    Point pointDe(qsizetype position) const;
    // The picture of t from debut on, the line holding largeur characters there.
    QString affichage(const QString& t, qsizetype debut, int* largeur) const;
    static bool finDeLigneCodes(const QString& t, qsizetype i, int largeur);

    void planifier();
    void rafraichirPlusTard();
    void surRemplacement(qsizetype debut, bool immediat);
    void surChangement(qsizetype debut);
    void surModificationBoite();
    void mettreAJour();
    void assurerAJour();

    Zone Propre;
    QPointer<Zone> Modele;
    Presentation La_Presentation = Presentation::Texte;
    qsizetype A_Refaire_Depuis = -1;         // the box shows the zone's text rightly before this, -1 all
    bool Remplacement = false;               // a change since the last refresh was not an append
    quint64 Revision_Affichee = ~quint64(0); // the zone's revision the box shows
    qsizetype Longueur_Affichee = 0;         // the zone's length the box shows
    int Largeur_Fin = 0;                     // (Codes) characters of the box's last line
    bool Suivre_Fin = false;
    bool Programme = false; // the box is being changed by the program, not typed in
    bool Pousse = false;    // the zone is being changed from the box
    QTimer Rafraichissement;
    bool Page_Tournee = false; // the last refresh replaced all the box showed
    QElapsedTimer Dernier_Rafraichissement;
};
