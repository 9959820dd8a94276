// The code page and the number readers every field and answer goes through.
#include "texte/Texte.h"

#include <QTest>

// Pins by example the conversions of Texte: bytes to characters and back, numbers read out of free
// text, values written out, and French sentences cut or closed. QtTest pairs a table with its test
// by the _data suffix, so their order in the class is free: premierePhrase_data stands well before
// premierePhrase. The tests share no state. In the tables the number readers have no failure
// signal: text without a usable number gives 0, the same as a written zero.
class TstTexte : public QObject {
    Q_OBJECT
private slots:
    void codePage() {
        QByteArray tous(256, 0);
        for (int i = 0; i < 256; ++i)
            tous[i] = char(i);
        // Position equals byte value in tous, so t[0x80] is the character of byte 0x80. The size
        // of 256 requires one UTF-16 unit per byte, NUL included, and the way back requires that
        // no two bytes share a character.
        const QString t = Texte::depuisOctets(tous);
        QCOMPARE(t.size(), 256);
        QCOMPARE(Texte::versOctets(t), tous);
        // Byte 0x80 is the euro sign and 0x9C is U+0153, as in Windows-1252, whereas 0xE9 keeps
        // its Latin-1 value. The table therefore cannot be a plain widening of the byte.
        QCOMPARE(t[0x80], QChar(0x20AC));
        QCOMPARE(t[0xE9], QChar(0xE9));
        QCOMPARE(Texte::codeOctet(QChar(0x0153)), 0x9C);
        // A character outside the page has no byte: codeOctet says so with -1, and versOctets puts
        // "?" in its place, so that direction loses information.
        QCOMPARE(Texte::codeOctet(QChar(0x4E00)), -1);
        QCOMPARE(Texte::versOctets(QString(QChar(0x4E00))), QByteArray("?"));
    }
    void decimal_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<double>("valeur");
        QTest::newRow("entier") << "300" << 300.0;
        // Blanks are skipped even between digits, so this reads 12 and not 1. The next row stops
        // at the apostrophe.
        QTest::newRow("blancs partout") << " 1 2" << 12.0;
        QTest::newRow("arret au premier intrus") << "12 ' forward" << 12.0;
        QTest::newRow("signe") << "-1" << -1.0;
        QTest::newRow("signe plus") << "+5" << 5.0;
        QTest::newRow("fraction") << "2.5" << 2.5;
        QTest::newRow("exposant") << "1E3" << 1000.0;
        QTest::newRow("hexadecimal") << "&H1F" << 31.0;
        QTest::newRow("octal") << "&O17" << 15.0;
        // 8 is not an octal digit, so reading stops after the 1.
        QTest::newRow("octal arrêté au 8") << "&O18" << 1.0;
        // &H and &O as the H operands: a short run is a signed 16-bit number, a longer one 32-bit.
        QTest::newRow("&HFFFF sur 16 bits signés") << "&HFFFF" << -1.0;
        QTest::newRow("&H7FFF") << "&H7FFF" << 32767.0;
        QTest::newRow("&H8000 le plus petit") << "&H8000" << -32768.0;
        QTest::newRow("&H cinq chiffres sur 32 bits") << "&H10000" << 65536.0;
        // For &H the count of written digits picks the width, leading zero included: five digits
        // make a 32-bit number, 65535, where &HFFFF gives -1.
        QTest::newRow("&H cinq chiffres dont un zéro devant") << "&H0FFFF" << 65535.0;
        QTest::newRow("&H huit chiffres sur 32 bits signés") << "&HFFFFFFFF" << -1.0;
        // Nine digits: the value is 2^32 and must not wrap to 0.
        QTest::newRow("&H au-delà de 32 bits") << "&H100000000" << 4294967296.0;
        QTest::newRow("&O177777 sur 16 bits signés") << "&O177777" << -1.0;
        QTest::newRow("&O77777") << "&O77777" << 32767.0;
        // For &O the digit count cannot decide, since &O177777 has six digits too. The value does:
        // 177777 is 65535, fits in 16 bits and becomes -1, while 200000 is 2 × 8^5 = 65536 and
        // stays positive.
        QTest::newRow("&O six chiffres au-delà de 177777") << "&O200000" << 65536.0;
        QTest::newRow("&h minuscules") << "&hff" << 255.0;
        QTest::newRow("&H sans chiffre") << "&H" << 0.0;
        QTest::newRow("rien") << "abc" << 0.0;
        QTest::newRow("vide") << "" << 0.0;
        QTest::newRow("commence par des lettres") << "x12" << 0.0;
        QTest::newRow("point seul") << "." << 0.0;
        QTest::newRow("12abc") << "12abc" << 12.0;
        QTest::newRow("7.9") << "7.9" << 7.9;
    }
    void decimal() {
        QFETCH(QString, texte);
        QFETCH(double, valeur);
        // QCOMPARE allows doubles a tiny relative gap, but an expected 0 must be met exactly.
        QCOMPARE(Texte::valDecimal(texte), valeur);
    }
    void horsLimites() {
        // 1E400 is beyond the largest double, about 1.8E308. The reader lets the overflow through,
        // and estFini is what detects it.
        QVERIFY(!Texte::estFini(Texte::valDecimal(QStringLiteral("1E400"))));
        // Digits stop counting once the value passes its ceiling, so a huge number keeps its
        // first eighteen nines instead of wrapping round.
        QCOMPARE(Texte::valEntier(QStringLiteral("99999999999999999999999")), Q_INT64_C(999999999999999999));
    }
    void hexadecimal_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<quint64>("brut");
        QTest::addColumn<quint64>("general");
        QTest::newRow("0100") << "0100" << quint64(256) << quint64(256);
        QTest::newRow("minuscules") << "abc" << quint64(0xABC) << quint64(0xABC);
        QTest::newRow("F0100") << "F0100" << quint64(0xF0100) << quint64(0xF0100);
        // The row that separates the two readers: valHexBrut stops at the blank and gives 0,
        // valHex passes over it and reads F.
        QTest::newRow("blanc devant") << " F" << quint64(0) << quint64(15);
        QTest::newRow("vide") << "" << quint64(0) << quint64(0);
        QTest::newRow("XX") << "XX" << quint64(0) << quint64(0);
        QTest::newRow("1G") << "1G" << quint64(1) << quint64(1);
        // Twenty digits are 80 bits. The low 64 are kept, that is the last sixteen digits, so the
        // leading 1234 drops out; valEntier, by contrast, stops counting.
        QTest::newRow("vingt chiffres")
            << "12345678901234560100" << quint64(0x5678901234560100ull) << quint64(0x5678901234560100ull);
    }
    void hexadecimal() {
        QFETCH(QString, texte);
        QFETCH(quint64, brut);
        QFETCH(quint64, general);
        QCOMPARE(Texte::valHexBrut(texte), brut);
        QCOMPARE(Texte::valHex(texte), general);
    }
    void ecritures() {
        QCOMPARE(Texte::octetHex(5), QStringLiteral("05"));
        // Only the low byte is written: 0x1FF gives FF. adresseHex likewise keeps the low 16 bits,
        // so 0xF0100 gives 0100.
        QCOMPARE(Texte::octetHex(0x1FF), QStringLiteral("FF"));
        QCOMPARE(Texte::adresseHex(0xF0100), QStringLiteral("0100"));
        // Halves go to the even neighbour, so 2.5 and 1.5 both give 2.
        QCOMPARE(Texte::arrondiPair(2.5), 2.0);
        QCOMPARE(Texte::arrondiPair(1.5), 2.0);
        QCOMPARE(Texte::arrondiPair(-0.5), -0.0);
        QCOMPARE(Texte::visible(QStringLiteral("OK\r\n")), QStringLiteral("OK<CR><LF>"));
    }

    // French agreement: the plural starts at 2 in absolute value, so 0 and -1 take the singular.
    void nombre_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("texte");
        QTest::newRow("zéro au singulier") << 0 << QStringLiteral("0 octet");
        QTest::newRow("un") << 1 << QStringLiteral("1 octet");
        QTest::newRow("deux") << 2 << QStringLiteral("2 octets");
        QTest::newRow("moins un") << -1 << QStringLiteral("-1 octet");
        QTest::newRow("moins deux") << -2 << QStringLiteral("-2 octets");
    }
    void nombre() {
        QFETCH(int, n);
        QFETCH(QString, texte);
        QCOMPARE(Texte::nombre(n, QStringLiteral("octet"), QStringLiteral("octets")), texte);
    }

    // A closing mark ends the sentence only before a blank or at the end of the text. The point of
    // "1.5" or "PROG.AUT" and the "?" before a parenthesis therefore do not cut. A line break ends
    // it too, and is left out of the result.
    void premierePhrase_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("une seule phrase") << QStringLiteral("Robot arrêté : « S » envoyé 10 fois.")
                                          << QStringLiteral("Robot arrêté : « S » envoyé 10 fois.");
        QTest::newRow("sans point") << QStringLiteral("Chargement terminé : 6 octets")
                                    << QStringLiteral("Chargement terminé : 6 octets");
        QTest::newRow("deux phrases")
            << QStringLiteral("Chargement arrêté : le robot ne répond plus. Vérifiez.")
            << QStringLiteral("Chargement arrêté : le robot ne répond plus.");
        QTest::newRow("deux lignes") << QStringLiteral(
                                            "Le port Com 1 ne s'ouvre pas : absent\nPorts : aucun.")
                                     << QStringLiteral("Le port Com 1 ne s'ouvre pas : absent");
        QTest::newRow("nombre décimal")
            << QStringLiteral("1.5 bit d'arrêt refusé. Suite.") << QStringLiteral("1.5 bit d'arrêt refusé.");
        QTest::newRow("points de suspension dans une liste")
            << QStringLiteral("Sans écho (0100, …). Rechargez.") << QStringLiteral("Sans écho (0100, …).");
        QTest::newRow("points de suspension en fin de phrase")
            << QStringLiteral("Annulation… Attendez.") << QStringLiteral("Annulation…");
        QTest::newRow("question entre parenthèses")
            << QStringLiteral("occupé (par qui ?) ici. Suite") << QStringLiteral("occupé (par qui ?) ici.");
        QTest::newRow("chemin avec un point") << QStringLiteral("Fichier « c:\\PROG.AUT » absent. Suite")
                                              << QStringLiteral("Fichier « c:\\PROG.AUT » absent.");
        QTest::newRow("vide") << QString() << QString();
    }
    // Blanks at the end go first, then a point is added only if no closing mark is there: "fini. "
    // becomes "fini." and not "fini. .". Empty text stays empty instead of becoming a lone point.
    void clore_data() {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("close");
        QTest::newRow("sans point") << QStringLiteral("accès refusé") << QStringLiteral("accès refusé.");
        QTest::newRow("déjà un point") << QStringLiteral("Device busy.") << QStringLiteral("Device busy.");
        QTest::newRow("question") << QStringLiteral("occupé ?") << QStringLiteral("occupé ?");
        QTest::newRow("points de suspension") << QStringLiteral("etc…") << QStringLiteral("etc…");
        QTest::newRow("blancs au bout") << QStringLiteral("fini. ") << QStringLiteral("fini.");
        QTest::newRow("vide") << QString() << QString();
    }
    void clore() {
        QFETCH(QString, phrase);
        QFETCH(QString, close);
        QCOMPARE(Texte::clore(phrase), close);
    }

    void extrait() {
        QCOMPARE(Texte::extrait(QStringLiteral("MF1\r")), QStringLiteral("MF1<CR>"));
        // A text of exactly the limit is left whole; the ellipsis appears only beyond it.
        QCOMPARE(Texte::extrait(QStringLiteral("ABCDEFGH"), 8), QStringLiteral("ABCDEFGH"));
        // Nine characters for a limit of 5: the result is five long with its ellipsis, and no
        // blank is left before it.
        QCOMPARE(Texte::extrait(QStringLiteral("ABCD EFGH"), 5), QStringLiteral("ABCD…"));
    }

    void premierePhrase() {
        QFETCH(QString, message);
        QFETCH(QString, phrase);
        QCOMPARE(Texte::premierePhrase(message), phrase);
    }
};

// Runs without a graphical session. The class with Q_OBJECT is defined in this .cpp, so moc's
// output has to be included after it.
QTEST_GUILESS_MAIN(TstTexte)
#include "tst_texte.moc"
