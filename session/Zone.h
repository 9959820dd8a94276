// One text zone of the program (the send zone, the receive zones, the backup, the editor, the
// code window): its text, with its CR LF exactly, is the state the program reads and writes.
// Windows show it and follow its changes; nothing else is needed to run the protocol.
#pragma once

#include <QObject>
#include <QString>

class Zone : public QObject {
    Q_OBJECT
public:
    explicit Zone(const QString& initial = {}, QObject* parent = nullptr);

    const QString& texte() const { return Texte; }
    qsizetype size() const { return Texte.size(); }
    bool isEmpty() const { return Texte.isEmpty(); }
    // Grows with every change of the text, so a reader can tell an unchanged zone at once.
    quint64 revision() const { return Revision; }

    // The whole text replaced. immediat: the operation says the zone is repainted at once.
    void definir(const QString& t, bool immediat = false);
    void vider(bool immediat = false) { definir(QString(), immediat); }
    // Text added at the end: a view adds it to what it shows instead of showing everything again.
    void ajouter(const QString& t);
    // The longueur characters from debut on replaced by t, in place: a caller that knows where its
    // change starts (a sensor report's word near the end) neither copies the whole text nor has it
    // compared with the old one. A view redoes what it shows from debut on.
    void remplacer(qsizetype debut, qsizetype longueur, QStringView t);

signals:
    // The text was replaced; its first debut characters are what they were (a view redoes what
    // it shows from there on).
    void remplace(qsizetype debut, bool immediat);
    // Text was added from position debut on: texte().mid(debut) is new.
    void ajoute(qsizetype debut);

private:
    QString Texte;
    quint64 Revision = 0;
};
