// A line or two of text that changes many times a second (the robot's time, its instruction, its
// position). Its size comes once from a sample of the widest text it is meant to hold, so a new
// text repaints it alone: a label would have the whole window laid out again at each change.
#pragma once

#include <QString>
#include <QWidget>

class Afficheur : public QWidget {
    Q_OBJECT
public:
    // modele: the widest text it is meant to hold, as many lines as it will show.
    explicit Afficheur(const QString& modele, QWidget* parent = nullptr);

    QString text() const { return Texte; }
    void setText(const QString& texte);

    QSize sizeHint() const override { return Taille; }
    QSize minimumSizeHint() const override { return Taille; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void mesurer();

    QString Modele;
    QString Texte;
    QSize Taille;
};
