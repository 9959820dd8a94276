#include "session/Capteurs.h"

#include "link/RapportCapteur.h"
#include "session/Session.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

EtapeCapteurs::EtapeCapteurs(Session& session) : S(session) {
    Pause.setSingleShot(true);
    Pause.setInterval(Pause_Choc_ms);
    Pause.setTimerType(Qt::PreciseTimer);
    connect(&Pause, &QTimer::timeout, this, &EtapeCapteurs::finPause);
    // A replaced text is what it was before debut: a word wholly there was looked for already.
    connect(&S.Text5, &Zone::remplace, this,
            [this](qsizetype debut, bool) { Sans_Rapport = std::min(Sans_Rapport, debut); });
}

void EtapeCapteurs::Etape() {
    // Ticks that fall inside the pause find the same report, still in capitals: they leave it
    // alone, or it would be shown again and again.
    if (Pause.isActive()) return;
    if (Vue && Revision_Vue == S.Text5.revision()) return;
    const QString& zone = S.Text5.texte();
    const qsizetype mot = 7; // "CAPTEUR"
    const RapportCapteur::Analyse a =
        RapportCapteur::Chercher(zone, std::clamp(Sans_Rapport - (mot - 1), qsizetype(0), zone.size()));
    if (a.p < 0) {
        Vue = true;
        Revision_Vue = S.Text5.revision();
        Sans_Rapport = zone.size();
        Incomplet = false;
        return;
    }
    Vue = false;
    // Nothing before the report holds one: once it is rewritten, the search takes up there.
    Sans_Rapport = std::max(Sans_Rapport, a.p - 1 + (mot - 1));
    emit S.son(u"/Bonk.wav"_s);
    // The byte and one more character have not all arrived: the next tick looks again.
    Incomplet = !a.complet;
    if (Incomplet) return;
    emit S.rapportCapteur(a.octet);
    Position = a.p;
    if (!(a.octet & RapportCapteur::Bit_Choc)) {
        Pause.start();
        return;
    }
    emit S.choc(true);
    reecrire();
}

void EtapeCapteurs::finPause() {
    if (S.Fin_Programme) return;
    emit S.son(u"/woodblk.wav"_s);
    emit S.choc(false);
    reecrire();
}

void EtapeCapteurs::reecrire() {
    // The zone may have changed during the pause: text appended after the report keeps it at
    // its place, but a zone emptied meanwhile (a sender, a RESET, the size limit) no longer holds
    // it, and writing the word into it would put back text that was never received.
    const QString& zone = S.Text5.texte();
    if (Position > 0 && QStringView(zone).mid(Position - 1, 7) == u"CAPTEUR"_s)
        S.reecrireReception(Position - 1, RapportCapteur::Longueur_Reecrite, RapportCapteur::Mot_Reecrit);
    Position = -1;
    // A second report may stand behind the first: the next tick looks for it.
    S.reveillerReception();
}
