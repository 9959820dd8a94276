// The command-line parser of both programs on any line: the input's lines are the arguments, as
// bytes (a file name need not be UTF-8). Whatever the line, the parser answers one way: a
// refusal says why, and a line it accepts gives a mode of that program, only that mode's
// options, a --start of four capital digits and every option the mode requires.
#include "Harnais.h"

#include "arguments/Arguments.h"
#include "texte/NomsDeFichiers.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

using namespace Arguments;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArray entree(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    for (const Executable e : {Executable::Ormel, Executable::OrmelSim}) {
        QStringList arguments{nom(e)};
        for (const QByteArray& ligne : entree.split('\n'))
            arguments << NomsDeFichiers::decoder(ligne);
        const Appel appel = Appel::lire(e, arguments);
        const Appel encore = Appel::lire(e, arguments);
        EXIGER(appel.issue() == encore.issue() && appel.erreur() == encore.erreur(),
               "deux lectures diffèrent");
        if (appel.issue() == Appel::Issue::Refus) {
            EXIGER(!appel.erreur().isEmpty(), "un refus sans raison");
            continue;
        }
        EXIGER(appel.erreur().isEmpty(), "une ligne acceptée avec une raison de refus");
        if (appel.issue() != Appel::Issue::Mode) continue;
        EXIGER(bit(appel.mode()) & masque(e), "un mode d'un autre programme");
        for (const OptionDecrite* o : optionsDe(e)) {
            const bool sienne = o->modes & bit(appel.mode());
            EXIGER(sienne || !appel.donnee(o->nom), "une option d'un autre mode acceptée");
            EXIGER(!sienne || !o->obligatoire || appel.donnee(o->nom), "une option obligatoire manque");
            if (sienne && !o->valeur.isEmpty() && appel.donnee(o->nom))
                EXIGER(!appel.valeur(o->nom).isEmpty(), "une valeur vide acceptée");
        }
        if (option(e, u"start") && (option(e, u"start")->modes & bit(appel.mode()))) {
            static const QRegularExpression adresse(QStringLiteral("^[0-9A-F]{4}$"));
            EXIGER(adresse.match(appel.valeur(u"start")).hasMatch(),
                   "--start n'a pas quatre chiffres capitaux");
        }
    }
    return 0;
}
