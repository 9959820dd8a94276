// A multi-line text box that shows a Zone: the zone's text, with its CR LF exactly, is the state
// the program reads and writes; the box follows it, at most every Delai_Rafraichissement_ms (at
// once where an operation says the zone is repainted at once), and adds only what was appended.
#pragma once

#include "session/Zone.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTimer>

class ZoneTexte : public QPlainTextEdit {
    Q_OBJECT
public:
    // A box with a zone of its own (the editor, the code window).
    explicit ZoneTexte(QWidget* parent = nullptr);
    // Shows a zone someone else owns (the session's send and receive zones).
    void lier(Zone* modele);
    Zone& modele() { return *Modele; }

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

    // The box's picture of a text and back: CR LF is a line break, a lone CR or LF a visible sign.
    static QString versAffichage(const QString& t);
    static QString depuisAffichage(const QString& t);
    int versPositionAffichage(int position) const;
    int depuisPositionAffichage(int position) const;

    static constexpr int Delai_Rafraichissement_ms = 25;

signals:
    // The user changed the text (typing, pasting); the zone has been brought up to date.
    void modifieParUtilisateur();

private:
    void planifier();
    void surRemplacement(bool immediat);
    void surAjout(qsizetype debut);
    void surChangement();
    void assurerAJour();

    Zone Propre;
    QPointer<Zone> Modele;
    bool Complet = false;                    // the whole text must be shown again
    quint64 Revision_Affichee = ~quint64(0); // the zone's revision the box shows
    qsizetype Ajout_Depuis = -1;             // the text from here on is still to be added to the box
    bool Suivre_Fin = false;
    bool Programme = false; // the box is being changed by the program, not typed in
    bool Pousse = false;    // the zone is being changed from the box
    QTimer Rafraichissement;
};
