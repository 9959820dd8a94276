/*
 * Runs one compile from the command line: the program file is read, compiled, and its code written
 * to one stream while messages go to the other. lireProgramme gives the text the editor's line
 * ends before the compiler sees it. The code is written and flushed before labels and diagnostics
 * are listed, and the exit status is chosen last, when the results of both the compile and the
 * write are known.
 */
#include "compiler/LigneDeCommande.h"

#include "arguments/Arguments.h"
#include "compiler/Compilateur.h"
#include "compiler/ListeDiagnostics.h"
#include "texte/FichierTexte.h"
#include "texte/NomsDeFichiers.h"
#include "texte/Texte.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The editor holds CR LF line ends; a file written on Linux has LF alone.
QString finsDeLigneCrLf(const QString& texte) {
    // An LF gets a CR only when the character before it is not one: "a\nb\r\n" becomes
    // "a\r\nb\r\n". precedent starts as the null character, so an LF at the very start gets its CR
    // too.
    QString resultat;
    resultat.reserve(texte.size() + texte.size() / 16);
    QChar precedent;
    for (QChar c : texte) {
        if (c == u'\n' && precedent != u'\r') resultat.append(u'\r');
        resultat.append(c);
        precedent = c;
    }
    return resultat;
}

} // namespace

bool lireProgramme(const QString& fichier, QString* texte, QString* erreur) {
    const FichierTexte::Lecture lecture = FichierTexte::Lire(fichier, Taille_Max_Programme);
    if (!lecture.lu()) {
        if (erreur)
            *erreur = u"impossible de lire le fichier « "_s + NomsDeFichiers::affichable(fichier) +
                      u" » : "_s + lecture.raison;
        // *texte is left untouched on this path; the caller must not use it as a program.
        return false;
    }
    *texte = finsDeLigneCrLf(Texte::depuisOctets(lecture.octets));
    return true;
}

int compilerEnLigneDeCommande(const Arguments::Appel& appel, FILE* sortie, FILE* erreurs) {
    const QString fichier = appel.valeur(u"compile");
    const QString depart = appel.valeur(u"start");
    const bool listerEtiquettes = appel.donnee(u"labels");

    QString source, raison;
    if (!lireProgramme(fichier, &source, &raison)) {
        Texte::ecrireLigne(erreurs, u"ormel : "_s + raison);
        return SortieCompilation::FichierIllisible;
    }

    const ProgrammeCompile programme = Compilateur().Compiler(source, depart);

    const QByteArray sortieOctets = Texte::versOctets(programme.texte());
    // The order of the tests counts: a short write ends the chain, and the flush pushes out what
    // is still buffered, so that a failure shows here and not after the status is chosen. An empty
    // code text writes 0 of 0 bytes and passes.
    const bool ecrit = std::fwrite(sortieOctets.constData(), 1, size_t(sortieOctets.size()), sortie) ==
                           size_t(sortieOctets.size()) &&
                       std::fflush(sortie) == 0 && !std::ferror(sortie);

    if (listerEtiquettes)
        for (const ProgrammeCompile::Etiquette& e : programme.etiquettes)
            Texte::ecrireLigne(
                erreurs, u"étiquette « "_s + Texte::visible(e.nom) + u" » : "_s +
                             Texte::adresseHex(quint64(ProgrammeCompile::adresse(e, Texte::valHex(depart)))));
    ecrireDiagnostics(erreurs, programme);
    std::fflush(erreurs);

    // A failed write is told after the diagnostics, so these are still printed, and its status
    // wins over a passed capacity.
    if (!ecrit) {
        Texte::ecrireLigne(erreurs, u"ormel : impossible d'écrire le code sur la sortie standard"_s);
        return SortieCompilation::FichierIllisible;
    }
    return programme.capaciteDepassee() ? SortieCompilation::CapaciteDepassee : SortieCompilation::Reussie;
}

void ecrireDiagnostics(FILE* erreurs, const ProgrammeCompile& programme) {
    // A message repeated line after line is given a few times, then counted.
    for (const QString& ligne : ListeDiagnostics::lignesDe(programme.diagnostics))
        Texte::ecrireLigne(erreurs, ligne);
}
