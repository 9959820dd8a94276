#include "automaton/Magasin.h"
#include "automaton/Magasin_p.h"

#include "texte/FichierTexte.h"
#include "texte/NomsDeFichiers.h"
#include "texte/Texte.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>

namespace Magasin {

QString nomAffiche(const QString& chemin) {
    return NomsDeFichiers::affichable(chemin);
}

// Nothing is replaced on a failure: the message says whether an old file stays as it was, or
// that there was none to keep.
bool echec(QString* erreur, const QString& chemin, const QString& raison, bool ancienGarde) {
    if (erreur)
        *erreur = QStringLiteral("Impossible d'enregistrer les programmes : %1 Fichier « %2 » : %3")
                      .arg(Texte::clore(raison), nomAffiche(chemin),
                           ancienGarde ? QStringLiteral("l'ancien est conservé tel quel.")
                                       : QStringLiteral("rien n'a été écrit."));
    return false;
}

QString raisonLectureSeule(const QString& droits) {
    return QStringLiteral("le fichier est en lecture seule%1 : rendez-le modifiable pour y enregistrer les "
                          "programmes, ou nommez-en un autre avec --magasin")
        .arg(droits.isEmpty() ? QString() : QStringLiteral(" (droits %1)").arg(droits));
}

namespace {

const QByteArray finDeLigne = QByteArrayLiteral("\r\n");

QString lignes(qsizetype n) {
    return n == 1 ? QStringLiteral("1 ligne") : QStringLiteral("%1 lignes").arg(n);
}

QString messageSansProgramme(const QString& chemin, qsizetype n) {
    return QStringLiteral("Aucun programme n'a été chargé de « %1 ». Il contient %2, mais aucune sous un "
                          "en-tête « #PROG 1 » à « #PROG 7 ».")
        .arg(nomAffiche(chemin), lignes(n));
}

} // namespace

QByteArray Empreinte(const QByteArray& octets) {
    return QCryptographicHash::hash(octets, QCryptographicHash::Sha256);
}

QByteArray EmpreinteAbsent() {
    return QByteArrayLiteral("absent");
}

QByteArray Empreinte(const std::array<QString, 7>& programmes) {
    return Empreinte(Composer(programmes));
}

namespace {

// A file not read is compared by what kept it from being read.
QByteArray empreinteDe(const FichierTexte::Lecture& lecture) {
    switch (lecture.etat) {
    case FichierTexte::Etat::Lu:
        return Empreinte(lecture.octets);
    case FichierTexte::Etat::Absent:
        return EmpreinteAbsent();
    case FichierTexte::Etat::PasUnFichier:
    case FichierTexte::Etat::TropGrand:
    case FichierTexte::Etat::Illisible:
        break;
    }
    return QByteArrayLiteral("illisible : ") + lecture.raison.toUtf8();
}

// A slot as "Sauve" writes it.
QByteArray ecrit(const QString& texte) {
    QByteArray o = Texte::versOctets(texte);
    if (!texte.isEmpty() && !texte.endsWith(u'\n')) o += finDeLigne;
    return o;
}

// "prog1, prog3", or "aucun".
QString noms(const std::array<bool, 7>& lesquels) {
    QStringList l;
    for (int i = 0; i < 7; ++i)
        if (lesquels[i]) l << QStringLiteral("prog%1").arg(i + 1);
    return l.isEmpty() ? QStringLiteral("aucun") : l.join(QStringLiteral(", "));
}

} // namespace

Releve Relire(const QString& chemin, const QByteArray& empreinteLue) {
    const FichierTexte::Lecture lecture = FichierTexte::Lire(chemin, Taille_Max);
    Releve r;
    r.lisible = lecture.lu();
    // Analyser takes the digest of what it reads; a file not read has the mark of what kept it.
    if (r.lisible)
        r.contenu = Analyser(lecture.octets);
    else
        r.contenu.empreinte = empreinteDe(lecture);
    r.change = r.contenu.empreinte != empreinteLue;
    return r;
}

EcartsMagasin Comparer(const std::array<QString, 7>& lu, const std::array<QString, 7>& ici,
                       const std::array<QString, 7>& fichier) {
    EcartsMagasin e;
    for (size_t i = 0; i < 7; ++i) {
        const QByteArray avant = ecrit(lu[i]);
        e.ici[i] = ecrit(ici[i]) != avant;
        e.fichier[i] = ecrit(fichier[i]) != avant;
    }
    return e;
}

std::array<QString, 7> Fusionner(const std::array<QString, 7>& lu, const std::array<QString, 7>& ici,
                                 const std::array<QString, 7>& fichier) {
    const EcartsMagasin e = Comparer(lu, ici, fichier);
    std::array<QString, 7> r;
    for (size_t i = 0; i < 7; ++i)
        r[i] = e.ici[i] ? ici[i] : fichier[i];
    return r;
}

QString QuestionChangement(const QString& chemin, const EcartsMagasin& ecarts) {
    std::array<bool, 7> lesDeux{};
    for (size_t i = 0; i < 7; ++i)
        lesDeux[i] = ecarts.ici[i] && ecarts.fichier[i];
    QString q = QStringLiteral("Le fichier des programmes « %1 » a changé depuis qu'il a été lu : une autre "
                               "fenêtre d'Ormel, ou un autre programme, l'a enregistré entre-temps.\n\n"
                               "Modifiés ici : %2.\nModifiés dans le fichier : %3.")
                    .arg(nomAffiche(chemin), noms(ecarts.ici), noms(ecarts.fichier));
    if (std::find(lesDeux.begin(), lesDeux.end(), true) != lesDeux.end())
        q += QStringLiteral("\nModifiés des deux côtés : %1 ; « Enregistrer mes modifications » y "
                            "écrirait la version d'ici.")
                 .arg(noms(lesDeux));
    return q + QStringLiteral(
                   "\n\n« Enregistrer mes modifications » écrit les programmes modifiés ici et garde les "
                   "autres tels que le fichier les contient maintenant.\n« Recharger le fichier » reprend "
                   "les sept programmes du fichier : les modifications faites ici sont perdues.\n"
                   "« Remplacer le fichier » écrit les sept programmes tels qu'ils sont ici : les "
                   "modifications du fichier sont perdues.");
}

ContenuMagasin Analyser(const QByteArray& octets) {
    ContenuMagasin contenu;
    contenu.empreinte = Empreinte(octets);
    qint64 courant = 0;
    qsizetype debut = 0, horsEmplacements = 0;
    const qsizetype taille = octets.size();
    // A line ends at LF, with the CR before it if there is one: files written on Windows end
    // their lines with CR LF, files written on Linux with LF alone. A lone CR stays inside its
    // line. The last line may end at the end of the file, and a line end at the very end opens no
    // further line.
    while (debut < taille) {
        qsizetype fin = octets.indexOf('\n', debut);
        const qsizetype suivant = fin < 0 ? taille : fin + 1;
        if (fin < 0)
            fin = taille;
        else if (fin > debut && octets.at(fin - 1) == '\r')
            --fin;
        const QString ligne = Texte::depuisOctets(octets.mid(debut, fin - debut));
        debut = suivant;
        ++contenu.lignes;
        if (ligne.contains(QLatin1String("#PROG"))) {
            // The slot number is in the header's last two characters: "#PROG 3 " and "#PROG 3".
            courant = Texte::valEntier(ligne.right(2));
        } else if (courant >= 1 && courant <= 7) {
            contenu.Prog_Text[courant - 1] += ligne + QLatin1String("\r\n");
            contenu.recu[courant - 1] = true;
        } else {
            // Lines before the first header and under a header other than 1..7 belong to no slot.
            ++horsEmplacements;
        }
    }
    contenu.sansProgramme = horsEmplacements > 0 &&
                            std::none_of(contenu.recu.begin(), contenu.recu.end(), [](bool r) { return r; });
    return contenu;
}

QByteArray Composer(const std::array<QString, 7>& programmes) {
    QByteArray octets;
    for (int n = 1; n <= 7; ++n) {
        octets += "#PROG " + QByteArray::number(n) + " \r\n";
        const QString& texte = programmes[n - 1];
        // A character outside the code page is written as '?' (the editor only types the code
        // page; pasted text may hold others).
        octets += Texte::versOctets(texte);
        // A script stored from the editor may lack its last line end: the next header needs a
        // line of its own. A lone LF already ends one.
        if (!texte.isEmpty() && !texte.endsWith(u'\n')) octets += finDeLigne;
    }
    return octets;
}

ContenuMagasin Lire(const QString& chemin, QString* erreur) {
    if (erreur) erreur->clear();
    const FichierTexte::Lecture lecture = FichierTexte::Lire(chemin, Taille_Max);
    // A file read has its digest taken by Analyser; one not read, the mark of what kept it.
    ContenuMagasin vide;
    if (!lecture.lu()) vide.empreinte = empreinteDe(lecture);
    if (lecture.etat == FichierTexte::Etat::Absent) {
        if (erreur)
            *erreur = QStringLiteral("Le fichier des programmes « %1 » n'existe pas : les sept programmes "
                                     "sont vides.")
                          .arg(nomAffiche(chemin));
        return vide;
    }
    if (!lecture.lu()) {
        if (erreur)
            *erreur = QStringLiteral("Impossible de lire le fichier des programmes : %1 Fichier « %2 » : les "
                                     "sept programmes sont vides.")
                          .arg(Texte::clore(lecture.raison), nomAffiche(chemin));
        return vide;
    }
    ContenuMagasin contenu = Analyser(lecture.octets);
    if (contenu.sansProgramme && erreur)
        *erreur = messageSansProgramme(chemin, contenu.lignes) +
                  QStringLiteral(" « Sauve » demandera confirmation avant de le remplacer.");
    return contenu;
}

QString AvantDeRemplacer(const QString& chemin) {
    const FichierTexte::Lecture lecture = FichierTexte::Lire(chemin, Taille_Max);
    switch (lecture.etat) {
    case FichierTexte::Etat::Absent:
    case FichierTexte::Etat::PasUnFichier:
        return {};
    case FichierTexte::Etat::Lu: {
        const ContenuMagasin contenu = Analyser(lecture.octets);
        if (!contenu.sansProgramme) return {};
        return messageSansProgramme(chemin, contenu.lignes) +
               QStringLiteral("\n\n« Sauve » le remplacerait par les sept programmes, et ses lignes seraient "
                              "perdues. Le remplacer quand même ?");
    }
    case FichierTexte::Etat::TropGrand:
    case FichierTexte::Etat::Illisible:
        break;
    }
    return QStringLiteral("Le fichier des programmes « %1 » n'a pas pu être lu : %2\n\n« Sauve » le "
                          "remplacerait par les sept programmes, et ce qu'il contient serait perdu. Le "
                          "remplacer quand même ?")
        .arg(nomAffiche(chemin), Texte::clore(lecture.raison));
}

} // namespace Magasin
