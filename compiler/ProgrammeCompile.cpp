/*
 * Answers questions about a compiled program, such as which line gave a byte and where it stands,
 * and converts between its bytes and the code window's text. The lookups share one index: octets,
 * lignes and indetermines hold the same byte at the same place, and lignes must be sorted for the
 * binary searches. Addresses go through indexDe to become indexes. lireTexteCode goes the other
 * way and reads window text back into pairs and bytes.
 */
#include "compiler/ProgrammeCompile.h"

#include "texte/Texte.h"

#include <QRegularExpression>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr char16_t chiffresHex[] = u"0123456789ABCDEF";

bool estChiffreHex(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

// Appends a byte as the code window shows it: two characters and a blank.
void ecrireOctet(QString& texte, const ProgrammeCompile& p, qsizetype i) {
    // This test comes first: the stored byte is 00 and would otherwise show as a real "00".
    if (p.indetermines[i]) {
        texte.append(u"XX ");
        return;
    }
    // char may be signed; without the cast a byte such as E0 could be negative and index outside
    // chiffresHex.
    const auto octet = quint8(p.octets[i]);
    texte.append(QChar(chiffresHex[octet >> 4]));
    texte.append(QChar(chiffresHex[octet & 0x0F]));
    texte.append(u' ');
}

} // namespace

bool ProgrammeCompile::capaciteDepassee() const {
    return std::any_of(diagnostics.cbegin(), diagnostics.cend(),
                       [](const Diagnostic& d) { return d.capacite(); });
}

QString ProgrammeCompile::texteLigne(int ligne) const {
    if (ligne < 1) return {};
    // Lines are taken at their LF, as the compiler takes them. The trace asks for the line of
    // every instruction: the text is walked only past the lines whose start the compiler noted.
    int n = 1;
    qsizetype debut = 0;
    if (!debutsDeLigne.isEmpty()) {
        n = int(std::min<qsizetype>(ligne, debutsDeLigne.size()));
        debut = debutsDeLigne[n - 1];
    }
    for (; n < ligne; ++n) {
        const qsizetype lf = source.indexOf(u'\n', debut);
        if (lf < 0) return {};
        debut = lf + 1;
    }
    qsizetype fin = source.indexOf(u'\n', debut);
    if (fin < 0) fin = source.size();
    QString t = source.mid(debut, fin - debut);
    if (t.endsWith(u'\r')) t.chop(1);
    return t;
}

qsizetype ProgrammeCompile::indexDe(int adresse) const {
    if (adresse < 0) return -1;
    // The mask makes the distance wrap on 15 bits. From 0100, address 0105 gives 5, while 00FF
    // gives 7FFF, which is past the end of a shorter program and so answers -1.
    const qsizetype i = (qsizetype(adresse) - depart) & Masque_Adresse;
    return i < octets.size() ? i : -1;
}

int ProgrammeCompile::ligneDe(int adresse) const {
    const qsizetype i = indexDe(adresse);
    return i < 0 || i >= lignes.size() ? 0 : lignes[i];
}

bool ProgrammeCompile::debutInstruction(int adresse) const {
    const qsizetype i = indexDe(adresse);
    // i == 0 is tested before lignes[i - 1] is read; the first byte has no neighbour before it.
    return i >= 0 && i < lignes.size() && (i == 0 || lignes[i - 1] != lignes[i]);
}

std::pair<qsizetype, qsizetype> ProgrammeCompile::octetsDeLigne(int ligne) const {
    // The lines of the bytes never go down: each line's bytes follow each other.
    const auto premier = std::lower_bound(lignes.cbegin(), lignes.cend(), ligne);
    const auto fin = std::upper_bound(premier, lignes.cend(), ligne);
    return {premier - lignes.cbegin(), fin - lignes.cbegin()};
}

int ProgrammeCompile::adresseDeLigne(int ligne) const {
    const auto [premier, fin] = octetsDeLigne(ligne);
    return premier < fin ? adresseOctet(premier) : -1;
}

int ProgrammeCompile::ligneAvecCode(int ligne) const {
    const auto i = std::lower_bound(lignes.cbegin(), lignes.cend(), ligne);
    return i == lignes.cend() ? 0 : *i;
}

bool ProgrammeCompile::estDans(const QByteArray& eeprom, int debut) const {
    if (octets.isEmpty()) return false;
    // i is where the program should start within eeprom: 0100 read from 0080 on gives 128. The
    // bounds are tested before sliced, which requires a range inside the array. Undetermined bytes
    // are compared as 00.
    const qsizetype i = qsizetype(depart & Masque_Adresse) - debut;
    return i >= 0 && i + octets.size() <= eeprom.size() &&
           QByteArrayView(eeprom).sliced(i, octets.size()) == QByteArrayView(octets);
}

QList<int> ProgrammeCompile::lignesARevoir() const {
    QList<int> l;
    // Comparing with the last line alone removes repeats only because diagnostics are in line
    // order.
    for (const Diagnostic& d : diagnostics)
        if (l.isEmpty() || l.last() != d.ligne) l.append(d.ligne);
    return l;
}

QString ProgrammeCompile::texteDiagnostic(const Diagnostic& d) {
    return QStringLiteral("ligne %1 : ").arg(d.ligne) + d.message;
}

QString ProgrammeCompile::texte() const {
    // Written in place: the text of a full EEPROM is some 100,000 characters.
    const qsizetype n = octets.size();
    const qsizetype nf = finsDeLigne.size();
    // The size must be exact, as the string starts uninitialised: three characters a byte, two a
    // line end. Bytes 0E and XX with line ends at 1 and 2 fill 6 + 4 = 10 characters. That holds
    // while finsDeLigne is in order and stays within 0 to n.
    QString t(3 * n + 2 * nf, Qt::Uninitialized);
    QChar* c = t.data();
    const char* o = octets.constData();
    qsizetype fin = 0;
    // i goes up to n itself so that line ends after the last byte are written too.
    for (qsizetype i = 0; i <= n; ++i) {
        for (; fin < nf && finsDeLigne[fin] == i; ++fin) {
            *c++ = u'\r';
            *c++ = u'\n';
        }
        if (i == n) break;
        if (indetermines[i]) {
            *c++ = u'X';
            *c++ = u'X';
        } else {
            const auto octet = quint8(o[i]);
            *c++ = QChar(chiffresHex[octet >> 4]);
            *c++ = QChar(chiffresHex[octet & 0x0F]);
        }
        *c++ = u' ';
    }
    return t;
}

QString ProgrammeCompile::texteOctet(qsizetype i) const {
    QString t;
    ecrireOctet(t, *this, i);
    t.chop(1);
    return t;
}

QStringList ProgrammeCompile::textesOctets() const {
    QStringList l;
    l.reserve(octets.size());
    for (qsizetype i = 0; i < octets.size(); ++i)
        l << texteOctet(i);
    return l;
}

QString ProgrammeCompile::GetAdr(const QString& label, const QString& Text7) const {
    QString reponse = u"XXXX"_s;
    const quint64 debut = Texte::valHex(Text7);
    // The loop does not stop at a match, so a later definition replaces the address found before
    // it.
    for (const Etiquette& e : etiquettes)
        if (e.nom == label) reponse = Texte::adresseHex(quint64(adresse(e, debut)));
    return reponse;
}

// Reads the same text twice, by two independent rules: groupes by position, octets by words. A
// text refused as byte code still has its groupes.
TexteCode lireTexteCode(const QString& code) {
    TexteCode t;
    // The load's walk. Positions count from 1, as the code window's walk is described.
    const qsizetype L = code.size();
    auto mid = [&](qsizetype s, qsizetype n) { return code.mid(s - 1, n); };
    qsizetype s = 1;
    while (s <= L) {
        bool fin = false;
        while (mid(s, 2) == Texte::CRLF) {
            s += 2;
            if (s > L) {
                fin = true;
                break;
            }
        }
        if (fin) break;
        t.groupes << mid(s, 2);
        // "0E XX" steps from 1 to 4 and gives "0E", "XX". Without the blank, "0EXX" moves one
        // character at a time and gives "0E", "EX", "XX", "X".
        if (mid(s + 2, 1) == u" "_s) s += 2;
        s += 1;
    }

    // The words.
    static const QRegularExpression blancs(u"\\s+"_s);
    const QStringList mots = code.split(blancs, Qt::SkipEmptyParts);
    t.octets.reserve(mots.size());
    t.estCode = !mots.isEmpty();
    for (const QString& mot : mots) {
        if (mot.size() != 2) {
            t.estCode = false;
            break;
        }
        if (mot.compare(u"XX"_s, Qt::CaseInsensitive) == 0) {
            t.octets += char(0);
            continue;
        }
        // Checked before the conversion, because toUInt answers 0 on failure, which could not be
        // told from a real 00.
        if (!estChiffreHex(mot[0]) || !estChiffreHex(mot[1])) {
            t.estCode = false;
            break;
        }
        t.octets += char(mot.toUInt(nullptr, 16));
    }
    // A bad word may come after good ones; the bytes already gathered are dropped so that no
    // partial program is returned.
    if (!t.estCode) t.octets.clear();
    return t;
}
