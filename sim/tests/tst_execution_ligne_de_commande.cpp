// ormel-sim --executer: a program file or a code window's text, what reaches standard output and
// standard error, and the exit status.
#include "arguments/Arguments.h"
#include "sim/ExecutionLigneDeCommande.h"
#include "texte/tests/SortiesDeProgramme.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// Runs the command line once per data row, in process: the row's text becomes a file in m_dossier,
// the arguments are parsed and the mode run as the program would, and the two output streams go to
// temporary files. The exit status, the lines of standard output and the text on standard error
// are then compared with the row.
class TestExecutionLigneDeCommande : public QObject {
    Q_OBJECT

    QTemporaryDir m_dossier;

private slots:
    void initTestCase() { QVERIFY(m_dossier.isValid()); }
    void executer_data();
    void executer();
};

// A line in sortie must match a whole output line, spaces and columns included, though other lines
// may surround it. The text in erreurs need only appear somewhere, but an empty one demands that
// standard error be empty.
void TestExecutionLigneDeCommande::executer_data() {
    QTest::addColumn<QByteArray>("contenu"); // empty: no such file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("statut");
    QTest::addColumn<QStringList>("sortie"); // lines expected among standard output's
    QTest::addColumn<QString>("erreurs");    // a text expected on standard error, or empty

    const QStringList rien;
    QTest::newRow("programme compilé, terminé sur END")
        << QByteArray("MF 0\nR 1\nEND\n") << rien << SortieExecution::Terminee
        << QStringList{u"chargé : 6 octets à 0100 (programme compilé)"_s, u"état : terminé sur END à 0104"_s}
        << QString();
    // XX XX takes its two bytes at 0102 as 00 00, traced as S. The run goes on past it to the ff
    // ff at 0104, hence the status of a normal end.
    QTest::newRow("texte de la fenêtre de code : XX chargé comme 00, un S")
        << QByteArray("02 00 XX XX \r\nff ff \r\n") << QStringList{u"--trace"_s} << SortieExecution::Terminee
        << QStringList{u"chargé : 6 octets à 0100 (code octet)"_s,
                       u"   0.001  0102  00 00  S               08    300.1   750.0     0.0"_s}
        << QString();
    // GOTO takes four bytes, one instruction for each half of the address, so from 0200 the label
    // ICI falls at 0204.
    QTest::newRow("adresse de départ : les étiquettes en partent")
        << QByteArray("GOTO ICI\nICI:\nEND\n") << QStringList{u"--start"_s, u"200"_s}
        << SortieExecution::Terminee << QStringList{u"état : terminé sur END à 0204"_s} << QString();
    QTest::newRow("diagnostics du compilateur sur la sortie d'erreur")
        << QByteArray("IF XY GOTO A\nEND\n") << rien << SortieExecution::Terminee
        << QStringList{u"état : terminé sur END à 0106"_s} << u"ligne 1 : "_s;
    QTest::newRow("faute : code 3")
        << QByteArray("42 00") << rien << SortieExecution::Faute
        << QStringList{u"état : arrêté sur une faute : ARRET 0100 : OPCODE 42 INCONNU"_s} << QString();
    // One instruction starts each millisecond and both ends of the duration count: 0 to 500 ms
    // gives 501.
    QTest::newRow("toujours en marche à la fin de la durée : code 4")
        << QByteArray("BOUCLE:\nGOTO BOUCLE\n") << QStringList{u"--duree"_s, u"0.5"_s}
        << SortieExecution::EnMarche << QStringList{u"temps : 0.500 s ; instructions : 501"_s} << QString();
    QTest::newRow("fichier absent : code 1") << QByteArray() << rien << SortieExecution::FichierIllisible
                                             << QStringList() << u"impossible de lire"_s;
    // Four bytes from 7FFE would need 8000 and 8001, past the last address, 7FFF.
    QTest::newRow("code qui dépasse la fin de l'EEPROM : code 1")
        << QByteArray("02 00 02 00") << QStringList{u"--start"_s, u"7FFE"_s}
        << SortieExecution::FichierIllisible << QStringList() << u"dépassent la fin de l'EEPROM"_s;
    QTest::newRow("adresse hors de l'EEPROM : code 2")
        << QByteArray("FF FF") << QStringList{u"--start"_s, u"8000"_s} << SortieExecution::ArgumentsInvalides
        << QStringList() << u"adresse de départ invalide"_s;
    QTest::newRow("durée nulle : code 2")
        << QByteArray("FF FF") << QStringList{u"--duree"_s, u"0"_s} << SortieExecution::ArgumentsInvalides
        << QStringList() << u"durée invalide"_s;
    // A program's lines beside its instructions, and stops at lines.
    const QByteArray boucle(
        "DEBUT:\nMR 1\nV1 300\n' boucle\nIF CD GOSUB SP\nGOTO DEBUT\nSP:\nMB 0\nRETURN\n");
    QTest::newRow("trace : la ligne de chaque instruction")
        << boucle << QStringList{u"--trace"_s, u"--duree"_s, u"0.01"_s} << SortieExecution::EnMarche
        << QStringList{u"   temps  adr   code   instruction     capt   x (mm)  y (mm) cap (°)  source"_s,
                       u"   0.002  0104  04 2E  V1 46           08    300.1   750.0    -0.4  ligne 3 : V1 300"_s,
                       u"   0.005  010E  0E 01  HAUT 01         08    300.1   750.0    -0.6  ligne 6 : GOTO DEBUT"_s,
                       u"état : toujours en marche, prochaine instruction à 0108 (ligne 5 : IF CD GOSUB SP)"_s}
        << QString();
    QTest::newRow("trace du code octet : sans lignes")
        << QByteArray("02 00 FF FF") << QStringList{u"--trace"_s} << SortieExecution::Terminee
        << QStringList{u"   temps  adr   code   instruction     capt   x (mm)  y (mm) cap (°)"_s,
                       u"   0.001  0102  FF FF  END             08    300.1   750.0     0.0"_s}
        << QString();
    QTest::newRow("arrêt : la première ligne atteinte, code 5")
        << boucle << QStringList{u"--arret"_s, u"6"_s, u"--arret=4"_s} << SortieExecution::PointArret
        << QStringList{u"arrêt avant la ligne 4 : ' boucle"_s,
                       u"état : arrêté au point d'arrêt, avant l'instruction à 0106 (ligne 4 : ' boucle)"_s,
                       u"temps : 0.003 s ; instructions : 3"_s,
                       u"capteurs : 08 ; moteurs : en marche, gauche avant, droite arrière ; V1 300, V2 128"_s}
        << QString();
    QTest::newRow("arrêt dans un sous-programme : les retours en attente")
        << QByteArray("GOSUB SP\nEND\nSP:\nMR 1\nRETURN\n") << QStringList{u"--arret"_s, u"5"_s}
        << SortieExecution::PointArret
        << QStringList{u"appels en attente : 1 ; tirs : 0 ; pointeur de données : 0000"_s,
                       u"retours en attente : 0104 (ligne 2 : END)"_s}
        << QString();
    QTest::newRow("arrêt sur une ligne sans instruction : la suivante")
        << QByteArray("MR 1\nA:\nMB 1\nEND\n") << QStringList{u"--arret"_s, u"2"_s}
        << SortieExecution::PointArret << QStringList{u"arrêt avant la ligne 3 : MB 1"_s}
        << u"la ligne 2 ne donne pas d'instruction ; l'arrêt est avant la ligne 3"_s;
    QTest::newRow("arrêt jamais atteint : la fin ordinaire")
        << QByteArray("MR 1\nEND\nMB 1\n") << QStringList{u"--arret"_s, u"3"_s} << SortieExecution::Terminee
        << QStringList{u"état : terminé sur END à 0102 (ligne 2 : END)"_s} << QString();
    QTest::newRow("arrêt après la dernière instruction : code 2")
        << boucle << QStringList{u"--arret"_s, u"12"_s} << SortieExecution::ArgumentsInvalides
        << QStringList() << u"--arret 12 : aucune instruction à cette ligne ni après elle"_s;
    QTest::newRow("arrêt qui n'est pas un numéro : code 2")
        << boucle << QStringList{u"--arret"_s, u"x"_s} << SortieExecution::ArgumentsInvalides << QStringList()
        << u"ligne d'arrêt invalide : « x »"_s;
    QTest::newRow("arrêt dans du code octet : code 2")
        << QByteArray("02 00 FF FF") << QStringList{u"--arret"_s, u"1"_s}
        << SortieExecution::ArgumentsInvalides << QStringList() << u"--arret demande un programme du robot"_s;
    QTest::newRow("option inconnue : code 2")
        << QByteArray("FF FF") << QStringList{u"--vite"_s} << SortieExecution::ArgumentsInvalides
        << QStringList() << u"option inconnue : --vite"_s;
}

void TestExecutionLigneDeCommande::executer() {
    QFETCH(QByteArray, contenu);
    QFETCH(QStringList, options);
    QFETCH(int, statut);
    QFETCH(QStringList, sortie);
    QFETCH(QString, erreurs);

    const QString chemin =
        m_dossier.filePath(QString::fromLatin1(QTest::currentDataTag()).left(20) + u".txt"_s);
    // An empty contenu must find no file at this path, whatever an earlier row wrote.
    QFile::remove(chemin);
    // The file is closed when f leaves this block, so its content is on disk before the run reads
    // it.
    if (!contenu.isEmpty()) {
        QFile f(chemin);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(contenu), contenu.size());
    }
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    QVERIFY(out && err);
    // As ormel-sim's main: the command line read, then the run when it holds.
    const Arguments::Appel appel = Arguments::Appel::lire(
        Arguments::Executable::OrmelSim, QStringList{u"ormel-sim"_s, u"--executer"_s, chemin} + options);
    // Only a command line that parses to a mode is run; for the others, conclure writes to the
    // same streams and supplies the status.
    const int obtenu = appel.issue() == Arguments::Appel::Issue::Mode
                           ? executerEnLigneDeCommande(appel, out, err)
                           : appel.conclure(out, err);
    const QStringList lignes = QString::fromLocal8Bit(toutLire(out)).split(u'\n');
    const QString messages = QString::fromLocal8Bit(toutLire(err));
    // Closed before the comparisons, because a failing QCOMPARE or QVERIFY2 returns from the
    // method at once.
    std::fclose(out);
    std::fclose(err);

    QCOMPARE(obtenu, statut);
    for (const QString& attendue : sortie)
        QVERIFY2(lignes.contains(attendue), qPrintable(lignes.join(u'\n')));
    if (erreurs.isEmpty())
        QCOMPARE(messages, QString());
    else
        QVERIFY2(messages.contains(erreurs), qPrintable(messages));
}

QTEST_GUILESS_MAIN(TestExecutionLigneDeCommande)
#include "tst_execution_ligne_de_commande.moc"
