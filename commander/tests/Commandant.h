// The Instant Commander alone over a session with the simulated robot in the same process: no
// pseudo-terminal, nothing else of the program. The window is made as its first use makes it
// (hidden, its Load steps run), and made again by the next use once closed.
#pragma once

#include "commander/frm_ICMD.h"
#include "interface/FenetreUnique.h"
#include "session/tests/BancSession.h"

#include <QPointer>

struct Commandant {
    BancSession b;

    // The start address the main window's field holds when the program starts.
    static frm_ICMD::Liens liensParDefaut() {
        frm_ICMD::Liens l;
        l.adresseDepart = [] { return QStringLiteral("0100"); };
        return l;
    }
    explicit Commandant(frm_ICMD::Liens liens = liensParDefaut()) {
        FenetreUnique<frm_ICMD>::definirFabrique([this, liens] {
            auto* f = new frm_ICMD(b.session, liens);
            f->Form_Load();
            return f;
        });
        I = ICMD();
    }
    ~Commandant() {
        delete frm_ICMD::Instance(false);
        FenetreUnique<frm_ICMD>::reinitialiser();
    }
    frm_ICMD* ICMD() { return frm_ICMD::Instance(); }
    QList<QByteArray> lignesRecues() const { return b.lignes(); }
    QByteArray octetsRecus() { return b.ligne->bout().octets(); }

    QPointer<frm_ICMD> I; // the window as first made
};
