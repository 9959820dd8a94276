#include "arene/Listing.h"

#include "compiler/Instructions.h"
#include "texte/Texte.h"

using namespace Qt::Literals::StringLiterals;

namespace Listing {

namespace {

constexpr int Masque_Adresse = 0x7FFF; // the 24C256's 15-bit addresses, as the robot jumps

QString nom(quint8 opcode) {
    const Instructions::Instruction* i = Instructions::parOpcode(opcode);
    return i ? Instructions::vue(i->nom).toString() : QString();
}

bool estSaut(quint8 opcode) {
    const Instructions::Instruction* i = Instructions::parOpcode(opcode);
    return i && (i->operande == Instructions::Operande::Saut || i->operande == Instructions::Operande::Appel);
}

QString capteur(quint8 code) {
    const std::u16string_view n = Instructions::nomCapteur(code);
    return n.empty() ? QStringLiteral("?") + Texte::octetHex(code) : Instructions::vue(n).toString();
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
            if (Instructions::parOpcode(op) &&
                Instructions::parOpcode(op)->operande == Instructions::Operande::Si && i + 5 < n &&
                octet(i + 2) == Instructions::OpcodeAdresseHaute && estSaut(octet(i + 4))) {
                instruction(i, QStringLiteral("IF ") + capteur(x) + u' ' +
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
        const int cible = ((haut << 8) | bas) & Masque_Adresse;
        const QString a = Texte::adresseHex(quint64(cible));
        const auto n = Noms.constFind(cible);
        return nom(opcode) + u' ' + (n == Noms.cend() ? a : *n + QStringLiteral(" (") + a + u')');
    }

    QString seule(quint8 op, quint8 x) {
        using Instructions::Operande;
        const int precedent = Precedent, precedentOperande = PrecedentOperande;
        Precedent = op;
        PrecedentOperande = x;
        if (op == Instructions::OpcodeAdresseHaute) return QStringLiteral("HAUT ") + Texte::octetHex(x);
        const Instructions::Instruction* i = Instructions::parOpcode(op);
        if (!i) return QStringLiteral("?? ") + Texte::octetHex(op);
        switch (i->operande) {
        case Operande::Octet:
            return nom(op) + u' ' + QString::number(x);
        case Operande::Fractionne:
            // A run of the same opcode after FE adds up, as the compiler splits a value.
            if (precedent == op && precedentOperande == 0xFE) {
                Somme += x;
                return nom(op) + QStringLiteral(" +") + QString::number(x) + QStringLiteral(" (= ") +
                       QString::number(Somme) + u')';
            }
            Somme = x;
            return nom(op) + u' ' + QString::number(x);
        case Operande::Fixe:
            return nom(op);
        case Operande::Si:
            return QStringLiteral("IF ") + capteur(x);
        case Operande::Saut:
        case Operande::Appel:
            // The high byte is the one the robot last took: not known from here.
            return nom(op) + QStringLiteral(" ??") + Texte::octetHex(x);
        }
        return nom(op);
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

QHash<int, int> rangs(const QList<Ligne>& lignes) {
    QHash<int, int> r;
    r.reserve(lignes.size());
    for (qsizetype i = 0; i < lignes.size(); ++i)
        if (lignes[i].adresse >= 0) r.insert(lignes[i].adresse, int(i));
    return r;
}

} // namespace Listing
