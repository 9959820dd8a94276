// The compiler against programs with known code, the compiled program it makes (the line of each
// byte, its labels, its diagnostics), its mends and its limits; and the code window's text read
// back.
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

using Genre = ProgrammeCompile::Genre;

bool contientDiagnostic(const ProgrammeCompile& p, int ligne, const QString& extrait, bool capacite) {
    for (const ProgrammeCompile::Diagnostic& d : p.diagnostics)
        if (d.ligne == ligne && d.capacite() == capacite && d.message.contains(extrait)) return true;
    return false;
}

QString listeDiagnostics(const ProgrammeCompile& p) {
    QStringList l;
    for (const ProgrammeCompile::Diagnostic& d : p.diagnostics)
        l << QStringLiteral("%1%2: %3").arg(d.ligne).arg(d.capacite() ? u"!"_s : QString(), d.message);
    return l.join(u" | "_s);
}

} // namespace

class TestCompilateur : public QObject {
    Q_OBJECT

private slots:
    void golden_data();
    void golden();
    void operandes_data();
    void operandes();
    void tablesApresCompilation();
    void lignesDesOctets_data();
    void lignesDesOctets();
    void carteDesLignes_data();
    void carteDesLignes();
    void operandesCoupes_data();
    void operandesCoupes();
    void octetsIndetermines();
    void genresDesDiagnostics_data();
    void genresDesDiagnostics();
    void getAdr();
    void diagnostics_data();
    void diagnostics();
    void siSansSautNeReferenceRien_data();
    void siSansSautNeReferenceRien();
    void siSansNomDEtiquette();
    void etiquettesAuDelaDe501();
    void sautsAuDelaDe501();
    void capaciteDuCode();
    void texteDesLignesNonLues();
    void nombresSansEncodage_data();
    void nombresSansEncodage();
    void sautsLointains();
    void relireLeTexte_data();
    void relireLeTexte();
    void montreParLaFenetre();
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
    const ProgrammeCompile p = c.Compiler(source, depart);
    const QString code = p.texte();
    QCOMPARE(Texte::visible(code), Texte::visible(attendu));
    // What is counted is what is loaded: labels stand where their code will be.
    QCOMPARE(octetsEcrits(code), qsizetype(c.Adr));
    QCOMPARE(p.octets.size(), qsizetype(c.Adr));
    QVERIFY2(!p.capaciteDepassee(), qPrintable(listeDiagnostics(p)));
    QVERIFY(p.estMontrePar(attendu));

    // Read back, the text gives the program's bytes both ways, each byte once.
    const TexteCode lu = lireTexteCode(code);
    QCOMPARE(lu.groupes, p.textesOctets());
    QCOMPARE(lu.estCode, !p.octets.isEmpty());
    QCOMPARE(lu.octets, p.octets);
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
    const ProgrammeCompile p = c.Compiler(ligne + u"\r\n"_s, u"0100"_s);
    const QString code = p.texte();
    QCOMPARE(QString(code).remove(u"\r\n"_s), attendu);
    QCOMPARE(octetsEcrits(code), qsizetype(c.Adr));
    QVERIFY(!p.capaciteDepassee());
}

void TestCompilateur::tablesApresCompilation() {
    Compilateur c;
    const ProgrammeCompile p = c.Compiler(
        programme({u"GOTO FIN"_s, u"START:"_s, u"MR 1"_s, u"IF CD GOSUB START"_s, u"FIN:"_s}), u"0100"_s);
    QCOMPARE(p.etiquettes.size(), 2);
    QCOMPARE(p.etiquettes[0].nom, u"START"_s);
    QCOMPARE(p.etiquettes[0].decalage, 4);
    QCOMPARE(p.etiquettes[0].ligne, 2);
    QCOMPARE(p.etiquettes[1].nom, u"FIN"_s);
    QCOMPARE(p.etiquettes[1].decalage, 12);
    QCOMPARE(p.etiquettes[1].ligne, 5);
    QCOMPARE(c.NbRefs, qint16(2));
    QCOMPARE(c.Refs[0], u"FIN"_s);
    QCOMPARE(c.Refs[1], u"START"_s);
    // Each reference is the low address byte, behind its opcode; the high one is two bytes before.
    QCOMPARE(p.octets.mid(c.RefOctet[0] - 3, 4), QByteArray::fromHex("0E010D0C"));
    QCOMPARE(p.octets.mid(c.RefOctet[1] - 3, 4), QByteArray::fromHex("0E010C04"));
    QCOMPARE(c.Adr, qint16(12));
    QCOMPARE(p.depart, 0x0100);

    // A new compile replaces everything.
    const ProgrammeCompile vide = c.Compiler(QString(), u"0100"_s);
    QCOMPARE(vide.texte(), QString());
    QVERIFY(vide.etiquettes.isEmpty());
    QCOMPARE(c.NbRefs, qint16(0));
    QCOMPARE(c.Adr, qint16(0));
    QVERIFY(c.Refs[0].isEmpty());
    QVERIFY(vide.diagnostics.isEmpty());
}

// Every byte knows the line that gave it: a view can take the user from a byte to its statement.
void TestCompilateur::lignesDesOctets_data() {
    QTest::addColumn<QStringList>("lignes");
    QTest::addColumn<QList<int>>("attendu"); // the line of each byte, in order
    QTest::newRow("instructions simples")
        << QStringList{u"MR 1"_s, u"S "_s, u"END"_s} << QList<int>{1, 1, 2, 2, 3, 3};
    QTest::newRow("valeur fractionnée")
        << QStringList{u"V1 300"_s, u"MR 1"_s} << QList<int>{1, 1, 1, 1, 2, 2};
    QTest::newRow("saut et étiquette en avant")
        << QStringList{u"GOTO FIN"_s, u"FIN:"_s, u"END"_s} << QList<int>{1, 1, 1, 1, 3, 3};
    QTest::newRow("IF et ses deux sauts")
        << QStringList{u"A:"_s, u"IF CD GOSUB A"_s} << QList<int>{2, 2, 2, 2, 2, 2};
    QTest::newRow("IF sans saut, capteur inconnu") << QStringList{u"IF XY"_s} << QList<int>{1, 1, 1, 1, 1, 1};
    QTest::newRow("commentaire, ligne vide, CLS, ligne non reconnue")
        << QStringList{u"' note"_s, u""_s, u"CLS"_s, u"mr 1"_s} << QList<int>{1, 1, 2, 2, 3, 3, 4, 4};
    QTest::newRow("étiquettes et ':' en tête ne donnent rien")
        << QStringList{u"A:"_s, u":x"_s, u"' B: note"_s, u"MR 2 ' C: fin"_s} << QList<int>{4, 4};
}

void TestCompilateur::lignesDesOctets() {
    QFETCH(QStringList, lignes);
    QFETCH(QList<int>, attendu);
    const ProgrammeCompile p = Compilateur().Compiler(programme(lignes), u"0100"_s);
    QCOMPARE(p.lignes, attendu);
    QCOMPARE(p.indetermines.size(), p.octets.size());
}

// From an address of the robot to its line and back, for every kind of line: where a view
// highlights a statement and where a breakpoint stops the robot.
void TestCompilateur::carteDesLignes_data() {
    QTest::addColumn<QStringList>("lignes");
    QTest::addColumn<QString>("depart");
    QTest::addColumn<QList<int>>("adresses"); // the first address of each line, -1 for none
    QTest::addColumn<QList<int>>("suivantes"); // where the robot goes on after each line
    QTest::newRow("sauts, étiquettes, commentaires, lignes vides")
        << QStringList{u"DEBUT:"_s, u"MR 1"_s, u""_s, u"' note"_s, u"GOTO DEBUT"_s, u"FIN:"_s}
        << u"0100"_s << QList<int>{-1, 0x100, 0x102, 0x104, 0x106, -1}
        << QList<int>{2, 2, 3, 4, 5, 0};
    QTest::newRow("IF et ses deux sauts, valeur fractionnée")
        << QStringList{u"IF CD GOSUB S1"_s, u"V1 509"_s, u"S1:"_s, u"RETURN"_s} << u"0200"_s
        << QList<int>{0x200, 0x206, -1, 0x20C} << QList<int>{1, 2, 4, 4};
    QTest::newRow("lignes qui donnent XX, ':' en tête")
        << QStringList{u":x"_s, u"mr 1"_s, u"IF ZZ GOTO A"_s, u"A:"_s, u"END"_s} << u"0100"_s
        << QList<int>{-1, 0x100, 0x102, -1, 0x108} << QList<int>{2, 2, 3, 5, 5};
    // The robot's addresses have 15 bits: a program compiled for FFF0 stands at 7FF0.
    QTest::newRow("départ au-delà de 7FFF") << QStringList{u"MR 1"_s, u"END"_s} << u"FFF0"_s
                                             << QList<int>{0x7FF0, 0x7FF2} << QList<int>{1, 2};
}

void TestCompilateur::carteDesLignes() {
    QFETCH(QStringList, lignes);
    QFETCH(QString, depart);
    QFETCH(QList<int>, adresses);
    QFETCH(QList<int>, suivantes);
    const ProgrammeCompile p = Compilateur().Compiler(programme(lignes), depart);
    for (int n = 1; n <= lignes.size(); ++n) {
        QCOMPARE(p.texteLigne(n), lignes[n - 1]);
        QCOMPARE(p.adresseDeLigne(n), adresses[n - 1]);
        QCOMPARE(p.ligneAvecCode(n), suivantes[n - 1]);
        if (adresses[n - 1] >= 0) {
            QVERIFY(p.debutInstruction(adresses[n - 1]));
            QCOMPARE(p.ligneDe(adresses[n - 1]), n);
        }
    }
    QVERIFY(p.texteLigne(int(lignes.size()) + 1).isEmpty());
    // Every byte back to its line; a statement starts only at a line's first byte.
    for (qsizetype i = 0; i < p.octets.size(); ++i) {
        const int a = p.adresseOctet(i);
        QCOMPARE(p.ligneDe(a), p.lignes[i]);
        QCOMPARE(p.debutInstruction(a), a == p.adresseDeLigne(p.lignes[i]));
    }
    const int apres = p.adresseOctet(p.octets.size());
    QCOMPARE(p.ligneDe(apres), 0);
    QVERIFY(!p.debutInstruction(apres));
    QCOMPARE(p.ligneDe(p.adresseOctet(-1)), 0);

    // The robot holds the program only where its bytes stand, at its start address.
    QByteArray eeprom(0x8000, char(0xFF));
    const int debut = p.adresseOctet(0);
    QVERIFY(!p.estDans(eeprom, 0));
    eeprom.replace(debut, p.octets.size(), p.octets);
    QVERIFY(p.estDans(eeprom, 0));
    QVERIFY(p.estDans(eeprom.mid(debut, p.octets.size()), debut));
    QVERIFY(!p.estDans(eeprom.mid(debut, p.octets.size() - 1), debut));
    eeprom[debut + int(p.octets.size()) - 1] = char(0x42);
    QVERIFY(!p.estDans(eeprom, 0));
}

// A byte operand beyond -128 to 255 keeps its low eight bits, as always, and says so.
void TestCompilateur::operandesCoupes_data() {
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("coupe");
    QTest::newRow("300") << u"MR 300"_s << u"01 2C "_s << true;
    QTest::newRow("H1FF") << u"PH H1FF"_s << u"06 FF "_s << true;
    QTest::newRow("-129") << u"R -129"_s << u"05 7F "_s << true;
    QTest::newRow("fractionné négatif") << u"V1 -300"_s << u"04 D4 "_s << true;
    QTest::newRow("255 tient") << u"WR 255"_s << u"09 FF "_s << false;
    QTest::newRow("-128 tient") << u"MR -128"_s << u"01 80 "_s << false;
    QTest::newRow("HFFFF est -1") << u"V2 HFFFF"_s << u"14 FF "_s << false;
    QTest::newRow("fractionné au-delà de 254") << u"V1 300"_s << u"04 FE 04 2E "_s << false;
    QTest::newRow("255,4 arrondi tient") << u"MR 255.4"_s << u"01 FF "_s << false;
}

void TestCompilateur::operandesCoupes() {
    QFETCH(QString, ligne);
    QFETCH(QString, code);
    QFETCH(bool, coupe);
    const ProgrammeCompile p = Compilateur().Compiler(programme({u"MR 1"_s, ligne}), u"0100"_s);
    QCOMPARE(p.texte(), u"01 01 "_s + code);
    QCOMPARE(p.diagnostics.size(), coupe ? 1 : 0);
    if (coupe) {
        QCOMPARE(p.diagnostics[0].genre, Genre::OperandeTronque);
        QCOMPARE(p.diagnostics[0].ligne, 2);
        QVERIFY2(p.diagnostics[0].message.contains(code.left(5).mid(3, 2)), qPrintable(p.diagnostics[0].message));
        QCOMPARE(p.lignesARevoir(), QList<int>{2});
        QVERIFY(!p.capaciteDepassee());
    }
}

// The bytes the text shows as "XX" are known as such, and stored as 00.
void TestCompilateur::octetsIndetermines() {
    const ProgrammeCompile p =
        Compilateur().Compiler(programme({u"IF BA5 GOTO X"_s, u"' c"_s, u"MR 1E400"_s, u"X:"_s}), u"0100"_s);
    QCOMPARE(p.texte(), u"0B XX 0E 01 0D 0A XX XX 01 XX "_s);
    QCOMPARE(p.indetermines, (QList<bool>{false, true, false, false, false, false, true, true, false, true}));
    QCOMPARE(p.octets, QByteArray::fromHex("0B000E010D0A00000100"));
    QCOMPARE(p.textesOctets(), (QStringList{u"0B"_s, u"XX"_s, u"0E"_s, u"01"_s, u"0D"_s, u"0A"_s, u"XX"_s,
                                            u"XX"_s, u"01"_s, u"XX"_s}));
}

// Each diagnostic says what kind of problem it names.
void TestCompilateur::genresDesDiagnostics_data() {
    QTest::addColumn<QStringList>("lignes");
    QTest::addColumn<int>("genre");
    QTest::newRow("ligne non reconnue") << QStringList{u"mr 1"_s} << int(Genre::OctetIndetermine);
    QTest::newRow("capteur inconnu") << QStringList{u"A:"_s, u"IF ZZ GOTO A"_s}
                                     << int(Genre::OctetIndetermine);
    QTest::newRow("IF sans saut") << QStringList{u"IF CD GOTO"_s} << int(Genre::OctetIndetermine);
    QTest::newRow("étiquette inconnue") << QStringList{u"GOTO NULLE_PART"_s} << int(Genre::EtiquetteInconnue);
    QTest::newRow("saut sans nom") << QStringList{u"IF BA1 GOSUB"_s} << int(Genre::EtiquetteInconnue);
    QTest::newRow("étiquette en double") << QStringList{u"A:"_s, u"A:"_s} << int(Genre::EtiquetteEnDouble);
    QTest::newRow("nombre sans encodage") << QStringList{u"MR 1E400"_s} << int(Genre::CapaciteDepassee);
}

void TestCompilateur::genresDesDiagnostics() {
    QFETCH(QStringList, lignes);
    QFETCH(int, genre);
    const ProgrammeCompile p = Compilateur().Compiler(programme(lignes), u"0100"_s);
    QCOMPARE(p.diagnostics.size(), 1);
    QCOMPARE(int(p.diagnostics[0].genre), genre);
    QCOMPARE(p.capaciteDepassee(), genre == int(Genre::CapaciteDepassee));

    const ProgrammeCompile coupee = Compilateur().Compiler(u"MR 1\r\nMR 2"_s, u"0100"_s);
    QCOMPARE(coupee.diagnostics.size(), 1);
    QCOMPARE(coupee.diagnostics[0].genre, Genre::LigneIgnoree);
}

void TestCompilateur::getAdr() {
    QCOMPARE(ProgrammeCompile().GetAdr(u"X"_s, u"0100"_s), u"XXXX"_s); // nothing compiled yet
    const ProgrammeCompile p =
        Compilateur().Compiler(programme({u"X:"_s, u"MR 1"_s, u"X:"_s, u"GOTO X"_s, u"Y:"_s}), u"0100"_s);
    QCOMPARE(p.texte(), u"01 01 0E 01 0D 00 "_s);     // the jump goes to the first X
    QCOMPARE(p.GetAdr(u"X"_s, u"0100"_s), u"0102"_s); // the last X answers
    QCOMPARE(p.GetAdr(u"Y"_s, u"0100"_s), u"0106"_s);
    QCOMPARE(p.GetAdr(u"Z"_s, u"0100"_s), u"XXXX"_s);
    QCOMPARE(p.GetAdr(u"x"_s, u"0100"_s), u"XXXX"_s);
    // The start address is read at the call: the code window keeps the old one.
    QCOMPARE(p.GetAdr(u"Y"_s, u"fffe"_s), u"0004"_s);
    QCOMPARE(p.GetAdr(u"Y"_s, u"zz"_s), u"0006"_s);
    QVERIFY(contientDiagnostic(p, 3, u"déjà définie ligne 1"_s, false));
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
    const ProgrammeCompile p = Compilateur().Compiler(source, u"0100"_s);
    QVERIFY2(contientDiagnostic(p, ligne, extrait, false), qPrintable(listeDiagnostics(p)));
    QVERIFY(!p.capaciteDepassee());

    // Comments, CLS, empty and blank lines, labels and ":" lines are not faults.
    const ProgrammeCompile propre = Compilateur().Compiler(
        programme({u"' note"_s, u"CLS"_s, u""_s, u"   "_s, u"A:"_s, u":x"_s, u"MR 1 ' x: y"_s, u"GOTO A"_s}),
        u"0100"_s);
    QVERIFY2(propre.diagnostics.isEmpty(), qPrintable(listeDiagnostics(propre)));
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

void TestCompilateur::siSansSautNeReferenceRien() {
    QFETCH(QString, ligne);
    Compilateur c;
    const ProgrammeCompile p = c.Compiler(programme({ligne, u"LA:"_s, u"GOTO LA"_s}), u"0100"_s);
    const QString code = p.texte();
    QCOMPARE(c.NbRefs, qint16(1)); // only the GOTO
    QCOMPARE(p.etiquettes[0].decalage, 6);
    QVERIFY(code.startsWith(u"0B "_s));
    QCOMPARE(code.mid(6), u"0E 00 XX XX 0E 01 0D 06 "_s);
}

void TestCompilateur::siSansNomDEtiquette() {
    // The separator is the CR: the jump carries the name XXXX, which only a label of that name
    // reaches.
    Compilateur c;
    const ProgrammeCompile p = c.Compiler(programme({u"IF BA1 GOSUB"_s}), u"0100"_s);
    QCOMPARE(p.texte(), u"0B 05 0E 00 0C 00 "_s);
    QCOMPARE(c.Refs[0], u"XXXX"_s);
    QVERIFY(contientDiagnostic(p, 1, u"sans nom d'étiquette"_s, false));
    QCOMPARE(c.Compiler(programme({u"XXXX:"_s, u"IF BA1 GOSUB"_s}), u"0100"_s).texte(),
             u"0B 05 0E 01 0C 00 "_s);
}

void TestCompilateur::etiquettesAuDelaDe501() {
    QStringList lignes;
    for (int i = 0; i < 502; ++i)
        lignes << QStringLiteral("E%1:").arg(i) << u"MR 1"_s;
    lignes << u"GOTO E500"_s << u"GOTO E501"_s;
    const ProgrammeCompile p = Compilateur().Compiler(programme(lignes), u"0100"_s);
    QCOMPARE(p.etiquettes.size(), 501);
    QCOMPARE(p.etiquettes[500].nom, u"E500"_s);
    QCOMPARE(p.GetAdr(u"E500"_s, u"0100"_s), u"04E8"_s);
    QCOMPARE(p.GetAdr(u"E501"_s, u"0100"_s), u"XXXX"_s);
    // The 501st label is reached, the 502nd is not, and both faults say so.
    QVERIFY(p.texte().endsWith(u"0E 04 0D E8 \r\n0E 00 0D 00 "_s));
    QVERIFY2(contientDiagnostic(p, 1003, u"plus de 501 étiquettes"_s, true), qPrintable(listeDiagnostics(p)));
    QVERIFY(contientDiagnostic(p, 1006, u"« E501 » n'a pas été retenue"_s, true));
    QVERIFY(p.capaciteDepassee());
}

void TestCompilateur::sautsAuDelaDe501() {
    QStringList lignes{u"A:"_s};
    for (int i = 0; i < 502; ++i)
        lignes << u"GOTO A"_s;
    Compilateur c;
    const ProgrammeCompile p = c.Compiler(programme(lignes), u"0100"_s);
    const QString code = p.texte();
    QCOMPARE(c.NbRefs, qint16(501));
    QVERIFY(!code.mid(0, code.size() - 12).contains(u"0E 00"_s)); // the first 501 are patched
    QVERIFY(code.endsWith(u"0E 01 0D 00 0E 00 0D 00 "_s));
    QVERIFY(contientDiagnostic(p, 503, u"plus de 501 sauts"_s, true));
    QCOMPARE(octetsEcrits(code), qsizetype(c.Adr));
}

void TestCompilateur::capaciteDuCode() {
    // 16383 instructions are 32766 bytes, the most an even count allows under 32767.
    QStringList lignes(16383, u"MR 1"_s);
    lignes << u"FIN:"_s;
    Compilateur c;
    ProgrammeCompile p = c.Compiler(programme(lignes), u"0100"_s);
    QCOMPARE(c.Adr, qint16(32766));
    QVERIFY(!p.capaciteDepassee());
    QCOMPARE(p.GetAdr(u"FIN"_s, u"0000"_s), u"7FFE"_s);

    // One more instruction: the compile stops in front of it, everything before stays.
    lignes.insert(16383, u"GOTO FIN"_s);
    p = c.Compiler(programme(lignes), u"0100"_s);
    QCOMPARE(c.Adr, qint16(32766));
    QCOMPARE(octetsEcrits(p.texte()), qsizetype(32766));
    QCOMPARE(p.lignes.last(), 16383);
    QVERIFY2(contientDiagnostic(p, 16384, u"32767 octets"_s, true), qPrintable(listeDiagnostics(p)));
    QVERIFY(p.etiquettes.isEmpty());
    QCOMPARE(c.NbRefs, qint16(0));

    // A split value whose run cannot fit stops the compile the same way, at once.
    p = c.Compiler(programme({u"MR 1"_s, u"V1 4000000000"_s, u"MR 2"_s}), u"0100"_s);
    QCOMPARE(p.texte(), u"01 01 "_s);
    QVERIFY(contientDiagnostic(p, 2, u"32767 octets"_s, true));
}

// A line's text is the source's, also for the lines the compiler did not read: those after a
// capacity stopped it, and a last line without its line end.
void TestCompilateur::texteDesLignesNonLues() {
    const QStringList lignes{u"MR 1"_s, u"V1 4000000000"_s, u"MR 2"_s, u"' suite"_s};
    const ProgrammeCompile p = Compilateur().Compiler(programme(lignes) + u"END"_s, u"0100"_s);
    QVERIFY(contientDiagnostic(p, 2, u"32767 octets"_s, true));
    for (int n = 1; n <= lignes.size(); ++n)
        QCOMPARE(p.texteLigne(n), lignes[n - 1]);
    QCOMPARE(p.texteLigne(5), u"END"_s);
    QVERIFY(p.texteLigne(6).isEmpty());

    const ProgrammeCompile q = Compilateur().Compiler(u"MR 1\r\nEND"_s, u"0100"_s);
    QCOMPARE(q.texteLigne(1), u"MR 1"_s);
    QCOMPARE(q.texteLigne(2), u"END"_s);
    QVERIFY(q.texteLigne(3).isEmpty());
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
    ProgrammeCompile p = c.Compiler(programme({ligne, u"A:"_s}), u"0100"_s);
    QCOMPARE(p.texte(), attendu);
    QCOMPARE(p.etiquettes[0].decalage, 2);
    QVERIFY2(contientDiagnostic(p, 1, u"dépasse 32 bits"_s, true), qPrintable(listeDiagnostics(p)));

    // The largest numbers that do have an encoding.
    p = c.Compiler(programme({u"MR 4294967295"_s, u"MR -2147483648"_s, u"MR HFFFFFFFF"_s}), u"0100"_s);
    QCOMPARE(p.texte(), u"01 FF 01 00 01 FF "_s);
    QVERIFY(!p.capaciteDepassee());
    for (const ProgrammeCompile::Diagnostic& d : p.diagnostics)
        QCOMPARE(d.genre, Genre::OperandeTronque);
}

void TestCompilateur::sautsLointains() {
    // About 10,500 bytes of code already make a code text longer than 32767 characters; the
    // jumps at its end are still patched where they stand, a line end between their halves.
    QStringList lignes{u"GOTO FIN"_s};
    for (int i = 0; i < 6005; ++i)
        lignes << u"MR 1"_s;
    lignes << u"GOTO FIN"_s << u"FIN:"_s << u"GOTO FIN"_s;
    const ProgrammeCompile p = Compilateur().Compiler(programme(lignes), u"0100"_s);
    const QString code = p.texte();
    QVERIFY(code.size() > 32767);
    // 4 + 12010 + 4 bytes: FIN is at 0100 + 2EF2 = 2FF2; the second jump is cut by a line end.
    QVERIFY(code.startsWith(u"0E 2F 0D F2 "_s));
    QVERIFY2(code.endsWith(u"0E 2F \r\n0D F2 0E 2F 0D F2 "_s), qPrintable(Texte::visible(code.right(40))));
    QVERIFY(!p.capaciteDepassee());
}

// The code window's text read back as "Load" walks it, and as byte code.
void TestCompilateur::relireLeTexte_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("groupes");
    QTest::addColumn<QByteArray>("octets"); // empty: not byte code
    const QByteArray rien;
    QTest::newRow("fin de ligne au milieu")
        << u"01 02 \r\n03 04 "_s << QStringList{u"01"_s, u"02"_s, u"03"_s, u"04"_s}
        << QByteArray::fromHex("01020304");
    QTest::newRow("fin de ligne a la fin")
        << u"01 02 \r\n"_s << QStringList{u"01"_s, u"02"_s} << QByteArray::fromHex("0102");
    QTest::newRow("deux fins de ligne de suite")
        << u"01 \r\n\r\n02 \r\n\r\n"_s << QStringList{u"01"_s, u"02"_s} << QByteArray::fromHex("0102");
    QTest::newRow("fins de ligne seules") << u"\r\n\r\n"_s << QStringList{} << rien;
    QTest::newRow("XX garde tel quel")
        << u"0E XX xx \r\n"_s << QStringList{u"0E"_s, u"XX"_s, u"xx"_s} << QByteArray::fromHex("0E0000");
    QTest::newRow("minuscules") << u"ff 0a "_s << QStringList{u"ff"_s, u"0a"_s}
                                << QByteArray::fromHex("FF0A");
    QTest::newRow("vide") << QString() << QStringList{} << rien;
    // The compiler puts a blank after every byte; without it the load takes the last digit again,
    // while the words are still byte code.
    QTest::newRow("dernier octet sans blanc")
        << u"01 02"_s << QStringList{u"01"_s, u"02"_s, u"2"_s} << QByteArray::fromHex("0102");
    QTest::newRow("deux blancs") << u"01  02 "_s << QStringList{u"01"_s, u" 0"_s, u"02"_s}
                                 << QByteArray::fromHex("0102");
    // Text not laid out by the compiler is taken two characters at a time, one step on.
    QTest::newRow("sans blancs") << u"0102"_s << QStringList{u"01"_s, u"10"_s, u"02"_s, u"2"_s} << rien;
    QTest::newRow("mot de trois caractères")
        << u"01 023 "_s << QStringList{u"01"_s, u"02"_s, u"23"_s} << rien;
    QTest::newRow("pas hexadécimal") << u"01 0G "_s << QStringList{u"01"_s, u"0G"_s} << rien;
    QTest::newRow("un programme") << u"MR 1\r\n"_s << QStringList{u"MR"_s, u"1\r"_s} << rien;
    QTest::newRow("texte initial") << Texte_Initial_Code
                                   << QStringList{u"CO"_s, u"OD"_s, u"DE"_s, u"WI"_s, u"IN"_s, u"N\r"_s}
                                   << rien;
}

void TestCompilateur::relireLeTexte() {
    QFETCH(QString, code);
    QFETCH(QStringList, groupes);
    QFETCH(QByteArray, octets);
    const TexteCode lu = lireTexteCode(code);
    QCOMPARE(lu.groupes, groupes);
    QCOMPARE(lu.estCode, !octets.isEmpty());
    QCOMPARE(lu.octets, octets);
}

// The value knows whether a code window still shows it.
void TestCompilateur::montreParLaFenetre() {
    const ProgrammeCompile p = Compilateur().Compiler(programme({u"MR 1"_s, u"END"_s}), u"0100"_s);
    QVERIFY(p.estMontrePar(u"01 01 FF FF "_s));
    QVERIFY(!p.estMontrePar(u"01 01 FF FE "_s)); // edited by hand
    QVERIFY(!p.estMontrePar(Texte_Initial_Code));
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
