// The listing of the robot's program: bytes decoded through the language's table, a jump read as
// one statement, split speeds added up, labels of the program compiled in the session.
#include "arene/Listing.h"
#include "compiler/Compilateur.h"
#include "sim/ExecutionLigneDeCommande.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Keeps just the text of each row, so a test compares a whole listing with one list of strings and
// a mismatch shows the row that differs.
QStringList textes(const QList<Listing::Ligne>& lignes) {
    QStringList t;
    for (const Listing::Ligne& l : lignes)
        t << l.texte;
    return t;
}

} // namespace

class TestListing : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with decoder() by its _data suffix: it fills the table, then
    // decoder() runs once for each row.
    void decoder_data();
    void decoder();
    void programmeCompile();
    void rangs();
};

void TestListing::decoder_data() {
    QTest::addColumn<QByteArray>("octets"); // from 0100
    QTest::addColumn<QList<Listing::Etiquette>>("etiquettes");
    QTest::addColumn<QStringList>("lignes");
    // An empty list of labels, for the rows that decode without any.
    const QList<Listing::Etiquette> aucune;

    // The length is given to QByteArray because many rows hold zero bytes, where a plain C string
    // would end. FF reads as 255: operands are listed in decimal, addresses and codes in
    // hexadecimal.
    QTest::newRow("opérande octet, en décimal")
        << QByteArray("\x01\x01\x02\xFF", 4) << aucune
        << QStringList{u"0100  01 01  MR 1"_s, u"0102  02 FF  MF 255"_s};
    // The target is split over two instructions: 0E carries the high byte 01 and 0D the low byte
    // 00, giving 0100, which the label names. The second half keeps its own row, marked "(suite)".
    QTest::newRow("GOTO vers une étiquette")
        << QByteArray("\x02\x00\x0E\x01\x0D\x00", 6) << QList<Listing::Etiquette>{{u"BOUCLE"_s, 0x100}}
        << QStringList{u"      BOUCLE:"_s, u"0100  02 00  MF 0"_s, u"0102  0E 01  GOTO BOUCLE (0100)"_s,
                       u"0104  0D 00  (suite)"_s};
    // Three instructions make one statement: 0B 01 is the condition CD, 0E 02 the high byte, and
    // 0C 10 the low byte of a GOSUB, hence 0210.
    QTest::newRow("IF CD GOSUB sans étiquette")
        << QByteArray("\x0B\x01\x0E\x02\x0C\x10", 6) << aucune
        << QStringList{u"0100  0B 01  IF CD GOSUB 0210"_s, u"0102  0E 02  (suite)"_s,
                       u"0104  0C 10  (suite)"_s};
    // 81 and 00 make 8100; without bit 15 that is 0100.
    QTest::newRow("le bit 15 d'une cible est ignoré")
        << QByteArray("\x0E\x81\x0D\x00", 4) << aucune
        << QStringList{u"0100  0E 81  GOTO 0100"_s, u"0102  0D 00  (suite)"_s};
    // Hexadecimal 2E is 46, so the second row adds 46 to 254 and shows the sum, 300.
    QTest::newRow("V1 300 découpé") << QByteArray("\x04\xFE\x04\x2E", 4) << aucune
                                    << QStringList{u"0100  04 FE  V1 254"_s,
                                                   u"0102  04 2E  V1 +46 (= 300)"_s};
    // The total runs on over more than two parts: 254 + 254 = 508, then 508 + 1 = 509.
    QTest::newRow("V1 509 en trois") << QByteArray("\x04\xFE\x04\xFE\x04\x01", 6) << aucune
                                     << QStringList{u"0100  04 FE  V1 254"_s,
                                                    u"0102  04 FE  V1 +254 (= 508)"_s,
                                                    u"0104  04 01  V1 +1 (= 509)"_s};
    QTest::newRow("V2 après V1 254 ne s'y ajoute pas")
        << QByteArray("\x04\xFE\x14\x05", 4) << aucune
        << QStringList{u"0100  04 FE  V1 254"_s, u"0102  14 05  V2 5"_s};
    // The jump between the two V1 breaks the sum, so the last row reads V1 5 and not +5 (= 259).
    QTest::newRow("V1 après un saut ne s'ajoute pas")
        << QByteArray("\x04\xFE\x0E\x01\x0D\x00\x04\x05", 8) << aucune
        << QStringList{u"0100  04 FE  V1 254"_s, u"0102  0E 01  GOTO 0100"_s, u"0104  0D 00  (suite)"_s,
                       u"0106  04 05  V1 5"_s};
    // 00 05 still reads as S: the second byte is shown among the bytes but leaves the statement's
    // text unchanged.
    QTest::newRow("sans opérande : seul le code compte")
        << QByteArray("\x00\x00\x00\x05\x0A\x00\x13\x00\xFF\xFF", 10) << aucune
        << QStringList{u"0100  00 00  S"_s, u"0102  00 05  S"_s, u"0104  0A 00  F"_s,
                       u"0106  13 00  RETURN"_s, u"0108  FF FF  END"_s};
    QTest::newRow("code inconnu") << QByteArray("\x42\x00", 2) << aucune
                                  << QStringList{u"0100  42 00  ?? 42"_s};
    QTest::newRow("IF sans saut derrière, capteur inconnu")
        << QByteArray("\x0B\x00\x02\x00", 4) << aucune
        << QStringList{u"0100  0B 00  IF ?00"_s, u"0102  02 00  MF 0"_s};
    QTest::newRow("0E seul, 0D seul")
        << QByteArray("\x0E\x01\x02\x00\x0D\x12", 6) << aucune
        << QStringList{u"0100  0E 01  HAUT 01"_s, u"0102  02 00  MF 0"_s, u"0104  0D 12  GOTO ??12"_s};
    QTest::newRow("saut coupé par la fin")
        << QByteArray("\x0E\x01", 2) << aucune << QStringList{u"0100  0E 01  HAUT 01"_s};
    // A last byte without a partner keeps its address and is shown alone, with no statement.
    QTest::newRow("dernier octet impair")
        << QByteArray("\x01\x01\xFF", 3) << aucune << QStringList{u"0100  01 01  MR 1"_s, u"0102  FF"_s};
    QTest::newRow("deux étiquettes à la même adresse : la première nomme le saut")
        << QByteArray("\x0E\x01\x0D\x00", 4) << QList<Listing::Etiquette>{{u"A"_s, 0x100}, {u"B"_s, 0x100}}
        << QStringList{u"      A:"_s, u"      B:"_s, u"0100  0E 01  GOTO A (0100)"_s,
                       u"0102  0D 00  (suite)"_s};
    QTest::newRow("étiquette hors des octets : pas de ligne, mais le saut la nomme")
        << QByteArray("\x0E\x02\x0D\x00", 4) << QList<Listing::Etiquette>{{u"LOIN"_s, 0x200}}
        << QStringList{u"0100  0E 02  GOTO LOIN (0200)"_s, u"0102  0D 00  (suite)"_s};
    QTest::newRow("rien") << QByteArray() << aucune << QStringList{};
}

void TestListing::decoder() {
    QFETCH(QByteArray, octets);
    QFETCH(QList<Listing::Etiquette>, etiquettes);
    QFETCH(QStringList, lignes);
    QCOMPARE(textes(Listing::decoder(octets, 0x100, etiquettes)), lignes);
}

// What the compiler writes reads back as the statements it came from.
void TestListing::programmeCompile() {
    // V1 300 exceeds one operand byte, so this source also checks that the compiler's split and
    // the listing's sum agree.
    const ProgrammeCompile p = Compilateur().Compiler(
        u"START:\r\nMR 1\r\nV1 300\r\nIF CD GOTO START\r\n' fin\r\nEND\r\n"_s, u"0200"_s);
    // Addresses are worked out from 0x200, the same start given to the compiler as "0200" and to
    // decoder() below; the three must match for START to name the jump.
    QList<Listing::Etiquette> etiquettes;
    for (const ProgrammeCompile::Etiquette& e : p.etiquettes)
        etiquettes.append({e.nom, ProgrammeCompile::adresse(e, 0x200)});
    // The comment line of the source gives no row, and the IF with its GOTO takes three: 0206,
    // 0208 and 020A.
    QCOMPARE(textes(Listing::decoder(p.octets, 0x200, etiquettes)),
             (QStringList{u"      START:"_s, u"0200  01 01  MR 1"_s, u"0202  04 FE  V1 254"_s,
                          u"0204  04 2E  V1 +46 (= 300)"_s, u"0206  0B 01  IF CD GOTO START (0200)"_s,
                          u"0208  0E 02  (suite)"_s, u"020A  0D 00  (suite)"_s, u"020C  00 00  S"_s,
                          u"020E  FF FF  END"_s}));
}

void TestListing::rangs() {
    // The label at 0102 puts a row of its own between the instructions: row 0 is 0100, row 1 is
    // "B:", row 2 is 0102, row 3 is 0104.
    const QList<Listing::Ligne> l =
        Listing::decoder(QByteArray("\x02\x00\x0E\x01\x0D\x00", 6), 0x100, {{u"B"_s, 0x102}});
    const QHash<int, int> r = Listing::rangs(l);
    // The default of -1 tells an address without a row from one at row 0.
    QCOMPARE(r.value(0x100, -1), 0);
    QCOMPARE(r.value(0x102, -1), 2); // after the label's line
    QCOMPARE(r.value(0x104, -1), 3);
    // 0101 is the operand byte of the first instruction, and only the address an instruction
    // starts at has a row.
    QCOMPARE(r.value(0x101, -1), -1);
}

QTEST_GUILESS_MAIN(TestListing)
#include "tst_listing.moc"
