// What one read from the port does to the receive zones.
#include "link/RapportCapteur.h"
#include "link/Reception.h"

#include <QTest>

// Checks on plain strings, with no port opened, how received text joins the two receive zones, how
// it is turned into character codes, and how a CAPTEUR report is found in it and rewritten. The
// append and report checks are table-driven: Qt Test runs the method once for each row of its
// _data partner. Reception::Ajouter changes its strings in place, while the RapportCapteur calls
// return their result. No state is kept between methods, so their order does not matter.
class TstReception : public QObject {
    Q_OBJECT
private slots:
    void ajout_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("cachee");
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("zoneApres");
        QTest::addColumn<QString>("cacheeApres");
        QTest::addColumn<QString>("sauvegarde");
        QTest::addColumn<bool>("reset");
        // These lengths sit on either side of the limit: 5000 characters are kept and grow to
        // 5003, while 5001 are dropped before the new text is added.
        const QString z5001(5001, QLatin1Char('z'));
        const QString z5000(5000, QLatin1Char('z'));
        const QString c501(501, QLatin1Char('c'));
        QTest::newRow("ajout simple") << "ab"
                                      << "x"
                                      << "OK"
                                      << "abOK"
                                      << "xOK"
                                      << "" << false;
        // Dropping an overfull zone is not a reset: the old text is not put in sauvegarde and the
        // result stays false.
        QTest::newRow("zone pleine 5001 puis 3") << z5001 << ""
                                                 << "abc"
                                                 << "abc"
                                                 << "abc"
                                                 << "" << false;
        QTest::newRow("zone a 5000 garde tout") << z5000 << ""
                                                << "abc" << z5000 + QStringLiteral("abc") << "abc"
                                                << "" << false;
        QTest::newRow("cachee pleine 501") << "" << c501 << "d"
                                           << "d"
                                           << "d"
                                           << "" << false;
        // With RESET in the input, the old zone goes to sauvegarde and both zones restart with the
        // whole input, including the "xx" before the word.
        QTest::newRow("RESET au milieu") << "abc"
                                         << "h"
                                         << "xxRESETyy"
                                         << "xxRESETyy"
                                         << "xxRESETyy"
                                         << "abc" << true;
        QTest::newRow("RES seul") << "abc"
                                  << ""
                                  << "RES"
                                  << "abcRES"
                                  << "RES"
                                  << "" << false;
        QTest::newRow("reset minuscule") << "abc"
                                         << ""
                                         << "reset"
                                         << "abcreset"
                                         << "reset"
                                         << "" << false;
    }
    void ajout() {
        QFETCH(QString, zone);
        QFETCH(QString, cachee);
        QFETCH(QString, entree);
        QString sauvegarde;
        // The fetched zone and cachee are local copies that this call modifies, so the checks
        // below see the state after it.
        const bool reset = Reception::Ajouter(zone, cachee, sauvegarde, entree);
        QTEST(zone, "zoneApres");
        QTEST(cachee, "cacheeApres");
        QTEST(sauvegarde, "sauvegarde");
        QTEST(reset, "reset");
    }
    // RESET is looked for in each input alone, not in the accumulated zone: "RES" then "ET" leaves
    // "abcRESET" with nothing saved.
    void resetCoupeEnDeux() {
        QString zone = QStringLiteral("abc"), cachee, sauvegarde;
        QVERIFY(!Reception::Ajouter(zone, cachee, sauvegarde, QStringLiteral("RES")));
        QVERIFY(!Reception::Ajouter(zone, cachee, sauvegarde, QStringLiteral("ET")));
        QCOMPARE(zone, QStringLiteral("abcRESET"));
        QVERIFY(sauvegarde.isEmpty());
    }
    void codes() {
        // Each code has a blank on both sides, hence two blanks between neighbours.
        QCOMPARE(Reception::CodesAscii(QStringLiteral("OK\r\n")), QStringLiteral(" 79  75  13  10 "));
        // The euro sign gives its Windows-1252 code, 128, not its Unicode value.
        QCOMPARE(Reception::CodesAscii(QString(QChar(0x20AC))), QStringLiteral(" 128 "));
        QCOMPARE(Reception::CodesAscii(QString(QChar(0))), QStringLiteral(" 0 "));
        QCOMPARE(Reception::CodesAscii(QString()), QString());
        // The width counts both blanks: 66 takes 4 characters, 255 takes 5 and 9 takes 3.
        QCOMPARE(Reception::LargeurCode(QLatin1Char('B')), 4);
        QCOMPARE(Reception::LargeurCode(QChar(0xFF)), 5);
        QCOMPARE(Reception::LargeurCode(QLatin1Char('\n')), 4);
        QCOMPARE(Reception::LargeurCode(QLatin1Char('\t')), 3);
    }
    void rapport_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("p");
        QTest::addColumn<bool>("complet");
        QTest::addColumn<int>("octet");
        QTest::newRow("aucun") << "abc" << -1 << false << 0;
        // Without the closing carriage return the position is already known, but the octet stays
        // 0.
        QTest::newRow("incomplet") << "CAPTEUR = $F0" << 1 << false << 0;
        QTest::newRow("complet") << "CAPTEUR = $F0\r" << 1 << true << 0xF0;
        // Positions count from 1, so two characters before the report give 3.
        QTest::newRow("au milieu") << "abCAPTEUR = $08\r\n" << 3 << true << 8;
        QTest::newRow("minuscules") << "CAPTEUR = $f0\r" << 1 << true << 0xF0;
        QTest::newRow("pas hexadecimal") << "CAPTEUR = $ZZ\r" << 1 << true << 0;
        // Conversion stops at the first character that is not hexadecimal: "FZ" gives 15, and "ZZ"
        // gives 0.
        QTest::newRow("un chiffre") << "CAPTEUR = $FZ\r" << 1 << true << 15;
        QTest::newRow("pas en capitales") << "Capteur = $F0\r" << -1 << false << 0;
    }
    void rapport() {
        QFETCH(QString, zone);
        const RapportCapteur::Analyse a = RapportCapteur::Chercher(zone);
        // QTEST needs the type of the column, which is int, hence the cast of the qsizetype
        // position.
        QTEST(int(a.p), "p");
        QTEST(a.complet, "complet");
        QTEST(a.octet, "octet");
    }
    void reecriture() {
        const QString z = QStringLiteral("abCAPTEUR = $F0\r\n");
        const QString r = RapportCapteur::Reecrire(z, 3);
        QCOMPARE(r, QStringLiteral("abCapteur= $F0\r\n"));
        QCOMPARE(r.size(), z.size() - 1);
        // The changed capitals keep a rewritten report from being found again; the lost blank
        // makes the text one character shorter.
        QCOMPARE(RapportCapteur::Chercher(r).p, qsizetype(-1));
    }
};

QTEST_GUILESS_MAIN(TstReception)
#include "tst_reception.moc"
