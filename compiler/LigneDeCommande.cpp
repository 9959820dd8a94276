#include "compiler/LigneDeCommande.h"

#include "compiler/Compilateur.h"
#include "texte/FichierTexte.h"
#include "texte/NomsDeFichiers.h"
#include "texte/Texte.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {


QString usage() {
    return u"usage : ormel --compile FICHIER [--start HHHH] [--labels]\n"
           u"  Compile le programme du robot FICHIER (Windows-1252 ; une fin de ligne LF seule\n"
           u"  vaut CR LF) et écrit le texte de la fenêtre de code, octet pour octet avec ses\n"
           u"  fins de ligne CR LF, sur la sortie standard, qui ne reçoit rien d'autre.\n"
           u"  --start HHHH  adresse de départ, 1 à 4 chiffres hexadécimaux (0100 par défaut)\n"
           u"  --labels      liste chaque étiquette et son adresse sur la sortie d'erreur\n"
           u"  Les diagnostics vont sur la sortie d'erreur, un par ligne : « ligne N : message ».\n"
           u"  Sortie : 0, 1 si une capacité est dépassée (le code est quand même écrit),\n"
           u"  2 si les arguments sont invalides, 3 si le fichier ne peut pas être lu (ce doit\n"
           u"  être un fichier ordinaire d'au plus 1 Mio)."_s;
}

int refuser(FILE* erreurs, const QString& message) {
    Texte::ecrireLigne(erreurs, u"ormel : "_s + message);
    Texte::ecrireLigne(erreurs, usage());
    return SortieCompilation::ArgumentsInvalides;
}

// The editor holds CR LF line ends; a file written on Linux has LF alone.
QString finsDeLigneCrLf(const QString& texte) {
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
        return false;
    }
    *texte = finsDeLigneCrLf(Texte::depuisOctets(lecture.octets));
    return true;
}

int compilerEnLigneDeCommande(const QStringList& arguments, FILE* sortie, FILE* erreurs) {
    QString fichier;
    QString depart = u"0100"_s;
    bool listerEtiquettes = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == u"--compile" || a == u"--start") {
            if (i + 1 >= arguments.size()) return refuser(erreurs, a + u" attend une valeur"_s);
            const QString& valeur = arguments[++i];
            if (a == u"--start") {
                static const QRegularExpression hex(u"^[0-9A-Fa-f]{1,4}$"_s);
                if (!hex.match(valeur).hasMatch())
                    return refuser(erreurs, u"adresse de départ invalide : « "_s + valeur +
                                                u" » (1 à 4 chiffres hexadécimaux)"_s);
                depart = valeur.toUpper();
            } else if (!fichier.isEmpty())
                return refuser(erreurs, u"un seul fichier à la fois"_s);
            else
                fichier = valeur;
        } else if (a == u"--labels")
            listerEtiquettes = true;
        else if (a == u"--help" || a == u"-h") {
            Texte::ecrireLigne(erreurs, usage());
            return SortieCompilation::Reussie;
        } else
            return refuser(erreurs, u"argument inconnu : « "_s + a + u" »"_s);
    }
    if (fichier.isEmpty()) return refuser(erreurs, u"aucun fichier à compiler"_s);

    QString source, raison;
    if (!lireProgramme(fichier, &source, &raison)) {
        Texte::ecrireLigne(erreurs, u"ormel : "_s + raison);
        return SortieCompilation::FichierIllisible;
    }

    const ProgrammeCompile programme = Compilateur().Compiler(source, depart);

    const QByteArray sortieOctets = Texte::versOctets(programme.texte());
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

    if (!ecrit) {
        Texte::ecrireLigne(erreurs, u"ormel : impossible d'écrire le code sur la sortie standard"_s);
        return SortieCompilation::FichierIllisible;
    }
    return programme.capaciteDepassee() ? SortieCompilation::CapaciteDepassee : SortieCompilation::Reussie;
}

void ecrireDiagnostics(FILE* erreurs, const ProgrammeCompile& programme) {
    for (const ProgrammeCompile::Diagnostic& d : programme.diagnostics)
        Texte::ecrireLigne(erreurs, QStringLiteral("ligne %1 : ").arg(d.ligne) + d.message);
}
