// The EEPROM panel on the session, against the simulated robot's logic: what each operation
// sends, how it judges the robot's echo, and how often it tries.
#include "BancSession.h"

#include "session/PanneauEeprom.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Lignes = QList<QByteArray>;

namespace {

// Runs one operation of the panel, as its button does, under an exclusivity of its own.
bool executer(BancSession& b, const QString& operation, QString& champ, const QString& donnee = u"00"_s) {
    std::unique_ptr<Exclusivite> e = b.session.reserver(operation);
    PanneauEeprom& p = b.session.panneau();
    if (operation == u"AdrH"_s) return p.AdrH(champ, *e);
    if (operation == u"AdrL"_s) return p.AdrL(champ, *e);
    if (operation == u"Write"_s) return p.Write(donnee, *e);
    if (operation == u"+"_s) return p.Plus(champ, *e);
    if (operation == u"-"_s) return p.Moins(champ, *e);
    if (operation == u"0000"_s) return p.AllerA(u"0000"_s, *e);
    return false;
}

} // namespace

class TstPanneau : public QObject {
    Q_OBJECT
private slots:
    // The robot starts at address 0000. Its echo "AH hh(aaaa)" carries its new address, and both
    // address commands are accepted only when the low byte of that address matches the third and
    // fourth characters of the field, exactly as typed.
    void adresses_data() {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("champApres");
        QTest::addColumn<Lignes>("lignes");
        QTest::addColumn<bool>("accepte");
        QTest::addColumn<int>("refusees");
        QTest::newRow("+ de 00FF: page suivante, AH puis AL")
            << u"00FF"_s << u"+"_s << u"0100"_s << Lignes{"AH 01", "AL 00"} << true << 0;
        QTest::newRow("+ de 0010: AL seul") << u"0010"_s << u"+"_s << u"0011"_s << Lignes{"AL 11"} << true << 0;
        QTest::newRow("+ de FFFF: retour a 0000")
            << u"FFFF"_s << u"+"_s << u"0000"_s << Lignes{"AH 00", "AL 00"} << true << 0;
        // AH FF leaves the robot at 7F00 (15 address bits): its low byte 00 is not the field's
        // FF, so AdrH uses its three attempts before AL FF is accepted.
        QTest::newRow("- de 0000: FFFF")
            << u"0000"_s << u"-"_s << u"FFFF"_s << Lignes{"AH FF", "AH FF", "AH FF", "AL FF"} << false << 1;
        QTest::newRow("minuscules: AL AB trois fois")
            << u"01ab"_s << u"AdrL"_s << u"01ab"_s << Lignes{"AL AB", "AL AB", "AL AB"} << false << 1;
        QTest::newRow("un caractere: AdrH") << u"5"_s << u"AdrH"_s << u"5"_s << Lignes{"AH 05", "AH 05", "AH 05"}
                                            << false << 1;
        QTest::newRow("pas hexadecimal: AH 00")
            << u"zz12"_s << u"AdrH"_s << u"zz12"_s << Lignes{"AH 00", "AH 00", "AH 00"} << false << 1;
        // The address buttons: AdrH, then AdrL, whose echo decides.
        QTest::newRow("0000: AH 00, AL 00") << u"1234"_s << u"0000"_s << u"1234"_s << Lignes{"AH 00", "AL 00"}
                                            << true << 0;
    }
    void adresses() {
        QFETCH(QString, champ);
        QFETCH(QString, operation);
        QFETCH(QString, champApres);
        QFETCH(Lignes, lignes);
        QFETCH(bool, accepte);
        QFETCH(int, refusees);
        BancSession b;
        QCOMPARE(executer(b, operation, champ), accepte);
        QCOMPARE(champ, champApres);
        QCOMPARE(b.lignes(), lignes);
        QCOMPARE(b.session.panneau().Adresses_Refusees, refusees);
        QVERIFY(b.session.Text5.texte().contains(u"OK"_s));
    }

    // A write is accepted on its echo followed by "(", and on nothing else: a line echoed by the
    // line itself, a garbled echo, or no echo at all make it try again, five times at most.
    void ecriture_data() {
        QTest::addColumn<QByteArrayList>("reponses");
        QTest::addColumn<int>("essais");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("echo et OK") << QByteArrayList{"WD 5A(0100)\r\nOK\r\n"} << 1 << true;
        QTest::newRow("echo sans OK: accepte une fois GetAck epuise") << QByteArrayList{"WD 5A(0100)\r\n"} << 1
                                                                      << true;
        QTest::newRow("echo sans parenthese") << QByteArrayList(5, "WD 5A\r\nOK\r\n") << 5 << false;
        QTest::newRow("autre octet en echo")
            << QByteArrayList{"WD 5B(0100)\r\nOK\r\n", "WD 5A(0100)\r\nOK\r\n"} << 2 << true;
        QTest::newRow("OK seul") << QByteArrayList(5, "OK\r\n") << 5 << false;
    }
    void ecriture() {
        QFETCH(QByteArrayList, reponses);
        QFETCH(int, essais);
        QFETCH(bool, accepte);
        BancSession b;
        b.repondre(reponses);
        QString champ;
        QCOMPARE(executer(b, u"Write"_s, champ, u"5a"_s), accepte);
        QCOMPARE(b.lignes(), Lignes(essais, "WD 5A"));
    }

    // A robot that says nothing: each operation spends its attempts, and says nothing came.
    void robotMuet() {
        BancSession b;
        b.robot().definirFautes({.muet = true});
        QString champ = u"0100"_s;
        QVERIFY(!executer(b, u"AdrL"_s, champ));
        QVERIFY(b.session.panneau().Reponse_Vide);
        QVERIFY(!executer(b, u"Write"_s, champ, u"01"_s));
        QVERIFY(b.session.panneau().Reponse_Vide);
        QCOMPARE(b.lignes(), Lignes(3, "AL 00") + Lignes(5, "WD 01"));
    }

    // Lost echoes: the robot did nothing with the garbled line, the retry stores the byte once.
    void echosPerdus() {
        BancSession b;
        FautesRobot f;
        f.graine = 7; // drops five echoes of these three commands
        f.perteEcho = 0.5;
        b.robot().definirFautes(f);
        QString champ = u"0100"_s;
        QVERIFY(executer(b, u"AdrH"_s, champ));
        QVERIFY(executer(b, u"AdrL"_s, champ));
        QVERIFY(executer(b, u"Write"_s, champ, u"A5"_s));
        QCOMPARE(quint8(b.robot().eeprom().at(0x0100)), quint8(0xA5));
        QCOMPARE(b.robot().adresseCourante(), 0x0101);
        // Every echo lost cost one more line, nothing else.
        QVERIFY(b.robot().echosSupprimes() > 0);
        QCOMPARE(b.lignes().size(), 3 + b.robot().echosSupprimes());
    }

    // An operation stops at once when its sequence must: nothing more is sent.
    void arret() {
        BancSession b;
        b.robot().definirFautes({.muet = true});
        std::unique_ptr<Exclusivite> e = b.session.reserver(u"AdrH"_s);
        QTimer::singleShot(50, &b.session, [&] { e->demanderArret(Exclusivite::Arret::Fermeture); });
        QVERIFY(!b.session.panneau().AdrH(u"0100"_s, *e));
        QCOMPARE(b.lignes(), Lignes{"AH 01"});
    }

    void lectureEtLancement() {
        BancSession b;
        b.session.panneau().Read(u"1234"_s);
        b.session.panneau().runProg();
        QVERIFY(b.attendreLignes(2));
        QCOMPARE(b.lignes(), (Lignes{"RD 34", "RU"}));
    }
};

QTEST_GUILESS_MAIN(TstPanneau)
#include "tst_panneau.moc"
