// The code page and the number readers every field and answer goes through.
#include "texte/Texte.h"

#include <QTest>

class TstTexte : public QObject {
    Q_OBJECT
private slots:
    void codePage() {
        QByteArray tous(256, 0);
        for (int i = 0; i < 256; ++i)
            tous[i] = char(i);
        const QString t = Texte::depuisOctets(tous);
        QCOMPARE(t.size(), 256);
        QCOMPARE(Texte::versOctets(t), tous);
        QCOMPARE(t[0x80], QChar(0x20AC));
        QCOMPARE(t[0xE9], QChar(0xE9));
        QCOMPARE(Texte::codeOctet(QChar(0x0153)), 0x9C);
        QCOMPARE(Texte::codeOctet(QChar(0x4E00)), -1);
        QCOMPARE(Texte::versOctets(QString(QChar(0x4E00))), QByteArray("?"));
    }
    void decimal_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<double>("valeur");
        QTest::newRow("entier") << "300" << 300.0;
        QTest::newRow("blancs partout") << " 1 2" << 12.0;
        QTest::newRow("arret au premier intrus") << "12 ' forward" << 12.0;
        QTest::newRow("signe") << "-1" << -1.0;
        QTest::newRow("signe plus") << "+5" << 5.0;
        QTest::newRow("fraction") << "2.5" << 2.5;
        QTest::newRow("exposant") << "1E3" << 1000.0;
        QTest::newRow("hexadecimal") << "&H1F" << 31.0;
        QTest::newRow("octal") << "&O17" << 15.0;
        QTest::newRow("octal arrêté au 8") << "&O18" << 1.0;
        // &H and &O as the H operands: a short run is a signed 16-bit number, a longer one 32-bit.
        QTest::newRow("&HFFFF sur 16 bits signés") << "&HFFFF" << -1.0;
        QTest::newRow("&H7FFF") << "&H7FFF" << 32767.0;
        QTest::newRow("&H8000 le plus petit") << "&H8000" << -32768.0;
        QTest::newRow("&H cinq chiffres sur 32 bits") << "&H10000" << 65536.0;
        QTest::newRow("&H cinq chiffres dont un zéro devant") << "&H0FFFF" << 65535.0;
        QTest::newRow("&H huit chiffres sur 32 bits signés") << "&HFFFFFFFF" << -1.0;
        QTest::newRow("&H au-delà de 32 bits") << "&H100000000" << 4294967296.0;
        QTest::newRow("&O177777 sur 16 bits signés") << "&O177777" << -1.0;
        QTest::newRow("&O77777") << "&O77777" << 32767.0;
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
        QCOMPARE(Texte::valDecimal(texte), valeur);
    }
    void horsLimites() {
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
        QTest::newRow("blanc devant") << " F" << quint64(0) << quint64(15);
        QTest::newRow("vide") << "" << quint64(0) << quint64(0);
        QTest::newRow("XX") << "XX" << quint64(0) << quint64(0);
        QTest::newRow("1G") << "1G" << quint64(1) << quint64(1);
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
        QCOMPARE(Texte::octetHex(0x1FF), QStringLiteral("FF"));
        QCOMPARE(Texte::adresseHex(0xF0100), QStringLiteral("0100"));
        QCOMPARE(Texte::arrondiPair(2.5), 2.0);
        QCOMPARE(Texte::arrondiPair(1.5), 2.0);
        QCOMPARE(Texte::arrondiPair(-0.5), -0.0);
        QCOMPARE(Texte::visible(QStringLiteral("OK\r\n")), QStringLiteral("OK<CR><LF>"));
    }
};

QTEST_GUILESS_MAIN(TstTexte)
#include "tst_texte.moc"
