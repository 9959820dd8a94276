/*
 * Runs one single-step exchange with the robot and turns the text received into a PasRobot. Pas
 * sends the line and waits for the closing "OK" or a time-out, Lire extracts the trace from
 * whatever came in, and Explication words the two outcomes that lack one.
 */
#include "session/PasAPas.h"

#include "session/Session.h"
#include "texte/Texte.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace PasAPas {

namespace {
// "D" and its CR out, "PC aaaa CODE hh hh", an "ARRET" line and "OK" back.
constexpr int Caracteres_Echange = 2 + 20 + 40 + 4;
} // namespace

PasRobot Lire(const QString& recu, bool ok) {
    static const QRegularExpression trace(u"PC ([0-9A-Fa-f]{4}) CODE ([0-9A-Fa-f]{2}) ([0-9A-Fa-f]{2})"_s);
    static const QRegularExpression arret(u"ARRET [0-9A-Fa-f]{4} : [^\\r\\n]*"_s);
    PasRobot p;
    const QRegularExpressionMatch m = trace.match(recu);
    if (!m.hasMatch()) {
        // ok matters only here: a trace that arrived counts as a step done even when the wait
        // timed out before "OK".
        p.issue = ok ? PasRobot::Issue::SansTrace : PasRobot::Issue::SansReponse;
        return p;
    }
    p.issue = PasRobot::Issue::Fait;
    // "PC 0102 CODE A6 10" gives address 258, opcode 0xA6 and operand 0x10.
    p.adresse = int(Texte::valHex(m.captured(1)));
    p.opcode = quint8(Texte::valHex(m.captured(2)));
    p.operande = quint8(Texte::valHex(m.captured(3)));
    // Searched from the end of the trace, so a stop line received before it is not tied to this
    // step.
    const QRegularExpressionMatch a = arret.match(recu, m.capturedEnd());
    if (a.hasMatch()) p.arret = a.captured(0);
    return p;
}

PasRobot Pas(Session& s, const Exclusivite& e) {
    PasRobot p;
    if (e.doitArreter()) return p;
    s.Text1.definir(Ligne + u'\r');
    s.Text5.vider();
    if (!s.Command2_Click(&e)) return p;
    // The trace line comes before the "OK" that ends the answer.
    const bool ok = s.attendreReception([&](const QString& t) { return t.contains(u"OK"_s) || e.doitArreter(); },
                                        s.delaiReponse(Caracteres_Echange));
    // A requested stop also ends the wait as if "OK" had come, so it is tested again before the
    // answer is read.
    if (e.doitArreter()) return p;
    return Lire(s.Text5.texte(), ok);
}

QString Explication(const PasRobot& p) {
    switch (p.issue) {
    case PasRobot::Issue::SansTrace:
        return u"Le robot a répondu « OK » à « D » sans sa ligne « PC aaaa CODE hh hh » : son micrologiciel "
               u"ne fait pas le pas à pas. Rien d'autre n'a changé."_s;
    case PasRobot::Issue::SansReponse:
        return u"Le robot n'a pas répondu à « D » (une instruction en pas à pas) : son micrologiciel ne "
               u"fait sans doute pas le pas à pas. Rien d'autre n'a changé."_s;
    case PasRobot::Issue::Refuse:
    case PasRobot::Issue::Fait:
        break;
    }
    return {};
}

} // namespace PasAPas
