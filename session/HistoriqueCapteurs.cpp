/*
 * Keeps a one-minute record of sensor changes and serves it as a list, a walk or CSV text. The
 * noter functions and marquer copy the latest state, alter one part and hand it to ajouter, which
 * stamps, stores and announces it. States that age out leave the deque, the newest of them
 * surviving in Avant, so parcourir can still tell what held when the minute began. etats and csv
 * both go through parcourir, and exporter saves what csv builds.
 */
#include "session/HistoriqueCapteurs.h"

#include "texte/NomsDeFichiers.h"
#include "texte/Raisons.h"

#include <QSaveFile>

#include <functional>

using namespace Qt::Literals::StringLiterals;

HistoriqueCapteurs::HistoriqueCapteurs(QObject* parent) : QObject(parent) {
    Depart.start();
}

qint64 HistoriqueCapteurs::maintenant() const {
    return Horloge ? Horloge() : Depart.elapsed();
}

void HistoriqueCapteurs::ajouter(Etat e) {
    e.temps = maintenant();
    Dernier = e;
    // The mark belongs to one moment: left in Dernier, it would be copied into the next change.
    Dernier.marque.clear();
    Etats.push_back(std::move(e));
    oublier();
    ++Revision;
    emit change();
}

// What is older than the minute goes; the state it left stays known.
void HistoriqueCapteurs::oublier() {
    const qint64 limite = maintenant() - Duree_ms;
    // An entry exactly 60000 ms old stays: at 75000 the limit is 15000, so one stamped 14999 moves
    // to Avant and one stamped 15000 remains.
    while (!Etats.empty() && Etats.front().temps < limite) {
        Avant = Etats.front();
        Avant.marque.clear();
        Etats.pop_front();
    }
}

void HistoriqueCapteurs::noterRapport(int octet) {
    octet &= 0xFF;
    if (octet == Dernier.octet) return;
    Etat e = Dernier;
    // True only when the byte was still the unknown -1; the mask above keeps a real one within 0
    // to 255.
    e.premier = e.octet < 0;
    e.octet = octet;
    ajouter(e);
}

void HistoriqueCapteurs::noterBalises(int balises) {
    balises &= 0x0F;
    // Set ahead of the comparison, so a repeated value counts as known too; effacer leaves it set.
    Balises_Connues = true;
    if (balises == Dernier.balises) return;
    Etat e = Dernier;
    e.premier = e.balises < 0;
    e.balises = balises;
    ajouter(e);
}

void HistoriqueCapteurs::marquer(const QString& texte) {
    Etat e = Dernier;
    e.premier = false;
    e.marque = texte;
    ajouter(e);
}

bool HistoriqueCapteurs::changementRecent() const {
    const qint64 limite = maintenant() - Duree_ms;
    for (auto e = Etats.crbegin(); e != Etats.crend() && e->temps >= limite; ++e)
        if (!e->premier) return true;
    return false;
}

void HistoriqueCapteurs::effacer() {
    Etats.clear();
    Avant = Etat();
    Dernier = Etat();
    ++Revision;
    emit change();
}

QList<HistoriqueCapteurs::Etat> HistoriqueCapteurs::etats() const {
    QList<Etat> l;
    parcourir([&l](const Etat& e) { l.append(e); });
    return l;
}

void HistoriqueCapteurs::parcourir(const std::function<void(const Etat&)>& f, qint64 jusqua) const {
    const qint64 limite = (jusqua < 0 ? maintenant() : jusqua) - Duree_ms;
    // The state at the minute's start: the last change before it.
    Etat debut = Avant;
    auto e = Etats.cbegin();
    // Entries are dropped only when one is added, so older ones can still stand here; they are
    // folded into the starting state.
    for (; e != Etats.cend() && e->temps < limite; ++e)
        debut = *e;
    if (debut.octet >= 0 || debut.balises >= 0) {
        debut.temps = std::max<qint64>(limite, 0);
        debut.marque.clear();
        f(debut);
    }
    for (; e != Etats.cend() && (jusqua < 0 || e->temps <= jusqua); ++e)
        f(*e);
}

QString HistoriqueCapteurs::csv() const {
    QString t = u"temps (ms)"_s;
    for (int b = 0; b < Bits_Rapport; ++b)
        t += u",bit %1"_s.arg(b);
    if (Balises_Connues)
        for (int b = 0; b < Balises; ++b)
            t += u",BA%1"_s.arg(b + 1);
    t += u",marque\r\n"_s;
    parcourir([&](const Etat& e) {
        t += QString::number(e.temps);
        // An unknown byte gives eight empty cells, which keeps the columns aligned; 5 gives
        // 1,0,1,0,0,0,0,0, bit 0 first.
        for (int b = 0; b < Bits_Rapport; ++b)
            t += e.octet < 0 ? u","_s : u","_s + QString::number((e.octet >> b) & 1);
        if (Balises_Connues)
            for (int b = 0; b < Balises; ++b)
                t += e.balises < 0 ? u","_s : u","_s + QString::number((e.balises >> b) & 1);
        QString m = e.marque;
        // Quoted, with inner quotes doubled, so a comma in the mark does not split the cell.
        if (!m.isEmpty()) m = u'"' + m.replace(u'"', u"\"\""_s) + u'"';
        t += u',' + m + u"\r\n"_s;
    });
    return t;
}

bool HistoriqueCapteurs::exporter(const QString& chemin, QString* erreur) const {
    QSaveFile f(chemin);
    const QByteArray octets = csv().toUtf8();
    // QSaveFile's own texts are English: the reason is told in French from its error code, and
    // for a file that would not open, from what the path is now.
    const auto echec = [&](QFileDevice::FileError e) {
        if (erreur)
            *erreur = u"Impossible d'écrire « %1 » : %2."_s.arg(NomsDeFichiers::affichable(chemin),
                                                                Raisons::fichier(e, chemin, true));
        return false;
    };
    if (!f.open(QIODevice::WriteOnly)) return echec(QFileDevice::OpenError);
    // A cut file never replaces a good one: every write is checked before the commit.
    if (f.write(octets) != octets.size() || !f.flush()) {
        echec(f.error());
        f.cancelWriting();
        return false;
    }
    if (!f.commit()) return echec(f.error());
    return true;
}
