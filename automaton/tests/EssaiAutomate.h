// What the automaton's window tests share: running a script through the "RUN" button, acting
// at a chosen moment of a run, and reading what the robot received.
#pragma once

#include "app/tests/Banc.h"
#include "interface/Interface.h"
#include "terminal/CadreAutomate.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace EssaiAutomate {

inline QString crlf(QStringList lignes) {
    return lignes.join(QStringLiteral("\r\n"));
}

// The editor gets the script, "Step ms" the step, and "RUN" is clicked; the whole run takes place
// inside the click, so the script has ended (or been stopped) when this returns.
inline void lancer(frm_Analyse_Bas_Niveau* f, const QString& script,
                   const QString& pas = QStringLiteral("5")) {
    f->Text3->definirTexte(script);
    f->Text4->setText(pas);
    f->Command8->click();
}

// What the robot received, as text.
inline QStringList recues(const Banc& b) {
    QStringList l;
    for (const QByteArray& o : b.robot.lignesRecues())
        l << QString::fromLatin1(o);
    return l;
}

// Everything the robot received up to now: a marker line is sent after the run and waited for,
// so a line the run sent cannot arrive after the check. Null list when the marker never came.
inline std::optional<QStringList> toutesRecues(Banc& b) {
    frm_Analyse_Bas_Niveau* f = b.F();
    f->Text1->definirTexte(QStringLiteral("FIN-ESSAI\r\n"));
    f->Command2_Click();
    if (!QTest::qWaitFor([&] { return recues(b).contains(QStringLiteral("FIN-ESSAI")); }, 5000))
        return std::nullopt;
    QStringList l = recues(b);
    l.removeAll(QStringLiteral("FIN-ESSAI"));
    return l;
}

// The run is idle: flag down, caption "RUN", light red.
inline bool auRepos(frm_Analyse_Bas_Niveau* f) {
    return f->automate->Execution->Run_Flag == 0 && f->Command8->text() == QLatin1String("RUN") &&
           Interface::fond(f->Label12) == Interface::Rouge;
}

} // namespace EssaiAutomate
