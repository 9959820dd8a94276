#include "arene/Listing.h"

#include "compiler/Instructions.h"
#include "sim/Executeur.h"
#include "texte/Texte.h"

using namespace Qt::Literals::StringLiterals;

namespace Listing {

namespace {

bool estSaut(quint8 opcode) {
    const Executeur::Genre g = Executeur::genre(opcode);
    return g == Executeur::Genre::Saut || g == Executeur::Genre::Appel;
}

class Decodeur {
public:
    Decodeur(const QByteArray& octets, int debut, const QList<Etiquette>& etiquettes)
        : Octets(octets), Debut(debut) {
        for (const Etiquette& e : etiquettes) {
            ParAdresse[e.adresse].append(e.nom);
            if (!Noms.contains(e.adresse)) Noms.insert(e.adresse, e.nom);
        }
    }

    QList<Ligne> lignes() {
        const qsizetype n = Octets.size();
        qsizetype i = 0;
        while (i + 1 < n) {
            const quint8 op = octet(i), x = octet(i + 1);
            // IF c followed by a jump, or a jump alone: one statement on the first line.
            if (Executeur::genre(op) == Executeur::Genre::Si && i + 5 < n &&
                octet(i + 2) == Instructions::OpcodeAdresseHaute && estSaut(octet(i + 4))) {
                instruction(i, Executeur::texte(op, x, 0) + u' ' +
                                   saut(octet(i + 3), octet(i + 4), octet(i + 5)));
                instruction(i + 2, Suite);
                instruction(i + 4, Suite);
                Precedent = -1;
                i += 6;
                continue;
            }
            if (op == Instructions::OpcodeAdresseHaute && i + 3 < n && estSaut(octet(i + 2))) {
                instruction(i, saut(x, octet(i + 2), octet(i + 3)));
                instruction(i + 2, Suite);
                Precedent = -1;
                i += 4;
                continue;
            }
            instruction(i, seule(op, x));
            i += 2;
        }
        if (i < n) {
            etiquettes(i);
            Resultat.append(
                {adresse(i), Texte::adresseHex(quint64(adresse(i))) + u"  "_s + Texte::octetHex(octet(i))});
        }
        return Resultat;
    }

private:
    inline static const QString Suite = QStringLiteral("(suite)");

    quint8 octet(qsizetype i) const { return quint8(Octets[i]); }
    int adresse(qsizetype i) const { return Debut + int(i); }

    void etiquettes(qsizetype i) {
        for (const QString& e : ParAdresse.value(adresse(i)))
            Resultat.append({-1, QStringLiteral("      ") + e + u':'});
    }

    void instruction(qsizetype i, const QString& texte) {
        etiquettes(i);
        Resultat.append({adresse(i), Texte::adresseHex(quint64(adresse(i))) + u"  "_s +
                                         Texte::octetHex(octet(i)) + u' ' + Texte::octetHex(octet(i + 1)) +
                                         u"  "_s + texte});
    }

    // "GOTO FIN (0112)", or "GOTO 0112" where no label stands.
    QString saut(quint8 haut, quint8 opcode, quint8 bas) const {
        const int cible = ((haut << 8) | bas) & Executeur::Masque_Adresse;
        const QString a = Texte::adresseHex(quint64(cible));
        const auto n = Noms.constFind(cible);
        return Executeur::nomDe(opcode) + u' ' +
               (n == Noms.cend() ? a : *n + QStringLiteral(" (") + a + u')');
    }

    // The robot's own text for an instruction, but for what a listing read from the top knows
    // better or less: a split value's running sum, and a jump's high byte it has not seen.
    QString seule(quint8 op, quint8 x) {
        using Genre = Executeur::Genre;
        const int precedent = Precedent, precedentOperande = PrecedentOperande;
        Precedent = op;
        PrecedentOperande = x;
        switch (Executeur::genre(op)) {
        case Genre::Vitesse1:
        case Genre::Vitesse2:
            // A run of the same opcode after FE adds up, as the compiler splits a value.
            if (precedent == op && precedentOperande == 0xFE) {
                Somme += x;
                return Executeur::nomDe(op) + QStringLiteral(" +") + QString::number(x) +
                       QStringLiteral(" (= ") + QString::number(Somme) + u')';
            }
            Somme = x;
            break;
        case Genre::Saut:
        case Genre::Appel:
            // The high byte is the one the robot last took: not known from here.
            return Executeur::nomDe(op) + QStringLiteral(" ??") + Texte::octetHex(x);
        default:
            break;
        }
        return Executeur::texte(op, x, 0);
    }

    const QByteArray& Octets;
    const int Debut;
    QHash<int, QStringList> ParAdresse;
    QHash<int, QString> Noms; // the first label of an address names a jump there
    QList<Ligne> Resultat;
    int Precedent = -1;
    int PrecedentOperande = -1;
    int Somme = 0;
};

} // namespace

QList<Ligne> decoder(const QByteArray& octets, int debut, const QList<Etiquette>& etiquettes) {
    return Decodeur(octets, debut, etiquettes).lignes();
}

void relierSource(QList<Ligne>& lignes, const ProgrammeCompile& source) {
    for (Ligne& l : lignes) {
        if (l.adresse < 0) continue;
        l.source = source.ligneDe(l.adresse);
        l.premiere = l.source > 0 && source.debutInstruction(l.adresse);
    }
}

QHash<int, int> rangs(const QList<Ligne>& lignes) {
    QHash<int, int> r;
    r.reserve(lignes.size());
    for (qsizetype i = 0; i < lignes.size(); ++i)
        if (lignes[i].adresse >= 0) r.insert(lignes[i].adresse, int(i));
    return r;
}

} // namespace Listing
