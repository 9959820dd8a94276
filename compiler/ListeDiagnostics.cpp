/*
 * Groups diagnostics by kind and builds the lines to print. The first pass counts each kind,
 * because whether a kind is shortened depends on its total. The second gives the first diagnostics
 * in full, holds a place for the summary and gathers the others; the last fills those places.
 */
#include "compiler/ListeDiagnostics.h"

#include "texte/Texte.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace ListeDiagnostics {

// Each quoted text is replaced by the same mark, so "saut « A »" and "saut « B »" both give "saut
// « … »". An opening quote that is never closed leaves the rest of the message as it is.
QString genre(const QString& message) {
    QString g;
    g.reserve(message.size());
    qsizetype i = 0;
    while (i < message.size()) {
        const qsizetype ouvre = message.indexOf(u"« "_s, i);
        const qsizetype ferme = ouvre < 0 ? -1 : message.indexOf(u" »"_s, ouvre + 2);
        if (ferme < 0) {
            g += QStringView(message).mid(i);
            break;
        }
        g += QStringView(message).mid(i, ouvre - i);
        g += u"« … »"_s;
        i = ferme + 2;
    }
    return g;
}

namespace {

QString enLigne(const Entree& d) {
    // The message is joined after arg has run, so a "%1" inside it is not taken for a place to
    // fill.
    return u"ligne %1 : "_s.arg(d.ligne) + d.message;
}

// One kind's diagnostics past the first ones: how many lines, from which to which.
struct Reste {
    int premiere = 0;
    int derniere = 0;
    int lignes = 0; // distinct lines
    int fois = 0;   // diagnostics
};

} // namespace

QStringList lignes(const QList<Entree>& diagnostics) {
    QList<QString> genres;
    genres.reserve(diagnostics.size());
    QHash<QString, int> total;
    for (const Entree& d : diagnostics) {
        genres.append(genre(d.message));
        ++total[genres.last()];
    }
    QHash<QString, int> vus;
    QHash<QString, Reste> restes;
    QHash<QString, qsizetype> place; // where each kind's summary line goes in the output
    QStringList sortie;
    for (qsizetype k = 0; k < diagnostics.size(); ++k) {
        const Entree& d = diagnostics[k];
        const QString& g = genres[k];
        const int rang = ++vus[g];
        // With Premiers at 3, four of a kind are all printed, since a summary would take the
        // fourth one's place; five give three lines and a summary for two.
        if (total.value(g) <= Premiers + 1 || rang <= Premiers) {
            sortie << enLigne(d);
            if (rang == Premiers && total.value(g) > Premiers + 1) {
                place.insert(g, sortie.size());
                sortie << QString(); // filled once the kind's last line is known
            }
            continue;
        }
        Reste& r = restes[g];
        if (r.fois == 0) r.premiere = d.ligne;
        if (r.fois == 0 || d.ligne != r.derniere) ++r.lignes;
        r.derniere = d.ligne;
        ++r.fois;
    }
    // The hash's order does not matter: each summary has its own index, still valid because sortie
    // only grew at its end.
    for (auto it = place.cbegin(); it != place.cend(); ++it) {
        const Reste& r = restes.value(it.key());
        sortie[it.value()] =
            r.lignes == 1 ? u"ligne %1 : le même message %2 (%3)"_s.arg(r.premiere)
                                .arg(Texte::nombre(r.fois, u"autre fois"_s, u"autres fois"_s), it.key())
                          : u"lignes %1 à %2 : le même message sur %3 (%4)"_s.arg(r.premiere)
                                .arg(r.derniere)
                                .arg(Texte::nombre(r.lignes, u"autre ligne"_s, u"autres lignes"_s), it.key());
    }
    return sortie;
}

} // namespace ListeDiagnostics
