// The script line classifier, the operand readers and the frame's two input filters.
#include "automaton/Script.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Makes the enum usable as a column type, so that classer_data can store it and QFETCH can read it
// back.
Q_DECLARE_METATYPE(GenreLigne)

class TestScript : public QObject {
    Q_OBJECT

private slots:
    // Each function under test has a table and a slot that applies it. bitDuTest and nomCible
    // first pass their line through Classer, so they rely on the kinds checked here.
    void classer_data();
    void classer();
    void requetePort_data();
    void requetePort();
    void bitDuTest_data();
    void bitDuTest();
    void nomCible_data();
    void nomCible();
    void durees_data();
    void durees();
    void valeurPort_data();
    void valeurPort();
    void filtreStepMs_data();
    void filtreStepMs();
    void filtreTouche_data();
    void filtreTouche();
};

void TestScript::classer_data() {
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<GenreLigne>("genre");
    using G = GenreLigne;
    // Adds one row; the two values must follow the order of the columns declared above.
    const auto ligne = [](const char* nom, const QString& texte, G genre) {
        QTest::newRow(nom) << texte << genre;
    };
    // A leading apostrophe wins over what follows, so a colon or a keyword inside a comment has no
    // effect.
    ligne("commentaire", u"' tourner"_s, G::Commentaire);
    ligne("commentaire avec deux-points", u"'ATTENTION: ICI"_s, G::Commentaire);
    ligne("commentaire avant IFBIT", u"'IFBIT 3"_s, G::Commentaire);
    ligne("IFBIT", u"IFBIT 3"_s, G::BitTest);
    // The blank after IFBIT is part of the keyword. Without it the line is an ordinary command.
    ligne("IFBIT sans espace", u"IFBIT3"_s, G::Commande);
    // Keywords are recognised before the colon is looked for, otherwise this test would become a
    // label.
    ligne("IFBIT avec deux-points", u"IFBIT 3:X"_s, G::BitTest);
    ligne("IFNBIT", u"IFNBIT 0"_s, G::BitTestInverse);
    ligne("GOSUB", u"GOSUB SP1"_s, G::Appel);
    ligne("GOSUB seul", u"GOSUB"_s, G::Commande);
    ligne("GOSUB avec deux-points", u"GOSUB A:B"_s, G::Appel);
    ligne("RETURN", u"RETURN"_s, G::Retour);
    // RETURN needs only to begin the line, unlike END and CLS, which must be the whole line: a
    // single trailing blank makes those two ordinary commands.
    ligne("RETURN suivi de texte", u"RETURN X"_s, G::Retour);
    ligne("GOTO", u"GOTO BOUCLE"_s, G::Saut);
    ligne("GOTO sans espace", u"GOTOBOUCLE"_s, G::Commande);
    ligne("END", u"END"_s, G::Fin);
    ligne("END et un blanc", u"END "_s, G::Commande);
    // Because END must stand alone, END followed by a colon is free to be a label.
    ligne("END avec deux-points", u"END:"_s, G::Etiquette);
    ligne("DELAYPC", u"DELAYPC 500"_s, G::Pause);
    // DELAYPC is recognised without an operand, while GOSUB alone is a command. The missing
    // duration then counts as 1.
    ligne("DELAYPC seul", u"DELAYPC"_s, G::Pause);
    ligne("DELAYPC avec deux-points", u"DELAYPC:5"_s, G::Pause);
    ligne("CLS", u"CLS"_s, G::Effacer);
    ligne("CLS et un blanc", u"CLS "_s, G::Commande);
    ligne("cls en minuscules", u"cls"_s, G::Commande);
    ligne("etiquette", u"BOUCLE:"_s, G::Etiquette);
    ligne("deux-points en tete", u":BOUCLE"_s, G::Etiquette);
    // A colon anywhere makes a label once no keyword matches, even in what looks like a robot
    // command.
    ligne("deux-points au milieu", u"MR 1 : X"_s, G::Etiquette);
    ligne("ligne vide", QString(), G::Commande);
    ligne("commande", u"PRA"_s, G::Commande);
    ligne("mot-cle en minuscules", u"ifbit 3"_s, G::Commande);
    // Leading blanks are not skipped, so the keyword is not seen.
    ligne("blanc devant", u" GOTO A"_s, G::Commande);
}

void TestScript::classer() {
    QFETCH(QString, ligne);
    QFETCH(GenreLigne, genre);
    QCOMPARE(Script::Classer(ligne), genre);
}

// Only the first three characters count, with their case: PRA, PRB or PRC, whatever follows.
void TestScript::requetePort_data() {
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<bool>("requete");
    QTest::newRow("PRA") << u"PRA"_s << true;
    QTest::newRow("PRB suivi") << u"PRB 1"_s << true;
    QTest::newRow("PRC") << u"PRC"_s << true;
    QTest::newRow("PRD") << u"PRD"_s << false;
    QTest::newRow("PR") << u"PR"_s << false;
    QTest::newRow("blanc devant") << u" PRA"_s << false;
    QTest::newRow("minuscules") << u"pra"_s << false;
}

void TestScript::requetePort() {
    QFETCH(QString, ligne);
    QFETCH(bool, requete);
    QCOMPARE(Script::EstRequetePort(ligne), requete);
}

// The bit is the single character right after the keyword and its blank; -1 stands for no usable
// bit.
void TestScript::bitDuTest_data() {
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<int>("bit");
    QTest::newRow("IFBIT 0") << u"IFBIT 0"_s << 0;
    // Reading stops after one digit, so the letters behind it do no harm.
    QTest::newRow("IFBIT 9 suivi") << u"IFBIT 9XY"_s << 9;
    QTest::newRow("IFNBIT 7") << u"IFNBIT 7"_s << 7;
    QTest::newRow("IFBIT sans bit") << u"IFBIT "_s << -1;
    QTest::newRow("IFNBIT sans bit") << u"IFNBIT "_s << -1;
    QTest::newRow("lettre") << u"IFBIT A"_s << -1;
    // The second blank sits where the digit is expected, and it is not skipped.
    QTest::newRow("deux blancs") << u"IFBIT  3"_s << -1;
    // Unicode classes this character as a digit, but only 0 to 9 are accepted.
    QTest::newRow("chiffre arabe-indien") << u"IFBIT \u0663"_s << -1;
    QTest::newRow("pas un test") << u"GOTO 3"_s << -1;
}

void TestScript::bitDuTest() {
    QFETCH(QString, ligne);
    QFETCH(int, bit);
    QCOMPARE(Script::BitDuTest(ligne, Script::Classer(ligne)), bit);
}

void TestScript::nomCible_data() {
    QTest::addColumn<QString>("ligne");
    QTest::addColumn<QString>("nom");
    QTest::newRow("GOSUB") << u"GOSUB SP1"_s << u"SP1"_s;
    QTest::newRow("GOSUB avec blancs") << u"GOSUB SP 1 "_s << u"SP 1 "_s;
    QTest::newRow("GOSUB sans nom") << u"GOSUB "_s << QString();
    QTest::newRow("GOTO") << u"GOTO A"_s << u"A"_s;
    // Exactly one blank separates the keyword from the name. Further blanks, in front or behind,
    // belong to the name and are not trimmed.
    QTest::newRow("GOTO deux blancs") << u"GOTO  A"_s << u" A"_s;
    // A line that is neither a GOSUB nor a GOTO has no target and gives an empty name.
    QTest::newRow("pas un saut") << u"RETURN"_s << QString();
}

void TestScript::nomCible() {
    QFETCH(QString, ligne);
    QFETCH(QString, nom);
    QCOMPARE(Script::NomCible(ligne, Script::Classer(ligne)), nom);
}

// DELAYPC reads from its ninth character; "Step ms" reads the whole field; both the same way.
void TestScript::durees_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<int>("duree");
    QTest::newRow("500") << u"500"_s << 500;
    // Durations stay within 1 to 32767: missing, unreadable, zero or negative values give 1, and
    // larger ones give 32767.
    QTest::newRow("manquant") << QString() << 1;
    QTest::newRow("pas un nombre") << u"X"_s << 1;
    QTest::newRow("zero") << u"0"_s << 1;
    QTest::newRow("negatif") << u"-5"_s << 1;
    QTest::newRow("signe plus") << u"+5"_s << 5;
    QTest::newRow("trop grand") << u"40000"_s << 32767;
    QTest::newRow("32767") << u"32767"_s << 32767;
    // The value exceeds what a double can hold, and must still end at the upper limit.
    QTest::newRow("non fini") << u"1E400"_s << 32767;
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 0.5 therefore rounds to 0
    // and is then raised to the minimum of 1.
    QTest::newRow("2,5 vers le pair") << u"2.5"_s << 2;
    QTest::newRow("3,5 vers le pair") << u"3.5"_s << 4;
    QTest::newRow("0,5 puis minimum") << u"0.5"_s << 1;
    QTest::newRow("suivi de lettres") << u"12abc"_s << 12;
    // Blanks are skipped even between digits, so this reads as 200.
    QTest::newRow("blancs") << u" 2 00"_s << 200;
}

void TestScript::durees() {
    QFETCH(QString, texte);
    QFETCH(int, duree);
    QCOMPARE(Script::DureeEtape(texte), duree);
    // The prefix takes eight characters, whether the eighth is a blank or a colon, so the same
    // text must give the same duration in all three calls.
    QCOMPARE(Script::DureePause(u"DELAYPC "_s + texte), duree);
    QCOMPARE(Script::DureePause(u"DELAYPC:"_s + texte), duree);
}

// The value is read at fixed positions: nine characters of heading, then up to two hexadecimal
// digits. 3F is 3 × 16 + 15 = 63.
void TestScript::valeurPort_data() {
    QTest::addColumn<QString>("Text9");
    QTest::addColumn<int>("valeur");
    QTest::newRow("3F") << u"PORT A = 3F"_s << 63;
    QTest::newRow("3F et fin de ligne") << u"PORT A = 3F\r\nOK\r\n"_s << 63;
    QTest::newRow("minuscules") << u"PORT A = ff"_s << 255;
    QTest::newRow("deux chiffres au plus") << u"PORT A = 3F7"_s << 63;
    QTest::newRow("dix caracteres") << u"PORT A = 3"_s << 3;
    // An invalid second digit ends the number, leaving 3 and not 3 × 16.
    QTest::newRow("onzieme non hexa") << u"PORT A = 3G"_s << 3;
    // Without a valid tenth character the value is 0, even if the eleventh is a digit.
    QTest::newRow("dixieme non hexa") << u"PORT A = G3"_s << 0;
    QTest::newRow("dixieme blanc") << u"PORT A =  3"_s << 0;
    QTest::newRow("trop court") << u"PORT A ="_s << 0;
    QTest::newRow("vide") << QString() << 0;
}

void TestScript::valeurPort() {
    QFETCH(QString, Text9);
    QFETCH(int, valeur);
    QCOMPARE(Script::ValeurPort(Text9), valeur);
}

// The field is replaced by 1 only when its value is below 1. Otherwise the text stays exactly as
// typed, with its sign, blanks or trailing letters.
void TestScript::filtreStepMs_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("filtre");
    QTest::newRow("0") << u"0"_s << u"1"_s;
    QTest::newRow("vide") << QString() << u"1"_s;
    QTest::newRow("lettres") << u"abc"_s << u"1"_s;
    QTest::newRow("negatif") << u"-5"_s << u"1"_s;
    QTest::newRow("signe plus") << u"+5"_s << u"+5"_s;
    QTest::newRow("1") << u"1"_s << u"1"_s;
    QTest::newRow("60") << u"60"_s << u"60"_s;
    QTest::newRow("nombre suivi de lettres") << u"12abc"_s << u"12abc"_s;
    QTest::newRow("blanc devant") << u" 7"_s << u" 7"_s;
}

void TestScript::filtreStepMs() {
    QFETCH(QString, texte);
    QFETCH(QString, filtre);
    // The filter changes its argument in place, so the typed text is kept to work out whether a
    // change should have been reported.
    const QString avant = texte;
    QCOMPARE(Script::FiltreStepMs(texte), filtre != avant);
    QCOMPARE(texte, filtre);
}

// Characters above Z move down by 32 in Windows-1252, which turns small letters into capitals but
// shifts signs as well: [ is 5B and becomes 3B, a semicolon.
void TestScript::filtreTouche_data() {
    QTest::addColumn<QChar>("tape");
    QTest::addColumn<QChar>("obtenu");
    QTest::newRow("a") << QChar(u'a') << QChar(u'A');
    QTest::newRow("z") << QChar(u'z') << QChar(u'Z');
    QTest::newRow("[") << QChar(u'[') << QChar(u';');
    QTest::newRow("{") << QChar(u'{') << QChar(u'[');
    QTest::newRow("~") << QChar(u'~') << QChar(u'^');
    QTest::newRow("e aigu") << QChar(u'é') << QChar(u'É');
    QTest::newRow("y trema") << QChar(u'ÿ') << QChar(u'ß');
    // The shift works on the Windows-1252 byte, not on the Unicode value: the euro sign is 80
    // there, and 80 less 20 in hexadecimal is 60, the grave accent.
    QTest::newRow("euro (80) vers 60") << QChar(u'€') << QChar(u'`');
    QTest::newRow("Z") << QChar(u'Z') << QChar(u'Z');
    QTest::newRow("0") << QChar(u'0') << QChar(u'0');
    QTest::newRow("Entree") << QChar(u'\r') << QChar(u'\r');
    QTest::newRow("Retour arriere") << QChar(u'\b') << QChar(u'\b');
    // A character with no Windows-1252 byte has nothing to shift and passes unchanged.
    QTest::newRow("hors du jeu de caracteres") << QChar(u'\u4E2D') << QChar(u'\u4E2D');
}

void TestScript::filtreTouche() {
    QFETCH(QChar, tape);
    QFETCH(QChar, obtenu);
    QCOMPARE(Script::FiltreTouche(tape), obtenu);
}

QTEST_GUILESS_MAIN(TestScript)
#include "tst_script.moc"
