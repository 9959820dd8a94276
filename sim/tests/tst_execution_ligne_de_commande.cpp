// ormel-sim --executer: a program file or a code window's text, what reaches standard output and
// standard error, and the exit status.
#include "arguments/Arguments.h"
#include "sim/ExecutionLigneDeCommande.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray toutLire(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    QByteArray octets;
    char tampon[4096];
    size_t n;
    while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0)
        octets.append(tampon, qsizetype(n));
    return octets;
}

} // namespace

class TestExecutionLigneDeCommande : public QObject {
    Q_OBJECT

    QTemporaryDir m_dossier;

private slots:
    void initTestCase() { QVERIFY(m_dossier.isValid()); }
    void executer_data();
    void executer();
};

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
    QTest::newRow("texte de la fenêtre de code : XX chargé comme 00, un S")
        << QByteArray("02 00 XX XX \r\nff ff \r\n") << QStringList{u"--trace"_s} << SortieExecution::Terminee
        << QStringList{u"chargé : 6 octets à 0100 (code octet)"_s,
                       u"   0.001  0102  00 00  S               08    300.1   750.0     0.0"_s}
        << QString();
    QTest::newRow("adresse de départ : les étiquettes en partent")
        << QByteArray("GOTO ICI\nICI:\nEND\n") << QStringList{u"--start"_s, u"200"_s}
        << SortieExecution::Terminee << QStringList{u"état : terminé sur END à 0204"_s} << QString();
    QTest::newRow("diagnostics du compilateur sur la sortie d'erreur")
        << QByteArray("IF XY GOTO A\nEND\n") << rien << SortieExecution::Terminee
        << QStringList{u"état : terminé sur END à 0106"_s} << u"ligne 1 : "_s;
    QTest::newRow("faute : code 3")
        << QByteArray("42 00") << rien << SortieExecution::Faute
        << QStringList{u"état : arrêté sur une faute : ARRET 0100 : OPCODE 42 INCONNU"_s} << QString();
    QTest::newRow("toujours en marche à la fin de la durée : code 4")
        << QByteArray("BOUCLE:\nGOTO BOUCLE\n") << QStringList{u"--duree"_s, u"0.5"_s}
        << SortieExecution::EnMarche << QStringList{u"temps : 0.500 s ; instructions : 501"_s} << QString();
    QTest::newRow("fichier absent : code 1") << QByteArray() << rien << SortieExecution::FichierIllisible
                                             << QStringList() << u"impossible de lire"_s;
    QTest::newRow("code qui dépasse la fin de l'EEPROM : code 1")
        << QByteArray("02 00 02 00") << QStringList{u"--start"_s, u"7FFE"_s}
        << SortieExecution::FichierIllisible << QStringList() << u"dépassent la fin de l'EEPROM"_s;
    QTest::newRow("adresse hors de l'EEPROM : code 2")
        << QByteArray("FF FF") << QStringList{u"--start"_s, u"8000"_s} << SortieExecution::ArgumentsInvalides
        << QStringList() << u"adresse de départ invalide"_s;
    QTest::newRow("durée nulle : code 2")
        << QByteArray("FF FF") << QStringList{u"--duree"_s, u"0"_s} << SortieExecution::ArgumentsInvalides
        << QStringList() << u"durée invalide"_s;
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
    QFile::remove(chemin);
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
    const int obtenu = appel.issue() == Arguments::Appel::Issue::Mode
                           ? executerEnLigneDeCommande(appel, out, err)
                           : appel.conclure(out, err);
    const QStringList lignes = QString::fromLocal8Bit(toutLire(out)).split(u'\n');
    const QString messages = QString::fromLocal8Bit(toutLire(err));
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
