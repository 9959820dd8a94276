// The compiler against programs with known code, its tables, its mends and its limits.
#include "compiler/Compilateur.h"
#include "compiler/Instructions.h"
#include "texte/Texte.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened comes back as an empty string, not as an error. golden_data()
// relies on this for its optional .start files, and must test for the .code files itself.
QString lire(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return Texte::depuisOctets(f.readAll());
}

// Bytes written in a code text: every "HH " or "XX ", line ends aside.
qsizetype octetsEcrits(const QString& code) {
    // One written byte takes three characters, so after the line ends are gone the length divides
    // by three: "0E 2F \r\n0D F2 " leaves 12 characters, hence 4 bytes. An XX counts like a
    // number, which lets the result be compared with Adr even for faulty programs.
    QString sansFins = code;
    sansFins.remove(u'\r').remove(u'\n');
    return sansFins.size() / 3;
}

// A program from its lines, each ended by CR LF as the editor holds them.
QString programme(const QStringList& lignes) {
    // The final CR LF matters: join() puts none after the last line, and the compiler reports a
    // last line that has no end.
    return lignes.join(u"\r\n"_s) + u"\r\n"_s;
}

// Line number and capacity flag must match exactly, while the message need only contain the
// extract. A test can thus pin the telling part of a message, and a source fault does not pass for
// an exceeded limit.
bool contientDiagnostic(const Compilateur& c, int ligne, const QString& extrait, bool capacite) {
    for (const Diagnostic& d : c.Diagnostics)
        if (d.ligne == ligne && d.capacite == capacite && d.message.contains(extrait)) return true;
    return false;
}

// Builds the text shown when a check fails, for instance "3!: message", where the "!" marks a
// capacity diagnostic. The last two values go through a single arg() call so that a "%1" quoted
// inside a message is not taken for a place marker.
QString listeDiagnostics(const Compilateur& c) {
    QStringList l;
    for (const Diagnostic& d : c.Diagnostics)
        l << QStringLiteral("%1%2: %3").arg(d.ligne).arg(d.capacite ? u"!"_s : QString(), d.message);
    return l.join(u" | "_s);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data twin runs
// once per row of that twin. Every test builds its own objects, so none depends on what another
// compiled; where one object compiles several times, it is to show that the earlier results are
// replaced.
class TestCompilateur : public QObject {
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void operandes_data();
    void operandes();
    void tablesApresCompilation();
    void getAdr();
    void diagnostics_data();
    void diagnostics();
    void siSansSautNeReferenceRien_data();
    void siSansSautNeReferenceRien();
    void siSansNomDEtiquette();
    void etiquettesAuDelaDe501();
    void sautsAuDelaDe501();
    void capaciteDuCode();
    void nombresSansEncodage_data();
    void nombresSansEncodage();
    void positionsAuDelaDe16Bits();
    void tableDesInstructions();
    void getLabs();
    void htoI_data();
    void htoI();
};

void TestCompilateur::golden_data() {
    // QFETCH finds a column by this name and needs the same type, so a renamed column must be
    // changed in golden() too.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("attendu");
    QTest::addColumn<QString>("depart");
    const QDir dossier(QStringLiteral(DOSSIER_GOLDEN));
    const QStringList programmes = dossier.entryList({u"*.prg"_s}, QDir::Files, QDir::Name);
    // A wrong or empty folder gives an empty list; it has to fail here, since otherwise there
    // would be no row to compare and nothing to notice.
    QVERIFY(!programmes.isEmpty());
    for (const QString& nom : programmes) {
        const QString base = dossier.filePath(nom.chopped(4));
        // Without this check a missing .code file would be read as an empty text, and the row
        // would then expect a program that compiles to nothing.
        QVERIFY2(QFile::exists(base + u".code"_s), qPrintable(base));
        QString depart = lire(base + u".start"_s).trimmed();
        // The .start file is optional: absent or blank, it means the start address 0100.
        if (depart.isEmpty()) depart = u"0100"_s;
        QTest::newRow(qPrintable(nom)) << lire(base + u".prg"_s) << lire(base + u".code"_s) << depart;
    }
}

void TestCompilateur::golden() {
    QFETCH(QString, source);
    QFETCH(QString, attendu);
    QFETCH(QString, depart);
    Compilateur c;
    const QString code = c.Compiler(source, depart);
    QCOMPARE(Texte::visible(code), Texte::visible(attendu));
    // What is counted is what is loaded: labels stand where their code will be.
    QCOMPARE(octetsEcrits(code), qsizetype(c.Adr));
    QVERIFY2(!c.capaciteDepassee(), qPrintable(listeDiagnostics(c)));
}

// Each row gives one source line and its whole code, opcode byte first. The rows pin how a number
// is read (where reading stops, which prefixes count, how it rounds) and how V1 and V2 split a
// value too large for one byte.
void TestCompilateur::operandes_data() {
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<QString>("attendu");
    // Blanks between digits are passed over, so "1 2" is 12, hence 0C. Behind an H this does not
    // hold: "H 1F" further down gives 0.
    QTest::newRow("blancs dans le nombre") << u"MR 1 2"_s << u"01 0C "_s;
    QTest::newRow("remarque après le nombre") << u"MR 12 ' avance"_s << u"01 0C "_s;
    QTest::newRow("préfixe &H") << u"MR &H1F"_s << u"01 1F "_s;
    // 8 is not an octal digit, so reading stops in front of it and leaves 1.
    QTest::newRow("octal arrêté au 8") << u"R &O18"_s << u"05 01 "_s;
    QTest::newRow("signe plus") << u"MR +5"_s << u"01 05 "_s;
    // Four hexadecimal digits FFFF are read as -1, not 65535: the result is the single byte FF,
    // where 65535 would need a run of 258 pairs of FE and one more. The five digits of H10000 in
    // the last rows do give the large positive value.
    QTest::newRow("&HFFFF comme HFFFF") << u"V1 &HFFFF"_s << u"04 FF "_s;
    QTest::newRow("&HFFFF en octet") << u"MR &HFFFF"_s << u"01 FF "_s;
    QTest::newRow("&O177777 comme HFFFF") << u"V2 &O177777"_s << u"14 FF "_s;
    QTest::newRow("H seul") << u"MR H"_s << u"01 00 "_s;
    QTest::newRow("H minuscules") << u"MR Hff"_s << u"01 FF "_s;
    QTest::newRow("H puis blanc") << u"MR H 1F"_s << u"01 00 "_s;
    QTest::newRow("un blanc sauté devant H") << u"MR  H1F"_s << u"01 1F "_s;
    // A one-byte operand keeps the low byte of its number: 12345 in hexadecimal ends in 45.
    QTest::newRow("H cinq chiffres") << u"MR H12345"_s << u"01 45 "_s;
    QTest::newRow("sans nombre") << u"MR "_s << u"01 00 "_s;
    QTest::newRow("texte") << u"MR AVANT"_s << u"01 00 "_s;
    QTest::newRow("exposant") << u"R 1E2"_s << u"05 64 "_s;
    QTest::newRow("moins un demi") << u"MR -0.5"_s << u"01 00 "_s;
    QTest::newRow("fractionné négatif") << u"V1 -2"_s << u"04 FE "_s;
    // 254.7 rounds to 255 and still fits one byte, so it is not split. 508.7 is: two steps of 254
    // leave 0.7, which rounds to 1 and gives FE, FE, 01.
    QTest::newRow("fractionné 254,7 en un octet") << u"V1 254.7"_s << u"04 FF "_s;
    QTest::newRow("fractionné à virgule") << u"V1 508.7"_s << u"04 FE 04 FE 04 01 "_s;
    QTest::newRow("fractionné H") << u"V2 H1FF"_s << u"14 FE 14 FE 14 03 "_s;
    // 65536 is 258 times 254 plus 4, hence 258 pairs with FE and a last one with 04.
    QTest::newRow("fractionné de 32 bits")
        << u"V1 H10000"_s << QString(u"04 FE "_s.repeated(258) + u"04 04 "_s);
    QTest::newRow("fractionné &H de 32 bits")
        << u"V1 &H10000"_s << QString(u"04 FE "_s.repeated(258) + u"04 04 "_s);
}

void TestCompilateur::operandes() {
    QFETCH(QString, ligne);
    QFETCH(QString, attendu);
    Compilateur c;
    const QString code = c.Compiler(ligne + u"\r\n"_s, u"0100"_s);
    // The long runs are broken by line ends in the code text; they are taken out so that the
    // expected values can be written as one plain run.
    QCOMPARE(QString(code).remove(u"\r\n"_s), attendu);
    QCOMPARE(octetsEcrits(code), qsizetype(c.Adr));
    QVERIFY(!c.capaciteDepassee());
}

// Label addresses are kept as offsets from the start of the code. GOTO takes 4 bytes, so START is
// at 4; MR adds 2 and IF with its jump 6, so FIN is at 12. The start address 0100 is added when
// the jumps are patched: FIN becomes 010C, whose low byte is the 0C checked below.
void TestCompilateur::tablesApresCompilation() {
    Compilateur c;
    const QString code = c.Compiler(
        programme({u"GOTO FIN"_s, u"START:"_s, u"MR 1"_s, u"IF CD GOSUB START"_s, u"FIN:"_s}), u"0100"_s);
    QCOMPARE(c.NbLabs, qint16(2));
    QCOMPARE(c.Labs[0], u"START"_s);
    QCOMPARE(c.LabAdr[0], qint16(4));
    QCOMPARE(c.Labs[1], u"FIN"_s);
    QCOMPARE(c.LabAdr[1], qint16(12));
    QCOMPARE(c.NbRefs, qint16(2));
    QCOMPARE(c.Refs[0], u"FIN"_s);
    QCOMPARE(c.Refs[1], u"START"_s);
    // Each reference points at the blank behind the low-byte opcode, counted from 1.
    QCOMPARE(code.mid(c.RefPos[0] - 3, 6), u"0D 0C "_s);
    QCOMPARE(code.mid(c.RefPos[1] - 3, 6), u"0C 04 "_s);
    QCOMPARE(c.Adr, qint16(12));

    // A new compile replaces everything.
    QCOMPARE(c.Compiler(QString(), u"0100"_s), QString());
    // The same object is compiled again with an empty source, so anything left over from the first
    // program would show in these tables.
    QCOMPARE(c.NbLabs, qint16(0));
    QCOMPARE(c.NbRefs, qint16(0));
    QCOMPARE(c.Adr, qint16(0));
    QVERIFY(c.Labs[0].isEmpty());
    QVERIFY(c.Diagnostics.isEmpty());
}

// A duplicate label is resolved in two ways. Both X are kept, at 0 and 2: the jump is patched with
// the first, 0100, while GetAdr() returns the last, 0102. An unknown name, or one in another case,
// gives XXXX.
void TestCompilateur::getAdr() {
    Compilateur c;
    QCOMPARE(c.GetAdr(u"X"_s, u"0100"_s), u"XXXX"_s); // nothing compiled yet
    const QString code =
        c.Compiler(programme({u"X:"_s, u"MR 1"_s, u"X:"_s, u"GOTO X"_s, u"Y:"_s}), u"0100"_s);
    QCOMPARE(code, u"01 01 0E 01 0D 00 "_s);          // the jump goes to the first X
    QCOMPARE(c.GetAdr(u"X"_s, u"0100"_s), u"0102"_s); // the last X answers
    QCOMPARE(c.GetAdr(u"Y"_s, u"0100"_s), u"0106"_s);
    QCOMPARE(c.GetAdr(u"Z"_s, u"0100"_s), u"XXXX"_s);
    QCOMPARE(c.GetAdr(u"x"_s, u"0100"_s), u"XXXX"_s);
    // The start address is read at the call: the code window keeps the old one.
    QCOMPARE(c.GetAdr(u"Y"_s, u"fffe"_s), u"0004"_s);
    // The sum keeps 16 bits, so fffe plus 6 wrapped round to 0004 above; a start address that is
    // not hexadecimal counts as 0 and leaves the bare offset.
    QCOMPARE(c.GetAdr(u"Y"_s, u"zz"_s), u"0006"_s);
    QVERIFY(contientDiagnostic(c, 3, u"déjà définie ligne 1"_s, false));
}

// Lines are counted from 1. The extract is chosen to be the part that tells one message from
// another, often with the faulty word itself in its quotes.
void TestCompilateur::diagnostics_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("ligne");
    QTest::addColumn<QString>("extrait");
    QTest::newRow("minuscules") << programme({u"MR 1"_s, u"mr 12"_s}) << 2 << u"majuscules"_s;
    QTest::newRow("mot-clé collé") << programme({u"MR12"_s}) << 1 << u"non reconnue : « MR12 »"_s;
    QTest::newRow("blanc en tête") << programme({u" MR 1"_s}) << 1 << u"première colonne"_s;
    QTest::newRow("capteur inconnu") << programme({u"A:"_s, u"IF BA5 GOTO A"_s}) << 2 << u"« BA5 »"_s;
    QTest::newRow("étiquette inconnue")
        << programme({u"GOTO NULLE_PART"_s}) << 1 << u"inconnue : « NULLE_PART »"_s;
    // The blank after LOOP belongs to the name, so the jump looks for "LOOP " and does not find
    // the label LOOP.
    QTest::newRow("blanc après l'étiquette")
        << programme({u"LOOP:"_s, u"GOTO LOOP "_s}) << 2 << u"les blancs autour du nom comptent"_s;
    QTest::newRow("étiquette en double")
        << programme({u"A:"_s, u"MR 1"_s, u"A:"_s}) << 3 << u"déjà définie ligne 1"_s;
    QTest::newRow("IF sans saut") << programme({u"IF CD GOTO"_s}) << 1 << u"IF sans GOTO ni GOSUB"_s;
    // This source does not go through programme(), which would add the missing line end.
    QTest::newRow("dernière ligne sans fin") << u"MR 1\r\nMR 2"_s << 2 << u"sans fin de ligne"_s;
}

void TestCompilateur::diagnostics() {
    QFETCH(QString, source);
    QFETCH(int, ligne);
    QFETCH(QString, extrait);
    Compilateur c;
    c.Compiler(source, u"0100"_s);
    // The false asks for an ordinary source fault; together with the next check it keeps such
    // faults apart from the limits, which the command line reports with another exit status.
    QVERIFY2(contientDiagnostic(c, ligne, extrait, false), qPrintable(listeDiagnostics(c)));
    QVERIFY(!c.capaciteDepassee());

    // Comments, CLS, empty and blank lines, labels and ":" lines are not faults.
    Compilateur propre;
    propre.Compiler(
        programme({u"' note"_s, u"CLS"_s, u""_s, u"   "_s, u"A:"_s, u":x"_s, u"MR 1 ' x: y"_s, u"GOTO A"_s}),
        u"0100"_s);
    QVERIFY2(propre.Diagnostics.isEmpty(), qPrintable(listeDiagnostics(propre)));
}

// These lines begin as an IF but have no jump keyword where the compiler looks for it: too short,
// another word, one column too far right or, with the blank removed, one too far left.
void TestCompilateur::siSansSautNeReferenceRien_data() {
    QTest::addColumn<QString>("ligne");
    QTest::newRow("12 caractères") << u"IF CD GOTOX"_s;
    QTest::newRow("trop court") << u"IF CD"_s;
    QTest::newRow("autre mot") << u"IF CD JUMP LA"_s;
    QTest::newRow("mot-clé décalé") << u"IF BA1  GOTO LA"_s;
    QTest::newRow("BA à la colonne 7") << u"IF BA1 GOTO LA"_s.remove(6, 1); // "IF BA1GOTO LA"
}

// An IF without its jump still takes six bytes, so LA stands at 6 and the GOTO gets 0106. The
// sensor byte differs between rows, hence the comparison from the seventh character on. NbRefs
// must stay at 1: a reference recorded for the IF would have the patching write into the XX bytes.
void TestCompilateur::siSansSautNeReferenceRien() {
    QFETCH(QString, ligne);
    Compilateur c;
    const QString code = c.Compiler(programme({ligne, u"LA:"_s, u"GOTO LA"_s}), u"0100"_s);
    QCOMPARE(c.NbRefs, qint16(1)); // only the GOTO
    QCOMPARE(c.LabAdr[0], qint16(6));
    QVERIFY(code.startsWith(u"0B "_s));
    QCOMPARE(code.mid(6), u"0E 00 XX XX 0E 01 0D 06 "_s);
}

void TestCompilateur::siSansNomDEtiquette() {
    // The separator is the CR: the jump carries the name XXXX, which only a label of that name
    // reaches.
    Compilateur c;
    // With no label XXXX in the program, both address bytes stay 00. In the second compile the
    // label exists at offset 0, and the same line gets 0100.
    QCOMPARE(c.Compiler(programme({u"IF BA1 GOSUB"_s}), u"0100"_s), u"0B 05 0E 00 0C 00 "_s);
    QCOMPARE(c.Refs[0], u"XXXX"_s);
    QVERIFY(contientDiagnostic(c, 1, u"sans nom d'étiquette"_s, false));
    QCOMPARE(c.Compiler(programme({u"XXXX:"_s, u"IF BA1 GOSUB"_s}), u"0100"_s), u"0B 05 0E 01 0C 00 "_s);
}

void TestCompilateur::etiquettesAuDelaDe501() {
    QStringList lignes;
    for (int i = 0; i < 502; ++i)
        lignes << QStringLiteral("E%1:").arg(i) << u"MR 1"_s;
    lignes << u"GOTO E500"_s << u"GOTO E501"_s;
    Compilateur c;
    const QString code = c.Compiler(programme(lignes), u"0100"_s);
    QCOMPARE(c.NbLabs, qint16(501));
    QCOMPARE(c.Labs[500], u"E500"_s);
    QCOMPARE(c.GetAdr(u"E500"_s, u"0100"_s), u"04E8"_s);
    QCOMPARE(c.GetAdr(u"E501"_s, u"0100"_s), u"XXXX"_s);
    // The 501st label is reached, the 502nd is not, and both faults say so.
    QVERIFY(code.endsWith(u"0E 04 0D E8 \r\n0E 00 0D 00 "_s));
    QVERIFY2(contientDiagnostic(c, 1003, u"plus de 501 étiquettes"_s, true), qPrintable(listeDiagnostics(c)));
    QVERIFY(contientDiagnostic(c, 1006, u"« E501 » n'a pas été retenue"_s, true));
    QVERIFY(c.capaciteDepassee());
}

void TestCompilateur::sautsAuDelaDe501() {
    QStringList lignes{u"A:"_s};
    for (int i = 0; i < 502; ++i)
        lignes << u"GOTO A"_s;
    Compilateur c;
    const QString code = c.Compiler(programme(lignes), u"0100"_s);
    QCOMPARE(c.NbRefs, qint16(501));
    QVERIFY(!code.mid(0, code.size() - 12).contains(u"0E 00"_s)); // the first 501 are patched
    QVERIFY(code.endsWith(u"0E 01 0D 00 0E 00 0D 00 "_s));
    QVERIFY(contientDiagnostic(c, 503, u"plus de 501 sauts"_s, true));
    QCOMPARE(octetsEcrits(code), qsizetype(c.Adr));
}

// The limit is tested at its edge from both sides: first a program that fills it exactly, then the
// same one with an instruction more.
void TestCompilateur::capaciteDuCode() {
    // 16383 instructions are 32766 bytes, the most an even count allows under 32767.
    QStringList lignes(16383, u"MR 1"_s);
    lignes << u"FIN:"_s;
    Compilateur c;
    QString code = c.Compiler(programme(lignes), u"0100"_s);
    QCOMPARE(c.Adr, qint16(32766));
    QVERIFY(!c.capaciteDepassee());
    // The label takes no byte and so may stand right behind the last instruction: 32766 is 7FFE.
    QCOMPARE(c.GetAdr(u"FIN"_s, u"0000"_s), u"7FFE"_s);

    // One more instruction: the compile stops in front of it, everything before stays.
    lignes.insert(16383, u"GOTO FIN"_s);
    code = c.Compiler(programme(lignes), u"0100"_s);
    QCOMPARE(c.Adr, qint16(32766));
    QCOMPARE(octetsEcrits(code), qsizetype(32766));
    QVERIFY2(contientDiagnostic(c, 16384, u"32767 octets"_s, true), qPrintable(listeDiagnostics(c)));
    QCOMPARE(c.NbLabs, qint16(0));
    QCOMPARE(c.NbRefs, qint16(0));

    // A split value whose run cannot fit stops the compile the same way, at once.
    code = c.Compiler(programme({u"MR 1"_s, u"V1 4000000000"_s, u"MR 2"_s}), u"0100"_s);
    // 4000000000 would need more than 15 million pairs. None of them is written, not even those
    // that would fit, and the MR 2 after it is not compiled either.
    QCOMPARE(code, u"01 01 "_s);
    QVERIFY(contientDiagnostic(c, 2, u"32767 octets"_s, true));
}

// A number with no encoding gives XX behind its opcode. The rows sit just outside the range,
// 4294967296 and -2147483649, or are infinite or too long in hexadecimal.
void TestCompilateur::nombresSansEncodage_data() {
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("fractionné infini") << u"V1 1E400"_s << u"04 XX "_s;
    QTest::newRow("fractionné -infini") << u"V2 -1E400"_s << u"14 XX "_s;
    QTest::newRow("octet au-delà de 32 bits") << u"MR 4294967296"_s << u"01 XX "_s;
    QTest::newRow("octet négatif au-delà de 32 bits") << u"MR -2147483649"_s << u"01 XX "_s;
    QTest::newRow("H de neuf chiffres") << u"PH H123456789"_s << u"06 XX "_s;
    QTest::newRow("&H trop long") << u"R &H1234567890"_s << u"05 XX "_s;
}

void TestCompilateur::nombresSansEncodage() {
    QFETCH(QString, ligne);
    QFETCH(QString, attendu);
    Compilateur c;
    QCOMPARE(c.Compiler(programme({ligne, u"A:"_s}), u"0100"_s), attendu);
    // The instruction keeps its two bytes in spite of the fault, so the labels after it do not
    // move.
    QCOMPARE(c.LabAdr[0], qint16(2));
    QVERIFY2(contientDiagnostic(c, 1, u"dépasse 32 bits"_s, true), qPrintable(listeDiagnostics(c)));

    // The largest numbers that do have an encoding.
    QCOMPARE(c.Compiler(programme({u"MR 4294967295"_s, u"MR -2147483648"_s, u"MR HFFFFFFFF"_s}), u"0100"_s),
             u"01 FF 01 00 01 FF "_s);
    QVERIFY(c.Diagnostics.isEmpty());
}

void TestCompilateur::positionsAuDelaDe16Bits() {
    // About 10,500 bytes of code already make a code text longer than 32767 characters; the
    // jumps at its end are still patched where they stand.
    QStringList lignes{u"GOTO FIN"_s};
    // The count places the second jump across a line end: 4 + 12010 bytes is 750 full lines of 16
    // and 14 bytes more, so the break falls after its first two bytes. Patching must then step
    // over the CR LF between the high and the low address byte.
    for (int i = 0; i < 6005; ++i)
        lignes << u"MR 1"_s;
    lignes << u"GOTO FIN"_s << u"FIN:"_s << u"GOTO FIN"_s;
    Compilateur c;
    const QString code = c.Compiler(programme(lignes), u"0100"_s);
    QVERIFY(code.size() > 32767);
    QVERIFY(c.RefPos[2] > 32767);
    // 4 + 12010 + 4 bytes: FIN is at 0100 + 2EF2 = 2FF2; the second jump is cut by a line end.
    QVERIFY(code.startsWith(u"0E 2F 0D F2 "_s));
    QVERIFY2(code.endsWith(u"0E 2F \r\n0D F2 0E 2F 0D F2 "_s), qPrintable(Texte::visible(code.right(40))));
    QVERIFY(!c.capaciteDepassee());
}

void TestCompilateur::tableDesInstructions() {
    using namespace Instructions;
    // The trailing blank is part of most keywords, which is why "MR12" is not recognised; the last
    // four jump or end words and END have none to match. A new instruction must be added here at
    // its place in the table.
    const QStringList ordre{u"MR "_s, u"MF "_s, u"MB "_s,  u"V1 "_s,   u"V2 "_s,   u"R "_s,
                            u"S "_s,  u"F "_s,  u"PH "_s,  u"PL "_s,   u"RD "_s,   u"WR "_s,
                            u"END"_s, u"IF "_s, u"GOTO"_s, u"GOSUB"_s, u"RETURN"_s};
    QCOMPARE(qsizetype(Table.size()), ordre.size());
    for (qsizetype i = 0; i < ordre.size(); ++i)
        QCOMPARE(vue(Table[size_t(i)].motCle).toString(), ordre[i]);
    // The simulated robot names what it runs from the same table.
    QCOMPARE(vue(parOpcode(0x14)->nom).toString(), u"V2"_s);
    QCOMPARE(vue(parOpcode(0xFF)->nom).toString(), u"END"_s);
    QCOMPARE(vue(parOpcode(0x0D)->nom).toString(), u"GOTO"_s);
    QVERIFY(parOpcode(OpcodeAdresseHaute) == nullptr);
    // An unknown opcode gives a null pointer, so a caller has to test the result before it reads a
    // name from it.
    QVERIFY(parOpcode(0x20) == nullptr);
    QCOMPARE(codeCapteur(u"BA3"), 0x07);
    // Sensor names are matched with their case; -1 stands for an unknown name, and an empty view
    // for an unknown code.
    QCOMPARE(codeCapteur(u"ba3"), -1);
    QCOMPARE(vue(nomCapteur(0x09)).toString(), u"PC"_s);
    QVERIFY(nomCapteur(0x0A).empty());
}

// AutoLabPos is one less than the index of the label's first character: B has index 10 and gives
// 9, and a label that opens the text gives -1. LastCR counts from 1, so the last CR, at index 12,
// gives 13, and 0 means that there is none.
void TestCompilateur::getLabs() {
    EtiquettesAutomate e;
    e.GetLabs(u"A:\r\nMR 1\r\nB:\r\n"_s);
    QCOMPARE(e.NbAutoLabs, qint16(2));
    QCOMPARE(e.AutoLabs[0], u"A"_s);
    QCOMPARE(e.AutoLabPos[0], -1);
    QCOMPARE(e.AutoLabs[1], u"B"_s);
    QCOMPARE(e.AutoLabPos[1], 9);
    QCOMPARE(e.LastCR, 13);

    // Text after the last CR is not examined; a ":" in first place names nothing.
    e.GetLabs(u":X\r\nDEUX MOTS: suite\r\nC:"_s);
    QCOMPARE(e.NbAutoLabs, qint16(1));
    QCOMPARE(e.AutoLabs[0], u"DEUX MOTS"_s);
    QCOMPARE(e.AutoLabPos[0], 3);

    e.GetLabs(QString());
    QCOMPARE(e.NbAutoLabs, qint16(0));
    QCOMPARE(e.LastCR, 0);

    QString beaucoup;
    for (int i = 0; i < 503; ++i)
        beaucoup += QStringLiteral("L%1:\r\n").arg(i);
    e.GetLabs(beaucoup);
    // Of 503 labels the first 501 are kept, and the two others are counted instead of being
    // dropped silently.
    QCOMPARE(e.NbAutoLabs, qint16(501));
    QCOMPARE(e.AutoLabs[500], u"L500"_s);
    QCOMPARE(e.NbAutoLabsIgnorees, 2);
}

// Two characters are read and what follows is ignored; with fewer than two the result is 0, even
// for a valid digit such as "7".
void TestCompilateur::htoI_data() {
    QTest::addColumn<QString>("val");
    QTest::addColumn<int>("attendu");
    QTest::newRow("1F") << u"1F"_s << 31;
    QTest::newRow("A0") << u"A0"_s << 160;
    QTest::newRow("FF et suite") << u"FFxyz"_s << 255;
    QTest::newRow("un caractère") << u"7"_s << 0;
    QTest::newRow("vide") << QString() << 0;
}

void TestCompilateur::htoI() {
    QFETCH(QString, val);
    QFETCH(int, attendu);
    QCOMPARE(HtoI(val), attendu);
}

// The guiless main creates a core application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCompilateur)
#include "tst_compilateur.moc"
