#include "interface/Sons.h"

#include "interface/Ressources.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace {

struct Etat {
    QString Dernier;
    QHash<QString, int> Comptes;
    // One player per file, kept for the run: decoding a wave file again on every bonk of a
    // sensor report would lag behind the reports. The players belong to the application and
    // go with it.
    QHash<QString, QPointer<QSoundEffect>> Effets;
    // The file asked for while its player was still loading; it plays once ready unless
    // another sound was asked for meanwhile.
    QString Attendu;
    // Where each name was found, and when: a robot reporting a thousand times a second bonks as
    // often, and each search asks the system about the file in every folder. A file put in
    // place or taken away is seen within the second.
    struct Trouve {
        QString Chemin;
        QElapsedTimer Depuis;
    };
    QHash<QString, Trouve> Chemins;
};

Etat& Etat_Sons() {
    static Etat etat;
    return etat;
}

constexpr int Validite_Chemin_ms = 1000;

QString cheminConnu(const QString& nom) {
    Etat::Trouve& t = Etat_Sons().Chemins[nom];
    if (!t.Depuis.isValid() || t.Depuis.hasExpired(Validite_Chemin_ms)) {
        t.Chemin = Sons::Chemin(nom);
        t.Depuis.start();
    }
    return t.Chemin;
}

QSoundEffect* Effet(const QString& chemin) {
    Etat& etat = Etat_Sons();
    QPointer<QSoundEffect>& effet = etat.Effets[chemin];
    if (!effet) {
        effet = new QSoundEffect(QCoreApplication::instance());
        QSoundEffect* cree = effet.data();
        QObject::connect(cree, &QSoundEffect::statusChanged, cree, [cree, chemin] {
            Etat& e = Etat_Sons();
            if (e.Attendu != chemin) return;
            if (cree->status() == QSoundEffect::Ready) {
                e.Attendu.clear();
                cree->play();
            } else if (cree->status() == QSoundEffect::Error) {
                e.Attendu.clear();
            }
        });
        cree->setSource(QUrl::fromLocalFile(chemin));
    }
    return effet.data();
}

} // namespace

namespace Sons {

QString Chemin(const QString& nom) {
    return Ressources::Chemin(nom);
}

void Jouer(const QString& nom) {
    Etat& etat = Etat_Sons();
    etat.Dernier = nom;
    ++etat.Comptes[nom];

    if (!QCoreApplication::instance()) return;
    const QString chemin = cheminConnu(nom);
    if (chemin.isEmpty()) return;
    // Without an audio output QSoundEffect warns and then reports itself playing for ever;
    // such a machine simply stays silent.
    if (QMediaDevices::audioOutputs().isEmpty()) return;

    QSoundEffect* effet = Effet(chemin);
    for (const QPointer<QSoundEffect>& autre : std::as_const(etat.Effets)) {
        if (autre && autre != effet) autre->stop();
    }
    etat.Attendu.clear();
    switch (effet->status()) {
    case QSoundEffect::Ready:
        effet->stop();
        effet->play();
        break;
    case QSoundEffect::Null:
    case QSoundEffect::Loading:
        etat.Attendu = chemin;
        break;
    case QSoundEffect::Error:
        break;
    }
}

QString Dernier() {
    return Etat_Sons().Dernier;
}

int Compte(const QString& nom) {
    return Etat_Sons().Comptes.value(nom);
}

void Oublier() {
    Etat& etat = Etat_Sons();
    etat.Dernier.clear();
    etat.Comptes.clear();
    etat.Chemins.clear();
}

} // namespace Sons
