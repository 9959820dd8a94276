// How a list of diagnostics is printed or shown: a message that comes back line after line is
// given a few times in full, then once for all the others, so that a program of 100,000 labels
// gives a few lines of diagnostics instead of 100,000. The compiler keeps every diagnostic; only
// what is printed is grouped.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ListeDiagnostics {

struct Entree {
    int ligne = 0;   // line of the program text, from 1
    QString message; // without the line number
};

// Diagnostics of one kind given in full before the others of that kind are counted.
inline constexpr int Premiers = 3;

// The lines to print, in order, each "ligne N : message". Past the first Premiers of a kind (a
// message that differs from another only by the texts it quotes), the others are said in one line
// that follows them: "lignes A à B : le même message sur N autres lignes (…)". A kind that comes
// back only once more than that is given in full.
QStringList lignes(const QList<Entree>& diagnostics);

// The same for any list whose items have a line and a message.
template <class Liste> QStringList lignesDe(const Liste& diagnostics) {
    QList<Entree> l;
    l.reserve(diagnostics.size());
    for (const auto& d : diagnostics)
        l.append({d.ligne, d.message});
    return lignes(l);
}

// A message's kind: the message with the texts it quotes between « and » left out.
QString genre(const QString& message);

} // namespace ListeDiagnostics
