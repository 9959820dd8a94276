// The help window: one scrollable text box showing HLD_AIDE.TXT, fitted to the window's size.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

class Frm_Aide : public QWidget {
    Q_OBJECT

public:
    explicit Frm_Aide(QWidget* parent = nullptr);
    ~Frm_Aide() override;

    // The one window: created hidden on first use (which reads the help file), nullptr when
    // creer is false and the window does not exist. Closing it by its frame discards it.
    static Frm_Aide* Instance(bool creer = true);
    // The "Aide" button: create the window if needed, then show it in front.
    static void Ouvrir();

    // When not empty, the only file looked at (tests).
    static QString CheminForce;

    // The places searched for the help file, in order.
    static QStringList CheminsCandidats();

    // Where the box stands inside a window of that outer size (pixels): 120,120 twips from the
    // corner, 300 twips narrower and 500 twips lower than the window, never negative.
    static QRect GeometrieTexte(QSize exterieur);

    // The help text as read, lines joined by CR LF (it starts with an empty line).
    QString texte() const { return Texte_Aide; }
    // The file that was read, empty when none could be.
    QString cheminLu() const { return Chemin_Lu; }

    static constexpr int Twips_Par_Pixel = 15;
    // The largest help file read: the help text is some 25 KiB; 4 MiB leaves ample room.
    static constexpr qint64 Taille_Max = 4 * 1024 * 1024;

protected:
    void paintEvent(QPaintEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;
    void showEvent(QShowEvent* evenement) override;

private:
    void Form_Load();
    void Form_Paint();

    QPlainTextEdit* Text1 = nullptr;
    QString Texte_Aide;
    QString Chemin_Lu;
    bool Taille_Corrigee = false;
};
