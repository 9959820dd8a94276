// ormel --compile: what reaches standard output and standard error, and the exit status.
#include "compiler/LigneDeCommande.h"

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

struct Resultat {
    int statut = -1;
    QByteArray sortie;
    QString erreurs;
};

Resultat lancer(const QStringList& arguments) {
    FILE* sortie = std::tmpfile();
    FILE* erreurs = std::tmpfile();
    Resultat r;
    if (!sortie || !erreurs) return r;
    r.statut = compilerEnLigneDeCommande(QStringList{u"ormel"_s} + arguments, sortie, erreurs);
    r.sortie = toutLire(sortie);
    r.erreurs = QString::fromLocal8Bit(toutLire(erreurs));
    std::fclose(sortie);
    std::fclose(erreurs);
    return r;
}

} // namespace

class TestLigneDeCommande : public QObject {
    Q_OBJECT

    QTemporaryDir m_dossier;

    QString fichier(const QString& nom, const QByteArray& contenu) {
        const QString chemin = m_dossier.filePath(nom);
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly) || f.write(contenu) != contenu.size()) return {};
        return chemin;
    }

private slots:
    void initTestCase() { QVERIFY(m_dossier.isValid()); }
    void finsDeLigne_data();
    void finsDeLigne();
    void adresseDeDepart();
    void listeDesEtiquettesEtDiagnostics();
    void capaciteDepassee();
    void fichierIllisible();
    void argumentsInvalides_data();
    void argumentsInvalides();
};

void TestLigneDeCommande::finsDeLigne_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::newRow("LF seul") << QByteArray("START:\nMR 1\nV1 300\nIF CD GOTO START\nEND\n");
    QTest::newRow("CR LF") << QByteArray("START:\r\nMR 1\r\nV1 300\r\nIF CD GOTO START\r\nEND\r\n");
    QTest::newRow("mélange") << QByteArray("START:\r\nMR 1\nV1 300\r\nIF CD GOTO START\nEND\r\n");
}

void TestLigneDeCommande::finsDeLigne() {
    QFETCH(QByteArray, source);
    const Resultat r = lancer({u"--compile"_s, fichier(u"prog.txt"_s, source)});
    QCOMPARE(r.statut, 0);
    QCOMPARE(r.sortie, QByteArray("01 01 04 FE 04 2E 0B 01 0E 01 0D 00 FF FF "));
    QCOMPARE(r.erreurs, QString());
}

void TestLigneDeCommande::adresseDeDepart() {
    // The code goes out byte for byte: CR LF every 16 bytes, the label addresses from --start.
    const QByteArray source = QByteArray("GOTO L\nV1 1524\nV1 2032\nL:\nGOTO L\n");
    const QString chemin = fichier(u"fff0.txt"_s, source);
    const Resultat r = lancer({u"--start"_s, u"fff0"_s, u"--compile"_s, chemin});
    QCOMPARE(r.statut, 0);
    QCOMPARE(r.sortie, QByteArray("0E 00 0D 10 04 FE 04 FE 04 FE 04 FE 04 FE 04 FE \r\n"
                                  "04 FE 04 FE 04 FE 04 FE 04 FE 04 FE 04 FE 04 FE \r\n"
                                  "0E 00 0D 10 "));
    QCOMPARE(lancer({u"--compile"_s, chemin, u"--start"_s, u"8"_s}).sortie.left(12),
             QByteArray("0E 00 0D 28 "));
}

void TestLigneDeCommande::listeDesEtiquettesEtDiagnostics() {
    // A Windows-1252 label (é is E9) and a faulty line; stdout still holds the code only.
    const QByteArray source("D\xE9part:\nmr 1\nGOTO D\xE9part\nIF ZZ GOTO Nulle\nFIN:\n");
    const Resultat r = lancer({u"--compile"_s, fichier(u"etiquettes.txt"_s, source), u"--labels"_s});
    QCOMPARE(r.statut, 0);
    QCOMPARE(r.sortie, QByteArray("XX XX 0E 01 0D 00 0B XX 0E 00 0D 00 "));
    const QStringList lignes = r.erreurs.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(lignes.contains(u"étiquette « Départ » : 0100"_s), qPrintable(r.erreurs));
    QVERIFY(lignes.contains(u"étiquette « FIN » : 010C"_s));
    QVERIFY(r.erreurs.contains(u"ligne 2 : ligne non reconnue"_s));
    QVERIFY(r.erreurs.contains(u"ligne 4 : capteur inconnu : « ZZ »"_s));
    QVERIFY(r.erreurs.contains(u"ligne 4 : étiquette inconnue : « Nulle »"_s));
    for (const QString& l : lignes)
        QVERIFY2(l.startsWith(u"ligne "_s) || l.startsWith(u"étiquette "_s), qPrintable(l));
}

void TestLigneDeCommande::capaciteDepassee() {
    // The code compiled up to the limit is still written; the status says it is incomplete.
    const QByteArray source = QByteArray("MR 1\nV1 1E400\nMR 2\n");
    const Resultat r = lancer({u"--compile"_s, fichier(u"grand.txt"_s, source)});
    QCOMPARE(r.statut, int(SortieCompilation::CapaciteDepassee));
    QCOMPARE(r.sortie, QByteArray("01 01 04 XX 01 02 "));
    QVERIFY2(r.erreurs.startsWith(u"ligne 2 : capacité dépassée"_s), qPrintable(r.erreurs));
}

void TestLigneDeCommande::fichierIllisible() {
    const QString absent = m_dossier.filePath(u"absent.txt"_s);
    Resultat r = lancer({u"--compile"_s, absent});
    QCOMPARE(r.statut, int(SortieCompilation::FichierIllisible));
    QVERIFY(r.sortie.isEmpty());
    QVERIFY2(r.erreurs.contains(u"impossible de lire le fichier « "_s + absent + u" » : "_s),
             qPrintable(r.erreurs));
    QVERIFY(r.erreurs.trimmed().size() > (u"impossible de lire le fichier « "_s + absent + u" » :"_s).size());

    r = lancer({u"--compile"_s, m_dossier.path()});
    QCOMPARE(r.statut, int(SortieCompilation::FichierIllisible));
    QVERIFY(r.sortie.isEmpty());
}

void TestLigneDeCommande::argumentsInvalides_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("départ de 5 chiffres") << QStringList{u"--compile"_s, u"p.txt"_s, u"--start"_s, u"12345"_s}
                                          << u"adresse de départ invalide : « 12345 »"_s;
    QTest::newRow("départ non hexadécimal")
        << QStringList{u"--compile"_s, u"p.txt"_s, u"--start"_s, u"0G00"_s} << u"« 0G00 »"_s;
    QTest::newRow("départ vide") << QStringList{u"--compile"_s, u"p.txt"_s, u"--start"_s, QString()}
                                 << u"adresse de départ invalide"_s;
    QTest::newRow("départ manquant") << QStringList{u"--compile"_s, u"p.txt"_s, u"--start"_s}
                                     << u"--start attend une valeur"_s;
    QTest::newRow("fichier manquant") << QStringList{u"--compile"_s} << u"--compile attend une valeur"_s;
    QTest::newRow("option inconnue") << QStringList{u"--compile"_s, u"p.txt"_s, u"--label"_s}
                                     << u"argument inconnu : « --label »"_s;
}

void TestLigneDeCommande::argumentsInvalides() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    fichier(u"p.txt"_s, "MR 1\n");
    QStringList complets;
    for (const QString& a : arguments)
        complets << (a == u"p.txt" ? m_dossier.filePath(a) : a);
    const Resultat r = lancer(complets);
    QCOMPARE(r.statut, int(SortieCompilation::ArgumentsInvalides));
    QVERIFY(r.sortie.isEmpty());
    QVERIFY2(r.erreurs.contains(message), qPrintable(r.erreurs));
    QVERIFY(r.erreurs.contains(u"usage : ormel --compile FICHIER [--start HHHH] [--labels]"_s));
}

QTEST_GUILESS_MAIN(TestLigneDeCommande)
#include "tst_compilation_ligne_de_commande.moc"
