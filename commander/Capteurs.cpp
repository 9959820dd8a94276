#include "commander/Capteurs.h"

#include "commander/frm_ICMD.h"
#include "interface/Interface.h"
#include "interface/Sons.h"
#include "link/RapportCapteur.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QPointer>

namespace {

constexpr int Pause_Choc_ms = 300;

// True while a report waits in its bit-8 pause. The pause processes events, so receive ticks
// run inside it and would find the same report, still in capitals: they leave it alone, or
// the report would be shown again and again and each tick would open a pause of its own.
bool En_Pause = false;

class Pause {
public:
    Pause() { En_Pause = true; }
    ~Pause() { En_Pause = false; }
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
};

void colorer(QLabel* l, bool allume) {
    Interface::definirFond(l, allume ? Interface::Vert : Interface::Rouge);
}

} // namespace

namespace Capteurs {

bool EnPause() {
    return En_Pause;
}

void Etape() {
    if (En_Pause) return;
    QPointer<frm_Analyse_Bas_Niveau> F = frm_Analyse_Bas_Niveau::Instance();
    if (!F) return;
    // A zone searched in vain and not changed since holds no report: the tick has nothing to do.
    static const void* zoneVue = nullptr;
    static quint64 revisionVue = 0;
    if (zoneVue == F->Text5 && revisionVue == F->Text5->revision()) return;
    const QString zone = F->Text5->texte();
    const RapportCapteur::Analyse a = RapportCapteur::Chercher(zone);
    if (a.p < 0) {
        zoneVue = F->Text5;
        revisionVue = F->Text5->revision();
        return;
    }
    zoneVue = nullptr;
    Sons::Jouer(QStringLiteral("/Bonk.wav"));
    // The byte and one more character have not all arrived: the next tick looks again.
    if (!a.complet) return;
    const int b = a.octet;
    QPointer<frm_ICMD> I = frm_ICMD::Instance();
    colorer(I->Label5, b & RapportCapteur::Bit_Radar_Gauche);
    colorer(I->Label9, b & RapportCapteur::Bit_Radar_Droit);
    colorer(I->Label4, b & RapportCapteur::Bit_Bordure_Gauche);
    colorer(I->Label3, b & RapportCapteur::Bit_Bordure_Droit);
    const bool choc = b & RapportCapteur::Bit_Choc;
    if (!choc) {
        Pause p;
        // The pause runs inside the receive tick's own handler, and a timer never fires inside
        // its own handler: restarted, the tick gets a fresh identity and goes on filling the
        // receive zone during the pause, as every other wait of the program lets it.
        if (F->Timer1->isActive()) F->Timer1->start();
        I->Delay(Pause_Choc_ms);
        Sons::Jouer(QStringLiteral("/woodblk.wav"));
    }
    // The window or the main window may have gone during the pause.
    if (I) colorer(I->Label6, choc);
    if (!F) return;
    // The zone may have changed during the pause: text appended after the report keeps it at
    // p, but a zone emptied meanwhile (a sender, a RESET, the size limit) no longer holds it,
    // and writing the word into it would put back text that was never received.
    const QString actuel = F->Text5->texte();
    if (actuel.mid(a.p - 1, 7) == QLatin1String("CAPTEUR"))
        F->Text5->definirTexte(RapportCapteur::Reecrire(actuel, a.p));
}

} // namespace Capteurs
