// A script run on the session alone, with the simulated robot in the same process and no window:
// what the robot receives, and when.
#include "automaton/Interpreteur.h"
#include "session/tests/BancSession.h"
#include "session/tests/Quand.h"

#include <QTest>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// The window's side of a run, reduced to what the run reads and shows.
class Vue : public VueAutomate {
public:
    QString Texte;
    QString StepMs = u"5"_s;
    QList<Etat> Etats;
    QString texteEditeur() const override { return Texte; }
    QString texteStepMs() const override { return StepMs; }
    void selectionnerLigne(int, int) override {}
    void focusEditeur() override {}
    void etatRun(Etat e) override { Etats << e; }
};

} // namespace

class TstInterpreteurSession : public QObject {
    Q_OBJECT
private slots:
    // Every line waits one step after it is sent, the empty line too, and each pass of a loop
    // waits a step on each of its three lines (the label, the command, the jump). The robot
    // notes when each line reached it: never earlier than the steps allow.
    void cadence_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("pas");
        QTest::addColumn<int>("lignes");      // lines the robot must have received
        QTest::addColumn<int>("pasParLigne"); // steps between two of them, at least
        QTest::newRow("ligne vide") << u"MF1\r\n\r\nMF2\r\n"_s << 40 << 3 << 1;
        QTest::newRow("boucle") << u"B:\r\nMF1\r\nGOTO B\r\n"_s << 20 << 5 << 3;
        QTest::newRow("pause DELAYPC") << u"MF1\r\nDELAYPC 90\r\nMF2\r\n"_s << 1 << 2 << 90 + 1;
    }
    void cadence() {
        QFETCH(QString, script);
        QFETCH(int, pas);
        QFETCH(int, lignes);
        QFETCH(int, pasParLigne);
        BancSession b;
        Vue v;
        v.Texte = script;
        v.StepMs = QString::number(pas);
        Interpreteur run(b.session, v);
        QTimer stop;
        stop.setInterval(1);
        QObject::connect(&stop, &QTimer::timeout, [&] {
            if (b.lignes().size() >= lignes && run.enCours()) run.Command8_Click();
        });
        stop.start();
        run.Command8_Click();
        QVERIFY(!run.enCours());
        QCOMPARE(v.Etats.last(), VueAutomate::Etat::Arrete);
        QVERIFY(b.attendreLignes(lignes));
        const QList<BoutRobot::LigneRecue>& l = b.ligne->lignesDatees();
        using namespace std::chrono;
        for (int i = 1; i < lignes; ++i) {
            const auto ecart = duration_cast<milliseconds>(l[i].quand - l[i - 1].quand).count();
            QVERIFY2(ecart >= pas * pasParLigne, qPrintable(u"ligne %1 : %2 ms"_s.arg(i).arg(ecart)));
        }
    }

    // No script starts while a sequence holds the robot's pointer, and none of those can start
    // while a script runs.
    void exclusivite() {
        BancSession b;
        Vue v;
        v.Texte = u"B:\r\nMF1\r\nGOTO B\r\n"_s;
        Interpreteur run(b.session, v);
        {
            std::unique_ptr<Exclusivite> j = b.session.reserver(u"Load"_s);
            run.Command8_Click();
            QVERIFY(!run.enCours());
            QVERIFY(b.messages.last().startsWith(u"« RUN » refusé : « Load » est en cours"_s));
        }
        bool refuse = false;
        QTimer::singleShot(30, &b.session, [&] {
            refuse = !b.session.reserver(u"Load"_s);
            run.Command8_Click(); // STOP
        });
        run.Command8_Click();
        QVERIFY(refuse);
        QVERIFY(!b.session.scriptEnCours());
        QVERIFY(b.session.reserver(u"Load"_s));
    }

    // The robot's stop is not refused while a script runs: its ten lines go out whole, between
    // two lines of the script, which then goes on.
    void arretPendantUnScript_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("avant"); // the script's lines the robot has received at the stop
        QTest::newRow("pendant un DELAYPC") << u"MF1\r\nDELAYPC 400\r\nPRA\r\nEND\r\n"_s << 1;
        QTest::newRow("boucle, une ligne a chaque pas") << u"B:\r\nMF1\r\nGOTO B\r\n"_s << 3;
    }
    void arretPendantUnScript() {
        QFETCH(QString, script);
        QFETCH(int, avant);
        BancSession b;
        Vue v;
        v.Texte = script;
        Interpreteur run(b.session, v);
        Session::DepartArret depart = Session::DepartArret::DejaDemande;
        bool toujoursEnCours = false;
        Quand arret([&] { return b.lignes().size() >= avant; },
                    [&] {
                        depart = b.session.arreterRobot(u"END"_s);
                        toujoursEnCours = run.enCours();
                    });
        // The loop is ended by "STOP" once it has sent two more lines after the stop's.
        Quand stop([&] { return b.lignes().size() >= avant + 12; }, [&] { run.Command8_Click(); });
        run.Command8_Click();
        QCOMPARE(depart, Session::DepartArret::Immediat);
        QVERIFY(toujoursEnCours);
        const QList<QByteArray> l = b.lignes();
        QCOMPARE(l.mid(avant, 10), QList<QByteArray>(10, "S"));
        QVERIFY2(l.size() >= avant + 11, qPrintable(QString::number(l.size())));
        for (const QByteArray& x : l.mid(0, avant) + l.mid(avant + 10))
            QVERIFY2(x == "MF1" || x == "PRA", x.constData());
        QCOMPARE(l.mid(avant + 10).count("S"), 0);
    }
};

QTEST_GUILESS_MAIN(TstInterpreteurSession)
#include "tst_interpreteur_session.moc"
