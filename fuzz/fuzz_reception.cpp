// The receive path and the sensor-report step on any bytes, NUL and 0x80..0xFF included. The
// first two bytes choose how the rest is cut into reads of the port; the stream is fed several
// times over so that the zones reach their limits. Each read goes through what the receive tick
// does: the zones, the ASCII-code zone, then the sensor step and its rewrite.
#include "Harnais.h"

#include "link/RapportCapteur.h"
#include "link/Reception.h"
#include "texte/Texte.h"

#include <QByteArray>
#include <QString>

namespace {

// The ASCII-code zone read back: one code per character, each as " code ".
void verifierCodes(const QString& zone) {
    const QString codes = Reception::CodesAscii(zone);
    qsizetype largeur = 0;
    for (QChar c : zone)
        largeur += Reception::LargeurCode(c);
    EXIGER(codes.size() == largeur, "zone des codes de la mauvaise longueur");
    qsizetype i = 0;
    for (QChar c : zone) {
        EXIGER(i < codes.size() && codes[i] == u' ', "code sans blanc devant");
        ++i;
        int valeur = 0, chiffres = 0;
        while (i < codes.size() && codes[i] >= u'0' && codes[i] <= u'9') {
            valeur = valeur * 10 + (codes[i].unicode() - '0');
            ++i;
            ++chiffres;
        }
        EXIGER(chiffres >= 1 && chiffres <= 3, "code sans chiffres ou trop long");
        EXIGER(i < codes.size() && codes[i] == u' ', "code sans blanc derrière");
        ++i;
        EXIGER(valeur == Texte::codeOctet(c), "code faux");
    }
    EXIGER(i == codes.size(), "zone des codes trop longue");
}

// One sensor step on the zone, as after every tick; true when it rewrote a report.
bool etapeCapteur(QString& zone) {
    const RapportCapteur::Analyse a = RapportCapteur::Chercher(zone);
    if (a.p < 0) {
        EXIGER(!zone.contains(u"CAPTEUR"), "rapport présent mais pas trouvé");
        return false;
    }
    EXIGER(a.p >= 1 && zone.mid(a.p - 1, 7) == u"CAPTEUR", "rapport trouvé au mauvais endroit");
    EXIGER(!zone.left(a.p + 5).contains(u"CAPTEUR"), "ce n'est pas le premier rapport");
    if (!a.complet) {
        EXIGER(zone.size() <= a.p + 12, "rapport complet vu incomplet");
        return false;
    }
    EXIGER(zone.size() > a.p + 12, "rapport incomplet vu complet");
    EXIGER(a.octet >= 0 && a.octet <= 255, "octet des capteurs hors limites");
    EXIGER(quint64(a.octet) == Texte::valHexBrut(zone.mid(a.p + 10, 2)), "octet des capteurs mal lu");
    const QString apres = RapportCapteur::Reecrire(zone, a.p);
    EXIGER(apres.size() == zone.size() - 1, "la réécriture ne raccourcit pas d'un caractère");
    EXIGER(apres.left(a.p - 1) == zone.left(a.p - 1), "la réécriture touche ce qui précède");
    EXIGER(apres.mid(a.p - 1, 7) == u"Capteur", "le mot n'est pas réécrit");
    EXIGER(apres.mid(a.p + 6) == zone.mid(a.p + 7), "la réécriture touche ce qui suit");
    const RapportCapteur::Analyse ensuite = RapportCapteur::Chercher(apres);
    EXIGER(ensuite.p != a.p, "le même rapport est retrouvé");
    zone = apres;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    if (taille < 3) return 0;
    // A small generator seeded by the first byte; the second bounds the reads (1..256 bytes).
    quint32 graine = donnees[0] * 2654435761u + 1u;
    const int longueurMax = donnees[1] + 1;
    const QByteArray flux(reinterpret_cast<const char*>(donnees) + 2, qsizetype(taille - 2));

    QString zone, cachee, sauvegarde;
    // Long enough for the receive zone to pass its 5000 characters and the hidden zone its 500
    // many times; short inputs are fed at most 64 times so that each run stays quick.
    const qsizetype total = qMin<qsizetype>(6000, flux.size() * 64);
    qsizetype lus = 0, position = 0;
    for (int lecture = 0; lus < total; ++lecture) {
        graine = graine * 1664525u + 1013904223u;
        qsizetype n = qsizetype((graine >> 16) % quint32(longueurMax)) + 1;
        n = qMin(n, flux.size() - position);
        const QString entree = Texte::depuisOctets(flux.mid(position, n));
        position = (position + n) % flux.size();
        lus += n;

        // Every read costs the whole zone once, as in the program; the full comparisons cost it
        // again, so they are made on one read in sixteen (each holding a copy makes the append
        // copy the zone).
        const bool complet = lecture % 16 == 0;
        const qsizetype zoneAvant = zone.size() > Reception::Limite_Zone ? 0 : zone.size();
        const qsizetype cacheeAvant = cachee.size() > Reception::Limite_Cachee ? 0 : cachee.size();
        const QString texteAvant = complet ? zone.left(zoneAvant) : QString();
        const QString cacheeTexteAvant = complet ? cachee.left(cacheeAvant) : QString();
        const qsizetype sauvegardeAvant = sauvegarde.size();
        const bool reset = Reception::Ajouter(zone, cachee, sauvegarde, entree);
        EXIGER(reset == entree.contains(u"RESET"), "RESET mal reconnu");
        EXIGER(zone.size() <= Reception::Limite_Zone + entree.size(), "zone de réception sans limite");
        EXIGER(cachee.size() <= Reception::Limite_Cachee + entree.size(), "zone cachée sans limite");
        if (reset) {
            EXIGER(sauvegarde.size() == zoneAvant, "la sauvegarde n'a pas l'ancienne zone");
            if (complet) EXIGER(sauvegarde == texteAvant, "la sauvegarde n'a pas l'ancienne zone");
            EXIGER(zone == entree && cachee == entree, "RESET ne vide pas les zones");
        } else {
            EXIGER(sauvegarde.size() == sauvegardeAvant, "sauvegarde changée sans RESET");
            EXIGER(zone.size() == zoneAvant + entree.size() && zone.endsWith(entree),
                   "zone de réception mal complétée");
            EXIGER(cachee.size() == cacheeAvant + entree.size() && cachee.endsWith(entree),
                   "zone cachée mal complétée");
            if (complet)
                EXIGER(zone == texteAvant + entree && cachee == cacheeTexteAvant + entree,
                       "zones mal complétées");
        }
        if (lecture % 256 == 0) verifierCodes(zone);
        etapeCapteur(zone);
    }
    // Ticks without input go on handling the reports still waiting, one per tick.
    for (int tic = 0; tic < 64 && etapeCapteur(zone); ++tic) {
    }
    verifierCodes(zone);
    return 0;
}
