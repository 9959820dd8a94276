// The session journal: every text sent and every chunk received, with its time and direction.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>

class Journal : public QObject {
    Q_OBJECT
public:
    explicit Journal(QObject* parent = nullptr) : QObject(parent) {}
    bool ouvrir(const QString& chemin, QString* erreur);
    void envoye(const QString& texte) { ecrire(QStringLiteral(">>"), texte); }
    void recu(const QString& texte) { ecrire(QStringLiteral("<<"), texte); }
    void note(const QString& texte) { ecrire(QStringLiteral("--"), texte); }
    bool estOuvert() const { return Fichier.isOpen(); }

private:
    void ecrire(const QString& sens, const QString& texte);
    QFile Fichier;
};
