// The session on its own, against the simulated robot in the same process: the receive path into
// the zones, the send and its acknowledgement, the waits, and the one owner of the robot's pointer.
#include "BancSession.h"
#include "Quand.h"

#include "link/Reception.h"
#include "session/Capteurs.h"
#include "texte/Texte.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

class TstSession : public QObject {
    Q_OBJECT
private slots:
    // Opening the port empties the send, receive and ASCII-code zones and drops what the robot
    // said before (its "RESET" of the start); the hidden and backup zones keep their texts.
    void ouverture() {
        BancSession b;
        QVERIFY(b.session.PortOpen());
        QVERIFY(b.session.receptionActive());
        b.session.Text9.definir(u"gardé"_s);
        b.session.Text1.definir(u"x"_s);
        b.ligne->envoyerDuRobot("avant\r\n");
        QTRY_VERIFY(b.session.Text5.texte().contains(u"avant"_s));
        b.session.Ferme_Port();
        QVERIFY(!b.session.receptionActive());
        b.ligne->envoyerDuRobot("pendant la fermeture\r\n");
        QVERIFY(b.session.ouvrirPort());
        QCOMPARE(b.session.Text1.texte(), QString());
        QCOMPARE(b.session.Text5.texte(), QString());
        QCOMPARE(b.session.Text2.texte(), QString());
        QVERIFY(b.session.Text9.texte().startsWith(u"gardé"_s));
        QCOMPARE(b.session.Text8.texte(), u"BACKUP WIN\r\n"_s);
    }

    // Whatever comes in, in whatever pieces, the zones hold what the receive rules give for each
    // read: the session appends what it can, and the result is the same as rebuilding them.
    void zonesCommeLesRegles() {
        BancSession b;
        QString zone = b.session.Text5.texte(), cachee = b.session.Text9.texte(),
                sauvegarde = b.session.Text8.texte();
        QRandomGenerator aleas(20261222);
        const QByteArray morceaux[] = {"OK\r\n", "abc", "RESET", "RES", "ET\r\n", QByteArray(700, 'x'),
                                       QByteArray(3000, 'y'), "\r", "\n", "\xE9\x80"};
        for (int i = 0; i < 80; ++i) {
            const QByteArray m = morceaux[aleas.bounded(int(std::size(morceaux)))];
            Reception::Ajouter(zone, cachee, sauvegarde, Texte::depuisOctets(m));
            const qint64 lus = b.ligne->octetsLus() + m.size();
            b.ligne->envoyerDuRobot(m);
            QTRY_COMPARE(b.ligne->octetsLus(), lus);
            QCOMPARE(b.session.Text5.texte(), zone);
            QCOMPARE(b.session.Text9.texte(), cachee);
            QCOMPARE(b.session.Text8.texte(), sauvegarde);
            QCOMPARE(b.session.Text2.texte(), Reception::CodesAscii(zone));
        }
    }

    // The ASCII-code zone is appended to while the receive zone only grows, and rebuilt from it
    // after anything else changed it (a rewritten report, a clear): either way it is exactly the
    // codes of the receive zone as the last input left it.
    void codesAscii() {
        BancSession b;
        b.ligne->envoyerDuRobot("OK\r\n");
        QTRY_COMPARE(b.session.Text2.texte(), u" 79  75  13  10 "_s);
        b.ligne->envoyerDuRobot("A");
        QTRY_COMPARE(b.session.Text2.texte(), u" 79  75  13  10  65 "_s);
        b.session.Text5.definir(u"Z"_s);
        b.ligne->envoyerDuRobot("B");
        QTRY_COMPARE(b.session.Text5.texte(), u"ZB"_s);
        QCOMPARE(b.session.Text2.texte(), u" 90  66 "_s);
    }

    // A zone is emptied before an append only when it holds more than its limit: the receive
    // zone at 5000 characters, the hidden reply zone at 500, keep their text and grow by the read;
    // one character more, and they hold the read alone (the codes zone then only its codes).
    void limitesDesZones_data() {
        QTest::addColumn<int>("zone");
        QTest::addColumn<int>("cachee");
        QTest::addColumn<QString>("zoneApres");
        QTest::addColumn<QString>("cacheeApres");
        const QString z = QString(Reception::Limite_Zone, u'a'), c = QString(Reception::Limite_Cachee, u'c');
        QTest::newRow("5000 et 500 gardés") << 5000 << 500 << z + u"xyz"_s << c + u"xyz"_s;
        QTest::newRow("5001 vidée, 500 gardée") << 5001 << 500 << u"xyz"_s << c + u"xyz"_s;
        QTest::newRow("5000 gardée, 501 vidée") << 5000 << 501 << z + u"xyz"_s << u"xyz"_s;
        QTest::newRow("5001 et 501 vidées") << 5001 << 501 << u"xyz"_s << u"xyz"_s;
    }
    void limitesDesZones() {
        QFETCH(int, zone);
        QFETCH(int, cachee);
        BancSession b;
        b.session.Text5.definir(QString(zone, u'a'));
        b.session.Text9.definir(QString(cachee, u'c'));
        b.ligne->envoyerDuRobot("xyz");
        QTRY_VERIFY(b.session.Text5.texte().endsWith(u"xyz"_s));
        QTEST(b.session.Text5.texte(), "zoneApres");
        QTEST(b.session.Text9.texte(), "cacheeApres");
        QCOMPARE(b.session.Text2.texte(), Reception::CodesAscii(b.session.Text5.texte()));
        QCOMPARE(b.session.Text8.texte(), u"BACKUP WIN\r\n"_s);
    }

    // Held still, the receive path leaves what arrives at the port, and reads it once it goes on.
    void receptionSuspendue() {
        BancSession b;
        b.session.suspendreReception();
        b.ligne->envoyerDuRobot("abc");
        QTRY_VERIFY(b.ligne->InBufferCount() > 0);
        QCoreApplication::processEvents();
        QCOMPARE(b.session.Text5.texte(), QString());
        b.session.reprendreReception();
        QTRY_COMPARE(b.session.Text5.texte(), u"abc"_s);
    }

    void reset() {
        BancSession b;
        b.ligne->envoyerDuRobot("abc");
        QTRY_COMPARE(b.session.Text5.texte(), u"abc"_s);
        const int avant = b.session.resets();
        b.ligne->envoyerDuRobot("xxRESETyy");
        QTRY_COMPARE(b.session.Text5.texte(), u"xxRESETyy"_s);
        QCOMPARE(b.session.Text8.texte(), u"abc"_s);
        QCOMPARE(b.session.Text9.texte(), u"xxRESETyy"_s);
        QCOMPARE(b.session.resets(), avant + 1);
    }

    // A replaced text says where it starts to differ from the old one: a box redoes only that.
    void debutDUnRemplacement_data() {
        QTest::addColumn<QString>("ancien");
        QTest::addColumn<QString>("nouveau");
        QTest::addColumn<qsizetype>("debut");
        QTest::newRow("mot réécrit à la fin") << u"abCAPTEUR = $F0"_s << u"abCapteur= $F0"_s << qsizetype(3);
        QTest::newRow("raccourci") << u"abc"_s << u"ab"_s << qsizetype(2);
        QTest::newRow("allongé") << u"ab"_s << u"abc"_s << qsizetype(2);
        QTest::newRow("tout autre") << u"abc"_s << u"xbc"_s << qsizetype(0);
        QTest::newRow("vidé") << u"abc"_s << QString() << qsizetype(0);
    }
    void debutDUnRemplacement() {
        QFETCH(QString, ancien);
        QFETCH(QString, nouveau);
        Zone z(ancien);
        QList<qsizetype> debuts;
        QObject::connect(&z, &Zone::remplace, [&](qsizetype d, bool) { debuts << d; });
        z.definir(nouveau);
        QCOMPARE(z.texte(), nouveau);
        QFETCH(qsizetype, debut);
        QCOMPARE(debuts, QList<qsizetype>{debut});
        z.definir(nouveau); // the same text again changes nothing
        QCOMPARE(debuts.size(), 1);
    }

    // A part replaced in place says where it starts, and nothing is said of a change that changes
    // nothing.
    void remplacementEnPlace_data() {
        QTest::addColumn<QString>("ancien");
        QTest::addColumn<qsizetype>("debut");
        QTest::addColumn<qsizetype>("longueur");
        QTest::addColumn<QString>("par");
        QTest::addColumn<QString>("nouveau");
        QTest::addColumn<QList<qsizetype>>("debuts");
        QTest::newRow("mot réécrit") << u"abCAPTEUR = $F0"_s << qsizetype(2) << qsizetype(8) << u"Capteur"_s
                                     << u"abCapteur= $F0"_s << QList<qsizetype>{2};
        QTest::newRow("à la fin") << u"ab"_s << qsizetype(2) << qsizetype(0) << u"cd"_s << u"abcd"_s
                                  << QList<qsizetype>{2};
        QTest::newRow("longueur bornée à la fin")
            << u"abc"_s << qsizetype(1) << qsizetype(10) << u"x"_s << u"ax"_s << QList<qsizetype>{1};
        QTest::newRow("rien") << u"ab"_s << qsizetype(1) << qsizetype(0) << QString() << u"ab"_s
                              << QList<qsizetype>{};
    }
    void remplacementEnPlace() {
        QFETCH(QString, ancien);
        QFETCH(qsizetype, debut);
        QFETCH(qsizetype, longueur);
        QFETCH(QString, par);
        Zone z(ancien);
        QList<qsizetype> debuts;
        QObject::connect(&z, &Zone::remplace, [&](qsizetype d, bool) { debuts << d; });
        z.remplacer(debut, longueur, par);
        QTEST(z.texte(), "nouveau");
        QTEST(debuts, "debuts");
        QCOMPARE(z.revision(), quint64(debuts.size()));
    }

    // Sensor reports rewritten in the receive zone, and the ASCII-code zone: it changes only with
    // an input, and then it is exactly the codes of the receive zone as that input left it,
    // whatever the sensor step rewrote since the input before, however wide the codes around the
    // report, through the bit-8 pause, the zone's limit, a "RESET" and a sender's clear.
    void codesApresDesRapports_data() {
        QTest::addColumn<QByteArrayList>("lectures"); // an empty one: a sender empties the zone
        QTest::addColumn<int>("rapports");
        QTest::addColumn<QString>("zone"); // after one more input, the reports all handled
        QTest::newRow("une entrée après le rapport")
            << QByteArrayList{"ab", "CAPTEUR = $18\r\n", "cd"} << 1 << u"abCapteur= $18\r\ncd."_s;
        QTest::newRow("deux rapports d'une lecture")
            << QByteArrayList{"CAPTEUR = $18\r\nCAPTEUR = $58\r\n", "x"} << 2
            << u"Capteur= $18\r\nCapteur= $58\r\nx."_s;
        QTest::newRow("codes de toutes largeurs autour")
            << QByteArrayList{"\t\xE9 ", "CAPTEUR = $D8\t\xE9\x80\r\n", "z"} << 1
            << u"\t\u00E9 Capteur= $D8\t\u00E9\u20AC\r\nz."_s;
        QTest::newRow("pause du bit 8, des entrées pendant")
            << QByteArrayList{"CAPTEUR = $10\r\n", "pendant", " la pause"} << 1
            << u"Capteur= $10\r\npendant la pause."_s;
        QTest::newRow("mot coupé entre deux lectures")
            << QByteArrayList{"CAPT", "EUR = $98\r\n", "y"} << 1 << u"Capteur= $98\r\ny."_s;
        QTest::newRow("zone pleine après le rapport")
            << QByteArrayList{QByteArray(4990, 'a'), "CAPTEUR = $18\r\n", "b"} << 1 << u"b."_s;
        QTest::newRow("RESET après le rapport")
            << QByteArrayList{"CAPTEUR = $18\r\n", "xxRESETyy"} << 1 << u"xxRESETyy."_s;
        QTest::newRow("zone vidée après le rapport")
            << QByteArrayList{"ab", "CAPTEUR = $18\r\n", "", "cd"} << 1 << u"cd."_s;
    }
    void codesApresDesRapports() {
        QFETCH(QByteArrayList, lectures);
        BancSession b;
        Session& s = b.session;
        qint64 lusAuDernierChangement = 0;
        QStringList fautes;
        auto verifier = [&] {
            if (b.ligne->octetsLus() == lusAuDernierChangement) fautes << u"changée sans entrée"_s;
            lusAuDernierChangement = b.ligne->octetsLus();
            if (s.Text2.texte() != Reception::CodesAscii(s.Text5.texte()))
                fautes << u"codes faux pour « %1 »"_s.arg(s.Text5.texte().right(40));
        };
        QObject::connect(&s.Text2, &Zone::ajoute, verifier);
        QObject::connect(&s.Text2, &Zone::remplace, verifier);
        lectures << ".";
        for (qsizetype i = 0; i < lectures.size(); ++i) {
            if (i == lectures.size() - 1) {
                QFETCH(int, rapports);
                QTRY_COMPARE(b.rapports.size(), rapports);
                QTRY_VERIFY(!s.capteurs().enPause());
            }
            if (lectures[i].isEmpty()) {
                s.Text5.vider();
                continue;
            }
            const qint64 lus = b.ligne->octetsLus() + lectures[i].size();
            b.ligne->envoyerDuRobot(lectures[i]);
            QTRY_COMPARE(b.ligne->octetsLus(), lus);
        }
        QTEST(s.Text5.texte(), "zone");
        QVERIFY2(fautes.isEmpty(), qPrintable(fautes.join(u" ; "_s)));
        QCOMPARE(s.Text2.texte(), Reception::CodesAscii(s.Text5.texte()));
    }

    // The waits never end early, also while other events wake the loop all the time (the robot
    // talking, the windows repainting): the exact wake-up of a wait's end must not come before it.
    void attentesJamaisEnAvance_data() {
        QTest::addColumn<bool>("delay");
        QTest::newRow("sleep") << false;
        QTest::newRow("Delay") << true;
    }
    void attentesJamaisEnAvance() {
        QFETCH(bool, delay);
        BancSession b;
        QTimer agitation;
        agitation.setInterval(3);
        agitation.start();
        for (int i = 0; i < 15; ++i) {
            QElapsedTimer chrono;
            chrono.start();
            if (delay)
                b.session.Delay(10);
            else
                b.session.sleep(10);
            QVERIFY2(chrono.nsecsElapsed() >= 10'000'000, qPrintable(QString::number(chrono.nsecsElapsed())));
        }
    }

    // What the exact wake-up arms, read back at once: a wake-up armed for 10 ms has at most 10 ms
    // left, and no less than 10 ms minus the time the arming and the reading took. A wake-up a
    // millisecond off is seen whatever the machine's load, which a wait's lateness is not.
    void reveilArme_data() {
        QTest::addColumn<int>("ms");
        QTest::newRow("10 ms") << 10;
        QTest::newRow("1 ms") << 1;
        QTest::newRow("1,5 s") << 1500;
    }
    void reveilArme() {
        QFETCH(int, ms);
        using namespace std::chrono;
        ReveilExact reveil;
        if (!reveil.exact()) QSKIP("no exact wake-up on this system");
        QVERIFY(!reveil.resteArme());
        QTimer minuterie;
        minuterie.setSingleShot(true);
        // A preemption between the two calls only widens the bound; the tightest of a few tries
        // is kept.
        nanoseconds reste{}, duree = nanoseconds::max();
        for (int essai = 0; essai < 20 && duree > microseconds(100); ++essai) {
            QElapsedTimer chrono;
            chrono.start();
            reveil.demarrer(minuterie, ms);
            const std::optional<nanoseconds> r = reveil.resteArme();
            const nanoseconds d(chrono.nsecsElapsed());
            QVERIFY(r);
            if (d < duree) {
                duree = d;
                reste = *r;
            }
        }
        QVERIFY2(reste <= milliseconds(ms), qPrintable(QString::number(reste.count())));
        QVERIFY2(reste >= milliseconds(ms) - duree,
                 qPrintable(u"%1 ns left, %2 ns to arm"_s.arg(reste.count()).arg(duree.count())));
        QVERIFY(minuterie.isActive());
        // Started again, the wake-up moves with the timer.
        reveil.demarrer(minuterie, ms + 100);
        QVERIFY(reveil.resteArme() > milliseconds(ms + 99));
    }

    // The receive tick sleeps while the line is quiet, and bytes wake it.
    void tickEndormi() {
        BancSession b;
        QTRY_VERIFY(!b.session.Timer1.isActive());
        QVERIFY(b.session.receptionActive());
        b.ligne->envoyerDuRobot("OK\r\n");
        QTRY_COMPARE(b.session.Text5.texte(), u"OK\r\n"_s);
        QTRY_VERIFY(!b.session.Timer1.isActive());
    }

    void envoi() {
        BancSession b;
        b.session.Text1.definir(u"MF1\r"_s);
        b.session.Compteur_Ack = 7;
        QVERIFY(b.session.Command2_Click());
        QCOMPARE(b.session.Compteur_Ack, qint16(0));
        QVERIFY(b.attendreLignes(1));
        QCOMPARE(b.lignes(), QList<QByteArray>{"MF1"});
        // Without "Clear After Send" the text stays, and goes again.
        QCOMPARE(b.session.Text1.texte(), u"MF1\r"_s);
        b.session.Effacer_Apres_Envoi = true;
        QVERIFY(b.session.Command2_Click());
        QCOMPARE(b.session.Text1.texte(), QString());
        QVERIFY(b.attendreLignes(2));
    }

    void envoiPortFerme() {
        BancSession b;
        b.session.Ferme_Port();
        QVERIFY(!b.session.envoyer(u"MF1\r"_s));
        QVERIFY(b.messages.last().startsWith(u"Port fermé"_s));
        QCOMPARE(b.session.Text1.texte(), u"MF1\r"_s);
    }

    // GetAck: "OK" already there counts at once; no reply gives 3 after 20 waits of 10 ms (never
    // earlier), and a second GetAck after the same send checks once and gives 3.
    void acquittement() {
        BancSession b;
        b.session.Text5.definir(u"xOKx"_s);
        QCOMPARE(b.session.GetAck(), 1);
        b.robot().definirFautes({.muet = true});
        b.session.Text1.definir(u"MF1\r"_s);
        b.session.Text5.vider();
        b.session.Command2_Click();
        QElapsedTimer chrono;
        chrono.start();
        QCOMPARE(b.session.GetAck(), 3);
        QVERIFY(chrono.elapsed() >= 200);
        QCOMPARE(b.session.Compteur_Ack, qint16(21));
        chrono.restart();
        QCOMPARE(b.session.GetAck(), 3);
        QCOMPARE(b.session.Compteur_Ack, qint16(22));
        QVERIFY(chrono.elapsed() < 200);
    }

    void envoiConfirme() {
        BancSession b;
        b.session.Text5.definir(u"OK ancien"_s);
        QCOMPARE(b.session.EnvoyerConfirme(u"ADR H0100\r\n"_s), 1);
        QCOMPARE(b.robot().adresseCourante(), 0x0100);
        QVERIFY(!b.session.Text5.texte().contains(u"ancien"_s));
    }

    // One flag and one timer for every sleep: a sleep started inside another re-arms the timer
    // with its own duration, and both end when it expires. A wait never ends early.
    void sleepImbrique() {
        BancSession b;
        QElapsedTimer chrono;
        chrono.start();
        qint64 interieur = -1;
        QTimer::singleShot(5, &b.session, [&] {
            QElapsedTimer c;
            c.start();
            b.session.sleep(30);
            interieur = c.elapsed();
        });
        b.session.sleep(2000);
        QVERIFY(interieur >= 30);
        QVERIFY(chrono.elapsed() >= 35);
        QVERIFY2(chrono.elapsed() < 2000, "the outer sleep ended with the inner one's timer");
    }

    void delaiBornes_data() {
        QTest::addColumn<int>("demande");
        QTest::addColumn<int>("intervalle");
        QTest::newRow("0 attend 1 ms") << 0 << 1;
        QTest::newRow("negatif attend 1 ms") << -5 << 1;
        QTest::newRow("ordinaire") << 25 << 25;
    }
    void delaiBornes() {
        QFETCH(int, demande);
        QFETCH(int, intervalle);
        BancSession b;
        int vu = -1;
        bool demandee = false;
        QObject::connect(&b.session, &Session::delaiDemande, [&] { demandee = true; });
        QTimer::singleShot(0, &b.session, [&] { vu = b.session.Timer_Delay.interval(); });
        QElapsedTimer chrono;
        chrono.start();
        b.session.Delay(demande);
        QVERIFY(demandee);
        QVERIFY(chrono.elapsed() >= intervalle);
        if (vu >= 0) QCOMPARE(vu, intervalle);
    }

    // The wait on the robot's answer ends with the input that brings what it looks for, well
    // before its ceiling; without it, never before its time-out; at the program's end, at once.
    void attenteReception() {
        BancSession b;
        auto ok = [](const QString& t) { return t.contains(u"OK"_s); };
        b.session.Text5.definir(u"OK"_s);
        QVERIFY(b.session.attendreReception(ok, 0));
        b.session.viderReception();
        b.session.envoyer(u"AL 05\r"_s);
        QElapsedTimer chrono;
        chrono.start();
        QVERIFY(b.session.attendreReception(ok, 60000));
        QVERIFY(chrono.elapsed() < 60000);
        QVERIFY(b.session.Text5.texte().contains(u"AL 05(0005)"_s));
        chrono.restart();
        QVERIFY(!b.session.attendreReception([](const QString& t) { return t.contains(u"jamais"_s); }, 80));
        QVERIFY(chrono.elapsed() >= 80);
        b.session.viderReception();
        b.session.Fin_Programme = true;
        chrono.restart();
        QVERIFY(!b.session.attendreReception(ok, 60000));
        QVERIFY(chrono.elapsed() < 60000);
    }

    // How long a line and its answer may take: twice their wire time at the settings' speed and
    // framing, plus the margin; a speed that cannot be read counts as the slowest listed.
    void delaiReponse_data() {
        QTest::addColumn<QString>("reglages");
        QTest::addColumn<int>("caracteres");
        QTest::addColumn<int>("delai");
        QTest::newRow("4800 8N1") << u"4800,N,8,1"_s << 46 << 192 + Session::Marge_Reponse_ms;
        QTest::newRow("9600 7E2, onze bits") << u"9600,E,7,2"_s << 46 << 106 + Session::Marge_Reponse_ms;
        QTest::newRow("115200 8N1") << u"115200,N,8,1"_s << 38 << 7 + Session::Marge_Reponse_ms;
        QTest::newRow("vitesse illisible") << u"x,N,8,1"_s << 38 << 6910 + Session::Marge_Reponse_ms;
    }
    void delaiReponse() {
        QFETCH(QString, reglages);
        QFETCH(int, caracteres);
        QFETCH(int, delai);
        Session s;
        ReglagesLiaison r;
        r.reglages = reglages;
        s.definirReglages(r);
        QCOMPARE(s.delaiReponse(caracteres), delai);
    }

    // The one owner of the robot's pointer: while a sequence holds it, every other sender is
    // refused with a word, and the sequence itself goes on; once it lets go, all goes again.
    void exclusivite() {
        BancSession b;
        std::unique_ptr<Exclusivite> j = b.session.reserver(u"Load"_s);
        QVERIFY(j);
        QVERIFY(!b.session.reserver(u"Pic Options"_s));
        QVERIFY(b.messages.last().startsWith(u"« Pic Options » refusé : « Load » est en cours"_s));
        QVERIFY(!b.session.envoyer(u"MF1\r"_s));
        QVERIFY(b.messages.last().contains(u"« Load » est en cours"_s));
        QCOMPARE(b.session.Text1.texte(), u"MF1\r"_s); // what the user typed stays
        QCOMPARE(b.session.EnvoyerConfirme(u"ADR H0000\r\n"_s), 3);
        QVERIFY(b.session.envoyer(u"AH 01\r"_s, j.get()));
        QVERIFY(b.attendreLignes(1));
        QCOMPARE(b.lignes(), QList<QByteArray>{"AH 01"});
        j.reset();
        QVERIFY(b.session.envoyer(u"MF1\r"_s));
        QVERIFY(b.attendreLignes(2));
    }

    // No sequence that moves the pointer starts while a script runs, and no script during one.
    void exclusiviteEtScript() {
        BancSession b;
        b.session.definirScriptEnCours(true);
        QVERIFY(!b.session.reserver(u"Load"_s));
        QVERIFY(b.messages.last().contains(u"un script tourne"_s));
        QVERIFY(b.session.envoyer(u"MF1\r"_s)); // other senders mix with a script as always
        b.session.definirScriptEnCours(false);
        QVERIFY(b.session.reserver(u"Load"_s));
    }

    // A sequence learns that it must stop: the line lost, or the robot restarted ("RESET").
    void arretDUneSequence() {
        BancSession b;
        std::unique_ptr<Exclusivite> j = b.session.reserver(u"Load"_s);
        QCOMPARE(j->arret(), Exclusivite::Arret::Aucun);
        b.ligne->redemarrerRobot();
        QTRY_COMPARE(j->arret(), Exclusivite::Arret::Reset);
        j.reset();
        j = b.session.reserver(u"Load"_s);
        b.ligne->raccrocher();
        QCOMPARE(j->arret(), Exclusivite::Arret::LiaisonPerdue);
        // What happened to the robot says more than a stop the user asked for.
        j->demanderArret(Exclusivite::Arret::Fermeture);
        QCOMPARE(j->arret(), Exclusivite::Arret::LiaisonPerdue);
        b.session.terminer();
        QCOMPARE(j->arret(), Exclusivite::Arret::FinProgramme);
    }

    // The robot's stop is never refused. A sequence that holds the pointer is told to stop and
    // may send nothing more; nothing else starts meanwhile; the stop's lines go once the sequence
    // has let go. With nothing held they go at once, and a stop during a stop runs inside it.
    void arretDuRobot() {
        BancSession b;
        std::unique_ptr<Exclusivite> j = b.session.reserver(u"AdrH"_s);
        QCOMPARE(b.session.arreterRobot(u"END"_s), Session::DepartArret::ApresSequence);
        QCOMPARE(j->arret(), Exclusivite::Arret::ArretRobot);
        QCOMPARE(j->arretePar(), u"END"_s);
        QCOMPARE(b.messages.last(),
                 u"« END » : « AdrH » s'arrête à sa prochaine étape, puis « S » part 10 fois."_s);
        QCOMPARE(b.session.arreterRobot(u"Stop"_s), Session::DepartArret::DejaDemande);
        QVERIFY(!b.session.envoyer(u"AH 01\r"_s, j.get()));
        QCOMPARE(b.session.EnvoyerConfirme(u"AH 01\r"_s, j.get()), 3);
        j.reset();
        QVERIFY(!b.session.reserver(u"Load"_s));
        QVERIFY2(b.messages.last().startsWith(u"« Load » refusé : l'arrêt du robot (« END »)"_s),
                 qPrintable(b.messages.last()));
        QVERIFY(b.attendreLignes(10));
        QTRY_COMPARE(b.messages.last(), u"Robot arrêté : « S » envoyé 10 fois."_s);
        QCOMPARE(b.lignes(), QList<QByteArray>(10, "S"));
        QVERIFY(!b.session.occupee());

        bool imbrique = false;
        Quand second([&] { return b.lignes().size() >= 12; },
                     [&] { imbrique = b.session.arreterRobot(u"Stop"_s) == Session::DepartArret::Immediat; });
        QCOMPARE(b.session.arreterRobot(u"END"_s), Session::DepartArret::Immediat);
        QVERIFY(imbrique);
        QCOMPARE(b.lignes(), QList<QByteArray>(30, "S"));
        QVERIFY(b.session.reserver(u"Load"_s));
    }
};

QTEST_GUILESS_MAIN(TstSession)
#include "tst_session.moc"
