// The loader on the session, against the simulated robot's logic in the same process: the bytes
// that reach the EEPROM and where, the retries, when a load refuses or stops, and its pace.
#include "compiler/chargeur/Chargement.h"
#include "session/PanneauEeprom.h"
#include "session/tests/BancSession.h"
#include "session/tests/Quand.h"

#include <QTest>

#include <chrono>

using namespace Qt::StringLiterals;

using Lignes = QList<QByteArray>;

namespace {

// n bytes of code as the compiler lays them out: sixteen a line, each followed by a blank.
QString codeDe(int n, int premier = 0x11) {
    QString t;
    for (int i = 0; i < n; ++i) {
        t += QString::number((premier + i) & 0xFF, 16).toUpper().rightJustified(2, u'0') + u' ';
        if (i % 16 == 15) t += u"\r\n"_s;
    }
    return t;
}

QByteArray octetsDe(int n, int premier = 0x11) {
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += char((premier + i) & 0xFF);
    return b;
}

using Allure = Chargement::Allure;

// The pace of a table row.
void colonneAllure() {
    QTest::addColumn<bool>("rapide");
}
Allure allureDe(bool rapide) {
    return rapide ? Allure::Rapide : Allure::Cadencee;
}

// Every expiry of the session's fixed waits (Delay, and sleep inside GetAck).
struct CompteAttentes {
    int n = 0;
    explicit CompteAttentes(Session& s) {
        for (QTimer* t : {&s.Timer3, &s.Timer_Delay})
            QObject::connect(t, &QTimer::timeout, t, [this] { ++n; });
    }
};

int compter(const BancSession& b, const char* debut) {
    int n = 0;
    for (const QByteArray& l : b.lignes())
        if (l.startsWith(debut)) ++n;
    return n;
}

} // namespace

class TstChargement : public QObject {
    Q_OBJECT
private slots:
    void chargement() {
        BancSession b;
        Chargement c(b.session, b.session.panneau());
        const QByteArray avant = b.robot().eeprom();
        const BilanChargement bilan = c.Charger(u"01 02 \r\n03 04 "_s, u"0100"_s);
        QVERIFY2(bilan.reussi(), qPrintable(bilan.message));
        QCOMPARE(bilan.message, u"Chargement terminé : 4 octets"_s);
        QByteArray attendu = avant;
        attendu.replace(0x0100, 4, QByteArray("\x01\x02\x03\x04", 4));
        QCOMPARE(b.robot().eeprom(), attendu);
        QCOMPARE(b.robot().adresseCourante(), 0x0104);
        // AdrH is checked against the robot's old low byte (00 here, as the box's): accepted.
        QCOMPARE(b.lignes(), (Lignes{"AH 01", "AL 00", "WD 01", "AL 01", "WD 02", "AL 02", "WD 03", "AL 03",
                                     "WD 04", "AL 04"}));
    }

    // The pace the loader keeps: 100 ms after each operation, and the Write's own 100 ms before
    // its acknowledgement. A wait may be late on a busy machine, never early.
    void cadence() {
        BancSession b;
        Chargement c(b.session, b.session.panneau());
        QVERIFY(c.Charger(codeDe(3), u"0100"_s).reussi());
        const QList<BoutRobot::LigneRecue>& l = b.ligne->lignesDatees();
        QCOMPARE(l.size(), 2 + 2 * 3);
        using namespace std::chrono;
        for (qsizetype i = 1; i < l.size(); ++i) {
            const auto ecart = duration_cast<milliseconds>(l[i].quand - l[i - 1].quand).count();
            // Between a Write and the next step: its own 100 ms, then the loader's 100 ms.
            const int minimum = l[i - 1].texte.startsWith("WD") ? 200 : 100;
            QVERIFY2(ecart >= minimum,
                     qPrintable(u"%1 puis %2 : %3 ms"_s
                                    .arg(QString::fromLatin1(l[i - 1].texte), QString::fromLatin1(l[i].texte))
                                    .arg(ecart)));
        }
    }

    // The fast load: every byte in place with the same lines as the paced load, and none of its
    // fixed waits once the robot confirms each step, at a line speed or without one. A write the
    // robot answers slowly is still taken at its first attempt, within its time-out.
    void chargementRapide_data() {
        QTest::addColumn<int>("bauds");
        QTest::addColumn<int>("ecritureMs");
        QTest::newRow("sans vitesse de ligne") << 0 << 0;
        QTest::newRow("4800 bauds, 5 ms par octet") << 4800 << 5;
        QTest::newRow("9600 bauds, 100 ms par octet") << 9600 << 100;
    }
    void chargementRapide() {
        QFETCH(int, bauds);
        QFETCH(int, ecritureMs);
        BancSession b;
        b.ligne->bout().definirVitesse(bauds);
        b.ligne->bout().definirTempsEcriture(std::chrono::milliseconds(ecritureMs));
        Chargement c(b.session, b.session.panneau());
        if (ecritureMs > 0) QVERIFY(b.session.panneau().delaiEcriture() > ecritureMs);
        const int N = 20;
        // The sleep timer's one expiry after the session is made is not the load's.
        QTRY_VERIFY(b.session.Fin_Attente);
        CompteAttentes attentes(b.session);
        const BilanChargement bilan = c.Charger(codeDe(N), u"01F8"_s, Allure::Rapide);
        QVERIFY2(bilan.reussi(), qPrintable(bilan.message));
        QCOMPARE(bilan.message, u"Chargement terminé : 20 octets"_s);
        QCOMPARE(b.robot().eeprom().mid(0x01F8, N + 1), octetsDe(N) + char(0xFF));
        QCOMPARE(b.robot().adresseCourante(), 0x01F8 + N);
        // The start and its page change: AH judged on the robot's old low byte (00 for F8) uses
        // its three attempts, as in the paced load; then each byte once, AH again at 0200.
        Lignes attendu = Lignes(3, "AH 01") + Lignes{"AL F8"};
        for (int i = 0; i < N; ++i) {
            attendu << "WD " + QByteArray::number((0x11 + i) & 0xFF, 16).toUpper();
            const int a = 0x01F8 + i + 1;
            if ((a & 0xFF) == 0) attendu << "AH 02";
            attendu << "AL " + QByteArray::number(a & 0xFF, 16).toUpper().rightJustified(2, '0');
        }
        QCOMPARE(b.lignes(), attendu);
        // The robot said "OK" to every refused AH: nothing late to wait for, no pause.
        QCOMPARE(attentes.n, 0);
    }

    // Lost echoes: the robot did nothing with the line it did not echo, the retry stores the byte
    // once, at its address; the extra lines are exactly the echoes lost.
    void echosPerdus_data() {
        colonneAllure();
        QTest::addColumn<quint32>("graine");
        QTest::newRow("graine 17") << false << 17u;
        QTest::newRow("graine 38") << false << 38u;
        QTest::newRow("rapide, 4800 bauds, graine 17") << true << 17u;
        QTest::newRow("rapide, 4800 bauds, graine 38") << true << 38u;
    }
    void echosPerdus() {
        QFETCH(bool, rapide);
        QFETCH(quint32, graine);
        BancSession b;
        if (rapide) {
            b.ligne->bout().definirVitesse(4800);
            b.ligne->bout().definirTempsEcriture(std::chrono::milliseconds(5));
        }
        FautesRobot f;
        f.graine = graine;
        f.perteEcho = 0.1;
        b.robot().definirFautes(f);
        Chargement c(b.session, b.session.panneau());
        const int N = 12;
        const BilanChargement bilan = c.Charger(codeDe(N), u"0100"_s, allureDe(rapide));
        QCOMPARE(b.robot().eeprom().mid(0x0100, N + 1), octetsDe(N) + char(0xFF));
        QVERIFY(b.robot().echosSupprimes() > 0);
        QVERIFY2(bilan.reussi() || !bilan.adresseFinaleNonConfirmee.isEmpty(), qPrintable(bilan.message));
        QCOMPARE(compter(b, "WD ") - N + compter(b, "AH ") - 1 + compter(b, "AL ") - (N + 1),
                 b.robot().echosSupprimes());
    }

    // A robot that answers nothing: the start address is never confirmed, is set again in full,
    // still unconfirmed: the load stops within that budget, having written nothing. Each attempt
    // waits its whole time-out and the pause after it, never less.
    void robotMuet_data() {
        colonneAllure();
        QTest::newRow("cadencé") << false;
        QTest::newRow("rapide") << true;
    }
    void robotMuet() {
        QFETCH(bool, rapide);
        BancSession b;
        b.robot().definirFautes({.muet = true});
        const QByteArray avant = b.robot().eeprom();
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(4), u"0100"_s, allureDe(rapide));
        QVERIFY(bilan.adresseIncertaine && bilan.robotMuet);
        QCOMPARE(bilan.ecrits, 0);
        const Lignes une = Lignes(3, "AH 01") + Lignes(3, "AL 00");
        QCOMPARE(b.lignes(), une + une);
        const int attente = rapide ? b.session.panneau().delaiAdresse() : 20 * 10;
        const QList<BoutRobot::LigneRecue>& l = b.ligne->lignesDatees();
        using namespace std::chrono;
        for (qsizetype i = 1; i < l.size(); ++i)
            QVERIFY(duration_cast<milliseconds>(l[i].quand - l[i - 1].quand).count() >=
                    attente + PanneauEeprom::Pause_Echec_ms);
        QVERIFY(bilan.message.startsWith(
            u"Chargement arrêté : le robot ne répond plus. Premier octet non écrit : 0100"_s));
        b.robot().definirFautes({});
        QCOMPARE(b.robot().eeprom(), avant);
    }

    // The robot confirms addresses that are not the ones asked for: the load sets the address
    // again in full and, when that does not take either, writes nothing blind.
    void adresseRefusee_data() {
        colonneAllure();
        QTest::newRow("cadencé") << false;
        QTest::newRow("rapide") << true;
    }
    void adresseRefusee() {
        QFETCH(bool, rapide);
        BancSession b;
        // Good answers for AH and AL at the start, for the first byte and its "+", then AL 02
        // answered with another address, three times, and the whole address set again the same.
        QByteArrayList r = {"AH 01(0100)\r\nOK\r\n", "AL 00(0100)\r\nOK\r\n", "WD 11(0100)\r\nOK\r\n",
                            "AL 01(0101)\r\nOK\r\n", "WD 12(0101)\r\nOK\r\n"};
        r += QByteArrayList(3, "AL 02(0000)\r\nOK\r\n") + QByteArrayList(3, "AH 01(0000)\r\nOK\r\n") +
             QByteArrayList(3, "AL 02(0000)\r\nOK\r\n");
        b.repondre(r);
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(4), u"0100"_s, allureDe(rapide));
        QVERIFY(bilan.adresseIncertaine);
        QVERIFY(!bilan.robotMuet);
        QCOMPARE(bilan.ecrits, 2);
        QCOMPARE(compter(b, "WD "), 2);
        QCOMPARE(bilan.message,
                 u"Chargement arrêté : le robot n'a pas confirmé l'adresse 0102, où rien n'est écrit "
                 u"à l'aveugle (2 octets sur 4 écrits). Rechargez le programme."_s);
    }

    // The robot restarts on its own just after its second write, the line staying up: its
    // pointer is back at 0000. The load stops at once, in that write's wait, names the first byte
    // it could not confirm, and nothing lands over the option bytes.
    void resetApresLaDeuxiemeEcriture_data() {
        colonneAllure();
        QTest::newRow("cadencé") << false;
        QTest::newRow("rapide, 4800 bauds") << true;
    }
    void resetApresLaDeuxiemeEcriture() {
        QFETCH(bool, rapide);
        BancSession b;
        // At the line's speed the fast load is still waiting for the write's echo when the
        // notice comes.
        if (rapide) b.ligne->bout().definirVitesse(4800);
        const QByteArray avant = b.robot().eeprom();
        Quand redemarrage([&] { return compter(b, "WD ") >= 2; }, [&] { b.ligne->redemarrerRobot(); });
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(8), u"0100"_s, allureDe(rapide));
        QVERIFY(redemarrage.Fait);
        QVERIFY(bilan.reset);
        QVERIFY(!bilan.reussi());
        QCOMPARE(bilan.ecrits, 1);
        QCOMPARE(bilan.message,
                 u"Chargement interrompu : le robot a redémarré (avis « RESET ») et son adresse "
                 u"est revenue à 0000. Premier octet non confirmé : 0101 (1 octet sur 8 écrit). "
                 u"Rechargez le programme."_s);
        QByteArray attendu = avant;
        attendu.replace(0x0100, 2, octetsDe(2));
        QCOMPARE(b.robot().eeprom(), attendu);
        QCOMPARE(compter(b, "WD "), 2);
    }

    // A board that restarts when its port opens: its notice may be waiting when the port opens
    // (dropped with the rest), or come once it has started, after the first line, which it lost.
    // A restart before any byte was confirmed wrote nothing wrong: the load starts again from its
    // address steps and says so.
    void redemarrageALOuverture_data() {
        colonneAllure();
        QTest::addColumn<bool>("apresLaLigne");
        QTest::addColumn<int>("reprises");
        QTest::newRow("avis en attente, cadencé") << false << false << 0;
        QTest::newRow("avis en attente, rapide") << true << false << 0;
        QTest::newRow("avis après la première ligne, cadencé") << false << true << 1;
        QTest::newRow("avis après la première ligne, rapide") << true << true << 1;
    }
    void redemarrageALOuverture() {
        QFETCH(bool, rapide);
        QFETCH(bool, apresLaLigne);
        QFETCH(int, reprises);
        BancSession b;
        FautesRobot f;
        f.redemarrageOuverture = true;
        f.demarrageLigne = apresLaLigne;
        b.robot().definirFautes(f);
        b.session.Ferme_Port();
        QVERIFY(b.session.ouvrirPort());
        Chargement c(b.session, b.session.panneau());
        QStringList dites;
        connect(&c, &Chargement::reprise, &c, [&](const QString& m) { dites << m; });
        const BilanChargement bilan = c.Charger(codeDe(4), u"0100"_s, allureDe(rapide));
        QVERIFY2(bilan.reussi(), qPrintable(bilan.message));
        QCOMPARE(bilan.reprises, reprises);
        QCOMPARE(b.robot().eeprom().mid(0x0100, 5), octetsDe(4) + char(0xFF));
        QCOMPARE(dites.size(), reprises);
        if (reprises == 0) {
            QCOMPARE(bilan.message, u"Chargement terminé : 4 octets"_s);
            return;
        }
        const QString reprise =
            u"Le robot a redémarré (avis « RESET ») avant de confirmer le premier octet : "
            u"le chargement reprend à l'adresse 0100 (reprise 1 sur 2)."_s;
        QCOMPARE(dites.first(), reprise);
        QVERIFY(b.messages.contains(reprise)); // the status line
        QCOMPARE(bilan.message,
                 u"Chargement terminé : 4 octets (repris 1 fois après un redémarrage du robot)"_s);
        // The first line was lost to the start; the next pass began again with the address.
        QCOMPARE(b.lignes().mid(0, 3), (Lignes{"AH 01", "AH 01", "AL 00"}));
    }

    // The robot restarts each time the load's first line reaches it: twice is taken up again, a
    // third time stops the load as any restart does, with nothing written.
    void redemarragesAvantLePremierOctet_data() {
        colonneAllure();
        QTest::addColumn<int>("redemarrages");
        QTest::newRow("un, cadencé") << false << 1;
        QTest::newRow("deux, rapide, 4800 bauds") << true << 2;
        QTest::newRow("trois, cadencé") << false << 3;
        QTest::newRow("trois, rapide, 4800 bauds") << true << 3;
    }
    void redemarragesAvantLePremierOctet() {
        QFETCH(bool, rapide);
        QFETCH(int, redemarrages);
        BancSession b;
        // At the line's speed the probe sees each pass's first line before the robot answers.
        if (rapide) b.ligne->bout().definirVitesse(4800);
        const QByteArray avant = b.robot().eeprom();
        int faits = 0;
        QTimer sonde;
        sonde.setInterval(1);
        connect(&sonde, &QTimer::timeout, &sonde, [&] {
            if (faits < redemarrages && compter(b, "AH ") > faits) {
                ++faits;
                b.ligne->redemarrerRobot();
            }
        });
        sonde.start();
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(4), u"0100"_s, allureDe(rapide));
        QCOMPARE(faits, redemarrages);
        QCOMPARE(bilan.reprises, qMin(redemarrages, Chargement::Reprises_Reset));
        if (redemarrages <= Chargement::Reprises_Reset) {
            QVERIFY2(bilan.reussi(), qPrintable(bilan.message));
            QCOMPARE(b.robot().eeprom().mid(0x0100, 5), octetsDe(4) + char(0xFF));
            return;
        }
        QVERIFY(bilan.reset);
        QCOMPARE(bilan.ecrits, 0);
        QCOMPARE(compter(b, "WD "), 0);
        QCOMPARE(b.robot().eeprom(), avant);
        QCOMPARE(bilan.message,
                 u"Chargement interrompu : le robot a redémarré (avis « RESET ») et son adresse est revenue "
                 u"à 0000. Premier octet non confirmé : 0100 (0 octet sur 4 écrit). Rechargez le programme. "
                 u"Le chargement avait déjà repris 2 fois après un redémarrage avant le premier octet."_s);
    }

    // The robot echoes a write with the address it wrote. An echo that names another one means
    // the byte went there: the load stops at that byte, with no second try that would put it in
    // yet another place. An echo that names no address, or the same one with the sixteenth bit
    // set (a 24C256 has fifteen), is taken as before.
    void echoDUneAutreAdresse_data() {
        colonneAllure();
        QTest::addColumn<QByteArray>("echo"); // the robot's answer to the second byte's write
        QTest::addColumn<bool>("reussi");
        QTest::newRow("autre adresse, cadencé") << false << QByteArray("WD 12(0141)") << false;
        QTest::newRow("autre adresse, rapide") << true << QByteArray("WD 12(0141)") << false;
        QTest::newRow("sans adresse") << false << QByteArray("WD 12(") << true;
        QTest::newRow("adresse illisible") << true << QByteArray("WD 12(01") << true;
        QTest::newRow("seizième bit") << false << QByteArray("WD 12(8101)") << true;
        QTest::newRow("minuscules") << true << QByteArray("WD 12(01a1)") << false;
    }
    void echoDUneAutreAdresse() {
        QFETCH(bool, rapide);
        QFETCH(QByteArray, echo);
        QFETCH(bool, reussi);
        BancSession b;
        b.repondre({"AH 01(0100)\r\nOK\r\n", "AL 00(0100)\r\nOK\r\n", "WD 11(0100)\r\nOK\r\n",
                    "AL 01(0101)\r\nOK\r\n", echo + "\r\nOK\r\n", "AL 02(0102)\r\nOK\r\n",
                    "WD 13(0102)\r\nOK\r\n", "AL 03(0103)\r\nOK\r\n"});
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(3), u"0100"_s, allureDe(rapide));
        QCOMPARE(bilan.reussi(), reussi);
        if (reussi) {
            QCOMPARE(bilan.message, u"Chargement terminé : 3 octets"_s);
            return;
        }
        QCOMPARE(bilan.ecrits, 1);
        QCOMPARE(compter(b, "WD "), 2);
        QCOMPARE(bilan.message,
                 u"Chargement arrêté : le robot a écrit l'octet de l'adresse 0101 à l'adresse %1 "
                 u"(écho « %2 »). Son adresse n'est plus sûre et rien n'est écrit à l'aveugle "
                 u"(1 octet sur 3 écrit). Vérifiez le robot, puis rechargez le programme."_s.arg(
                     QString::fromLatin1(echo.mid(6, 4)).toUpper(), QString::fromLatin1(echo)));
    }

    // The same against the simulated robot: a pointer that jumped after the first byte puts the
    // second elsewhere, and the load says so; a robot that names no address loads as always.
    void ecritureDecalee_data() {
        QTest::addColumn<bool>("sansAdresse");
        QTest::newRow("adresse nommée") << false;
        QTest::newRow("écho sans adresse") << true;
    }
    void ecritureDecalee() {
        QFETCH(bool, sansAdresse);
        BancSession b;
        b.ligne->bout().definirVitesse(4800);
        FautesRobot f;
        f.echoSansAdresse = sansAdresse;
        b.robot().definirFautes(f);
        Quand saut([&] { return compter(b, "WD ") >= 1; },
                   [&] {
                       FautesRobot g = f;
                       g.decalageEcriture = sansAdresse ? 0 : 0x40;
                       b.robot().definirFautes(g);
                   });
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(4), u"0113"_s, Allure::Rapide);
        QVERIFY(saut.Fait);
        if (sansAdresse) {
            QVERIFY2(bilan.reussi(), qPrintable(bilan.message));
            QCOMPARE(b.robot().eeprom().mid(0x0113, 4), octetsDe(4));
            return;
        }
        QVERIFY(!bilan.reussi());
        QCOMPARE(bilan.ecritAilleurs, u"0154"_s);
        QCOMPARE(quint8(b.robot().eeprom().at(0x0154)), quint8(0x12));
        QVERIFY2(bilan.message.startsWith(u"Chargement arrêté : le robot a écrit l'octet de l'adresse 0114 à "
                                          u"l'adresse 0154 (écho « WD 12(0154) »)."_s),
                 qPrintable(bilan.message));
    }

    // The line goes during the third write: the load stops at once and says where.
    void liaisonPerdue_data() {
        colonneAllure();
        QTest::newRow("cadencé") << false;
        QTest::newRow("rapide, 4800 bauds") << true;
    }
    void liaisonPerdue() {
        QFETCH(bool, rapide);
        BancSession b;
        if (rapide) b.ligne->bout().definirVitesse(4800);
        Quand coupure([&] { return compter(b, "WD ") >= 3; }, [&] { b.ligne->raccrocher(); });
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(8), u"0100"_s, allureDe(rapide));
        QVERIFY(bilan.liaisonPerdue);
        QCOMPARE(bilan.ecrits, 2);
        QVERIFY(bilan.message.startsWith(
            u"Chargement interrompu : liaison perdue avec le robot avant l'adresse 0102"_s));
    }

    // The end of the EEPROM: a load may fill it up to 7FFF and never wrap onto the option bytes.
    // The refusal is checked word for word, in the singular and the plural of both counts.
    void finDeLEeprom_data() {
        QTest::addColumn<int>("octets");
        QTest::addColumn<QString>("depart");
        QTest::addColumn<QString>("refus"); // empty: the load goes ahead
        QTest::newRow("un octet a 7FFF") << 1 << u"7FFF"_s << QString();
        QTest::newRow("deux octets a 7FFF")
            << 2 << u"7FFF"_s
            << u"Chargement refusé : 2 octets à partir de 7FFF dépassent la fin de l'EEPROM (7FFF) de 1 octet."_s;
        QTest::newRow("un octet a 8000")
            << 1 << u"8000"_s
            << u"Chargement refusé : 1 octet à partir de 8000 dépasse la fin de l'EEPROM (7FFF) de 1 octet."_s;
        QTest::newRow("quatre octets a 7FFE")
            << 4 << u"7FFE"_s
            << u"Chargement refusé : 4 octets à partir de 7FFE dépassent la fin de l'EEPROM (7FFF) de 2 octets."_s;
        QTest::newRow("un octet a ffff, en minuscules")
            << 1 << u"ffff"_s
            << u"Chargement refusé : 1 octet à partir de FFFF dépasse la fin de l'EEPROM (7FFF) de 32768 octets."_s;
    }
    void finDeLEeprom() {
        QFETCH(int, octets);
        QFETCH(QString, depart);
        QFETCH(QString, refus);
        BancSession b;
        const QByteArray avant = b.robot().eeprom();
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(octets, 0x42), depart);
        QCOMPARE(bilan.refuse, !refus.isEmpty());
        QCOMPARE(b.robot().eeprom().left(6), avant.left(6));
        if (!refus.isEmpty()) {
            QCOMPARE(bilan.message, refus);
            QVERIFY(b.lignes().isEmpty());
        } else {
            QVERIFY2(bilan.reussi(), qPrintable(bilan.message));
            QCOMPARE(quint8(b.robot().eeprom().at(0x7FFF)), quint8(0x42));
        }
    }

    void refus_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("depart");
        QTest::addColumn<QString>("message");
        QTest::newRow("rien de compile") << Texte_Initial_Code << u"0100"_s << u"Rien à charger"_s;
        QTest::newRow("adresse de trois chiffres")
            << codeDe(1) << u"100"_s << u"Chargement refusé : l'adresse"_s;
        QTest::newRow("adresse non hexadecimale")
            << codeDe(1) << u"01G0"_s << u"Chargement refusé : l'adresse"_s;
    }
    void refus() {
        QFETCH(QString, code);
        QFETCH(QString, depart);
        QFETCH(QString, message);
        BancSession b;
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(code, depart);
        QVERIFY(bilan.refuse);
        QVERIFY2(bilan.message.startsWith(message), qPrintable(bilan.message));
        QVERIFY(b.lignes().isEmpty());
    }

    void portFerme() {
        BancSession b;
        b.session.Ferme_Port();
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(1), u"0100"_s);
        QVERIFY(bilan.refuse);
        QVERIFY(bilan.message.startsWith(u"Chargement refusé : le port est fermé"_s));
    }

    // Another sequence holds the robot's pointer: the load does not start and writes nothing.
    void occupe() {
        BancSession b;
        std::unique_ptr<Exclusivite> autre = b.session.reserver(u"Pic Options"_s);
        Chargement c(b.session, b.session.panneau());
        const BilanChargement bilan = c.Charger(codeDe(2), u"0100"_s);
        QVERIFY(bilan.refuse);
        QVERIFY(b.messages.last().startsWith(u"« Load » refusé : « Pic Options » est en cours"_s));
        QVERIFY(b.lignes().isEmpty());
    }

    // "Annuler" stops the load before its next byte; the byte in progress is finished.
    void annulation_data() {
        colonneAllure();
        QTest::newRow("cadencé") << false;
        QTest::newRow("rapide, 4800 bauds") << true;
    }
    void annulation() {
        QFETCH(bool, rapide);
        BancSession b;
        if (rapide) b.ligne->bout().definirVitesse(4800);
        Chargement c(b.session, b.session.panneau());
        Quand annuler([&] { return compter(b, "WD ") >= 1; }, [&] { c.Annuler(); });
        const BilanChargement bilan = c.Charger(codeDe(6), u"0100"_s, allureDe(rapide));
        QVERIFY(bilan.annule);
        QCOMPARE(bilan.ecrits, 1);
        QCOMPARE(bilan.message, u"Chargement annulé avant l'adresse 0101 : 1 octet sur 6 écrit."_s);
        QCOMPARE(b.robot().eeprom().mid(0x0100, 2), QByteArray("\x11\xFF", 2));
    }

    // "END" during a load is not refused: the load stops at its next step, sends nothing more,
    // says where it stopped, and only then do the ten "S" go. Every byte the robot took stands at
    // its address; the one in progress may be there, unconfirmed.
    void arretPendantUnChargement_data() {
        QTest::addColumn<bool>("rapide");
        QTest::addColumn<QByteArray>("quand"); // the line the robot has just received
        QTest::addColumn<QString>("premier");  // the first byte not confirmed
        QTest::addColumn<int>("ecrits");
        for (bool rapide : {false, true}) {
            const char* allure = rapide ? "rapide, 4800 bauds" : "cadencé";
            QTest::addRow("%s, pendant AH", allure) << rapide << QByteArray("AH 01") << u"0100"_s << 0;
            QTest::addRow("%s, pendant une écriture", allure)
                << rapide << QByteArray("WD 12") << u"0101"_s << 1;
            QTest::addRow("%s, pendant le pas d'adresse", allure)
                << rapide << QByteArray("AL 02") << u"0102"_s << 2;
        }
    }
    void arretPendantUnChargement() {
        QFETCH(bool, rapide);
        QFETCH(QByteArray, quand);
        QFETCH(QString, premier);
        QFETCH(int, ecrits);
        BancSession b;
        if (rapide) b.ligne->bout().definirVitesse(4800);
        const QByteArray avant = b.robot().eeprom();
        Chargement c(b.session, b.session.panneau());
        qsizetype aLArret = -1;
        Quand arret([&] { return b.lignes().contains(quand); },
                    [&] {
                        aLArret = b.lignes().size();
                        QCOMPARE(c.Arreter(), Session::DepartArret::ApresSequence);
                    });
        const BilanChargement bilan = c.Charger(codeDe(8), u"0100"_s, allureDe(rapide));
        QVERIFY(arret.Fait);
        QVERIFY(!bilan.reussi());
        QCOMPARE(bilan.arretePar, u"END"_s);
        QCOMPARE(bilan.ecrits, ecrits);
        QVERIFY2(bilan.message.startsWith(
                     u"Chargement arrêté par « END » : premier octet non confirmé %1"_s.arg(premier)),
                 qPrintable(bilan.message));
        QTRY_COMPARE(compter(b, "S"), 10);
        // Nothing of the load went out once the stop was asked for.
        QCOMPARE(b.lignes().mid(aLArret), Lignes(10, "S"));
        const qsizetype fin = b.messages.indexOf(u"Robot arrêté : « S » envoyé 10 fois."_s);
        QVERIFY(fin > b.messages.indexOf(bilan.message));
        // Each byte sent went to its own address, in order; nothing past them was touched.
        const int envoyes = compter(b, "WD ");
        QVERIFY(envoyes == ecrits || envoyes == ecrits + 1);
        QByteArray attendu = avant;
        attendu.replace(0x0100, envoyes, octetsDe(envoyes));
        QCOMPARE(b.robot().eeprom(), attendu);
        QVERIFY(!b.session.occupee());
    }

    // RUN_IN sets the address again and starts the robot there; END sends ten "S", 100 ms apart.
    void lancementEtArret() {
        BancSession b;
        Chargement c(b.session, b.session.panneau());
        // The robot runs what it holds: a loop on itself keeps it running.
        b.robot().ecrireEeprom(0x0200, QByteArray("\x0E\x02\x0D\x00", 4));
        QString message;
        QVERIFY(c.Lancer(u"0200"_s, &message));
        QCOMPARE(message, u"Programme lancé à l'adresse 0200."_s);
        QVERIFY(b.robot().enMarche());
        QCOMPARE(b.robot().adresseMarche(), 0x0200);
        const qsizetype avant = b.lignes().size();
        QCOMPARE(c.Arreter(), Session::DepartArret::Immediat);
        QCOMPARE(b.lignes().mid(avant), Lignes(10, "S"));
        QVERIFY(!b.robot().enMarche());
        const QList<BoutRobot::LigneRecue>& l = b.ligne->lignesDatees();
        using namespace std::chrono;
        for (qsizetype i = avant + 1; i < l.size(); ++i)
            QVERIFY(duration_cast<milliseconds>(l[i].quand - l[i - 1].quand).count() >= 100);
        QCOMPARE(b.messages.last(), u"Robot arrêté : « S » envoyé 10 fois."_s);
    }
};

QTEST_GUILESS_MAIN(TstChargement)
#include "tst_chargement.moc"
