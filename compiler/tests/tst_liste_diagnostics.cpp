// How diagnostics are printed: a message repeated line after line is given a few times, then
// counted once; every other message as it is, in order.
#include "compiler/ListeDiagnostics.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Entrees = QList<ListeDiagnostics::Entree>;
// Lets the test tables hold an Entrees column and QFETCH read it back.
Q_DECLARE_METATYPE(Entrees)

namespace {

// n diagnostics of the label kind from line `debut`, one a line.
Entrees etiquettes(int debut, int n) {
    Entrees l;
    for (int i = 0; i < n; ++i)
        l.append({debut + i, u"étiquette « L%1 » non retenue"_s.arg(debut + i)});
    return l;
}

} // namespace

class TstListeDiagnostics : public QObject {
    Q_OBJECT
private slots:
    void lignes_data() {
        QTest::addColumn<Entrees>("diagnostics");
        QTest::addColumn<QStringList>("attendu");
        QTest::newRow("aucun") << Entrees{} << QStringList{};
        QTest::newRow("tous différents")
            << Entrees{{1, u"ligne non reconnue : « A »"_s}, {2, u"capteur inconnu : « ZZ »"_s}}
            << QStringList{u"ligne 1 : ligne non reconnue : « A »"_s,
                           u"ligne 2 : capteur inconnu : « ZZ »"_s};
        // Four is the last size shown in full: after three lines, a count standing for a single
        // message would save nothing. With five, three are shown and the count covers the other
        // two.
        QTest::newRow("quatre du même genre : tous")
            << etiquettes(10, 4)
            << QStringList{u"ligne 10 : étiquette « L10 » non retenue"_s,
                           u"ligne 11 : étiquette « L11 » non retenue"_s,
                           u"ligne 12 : étiquette « L12 » non retenue"_s,
                           u"ligne 13 : étiquette « L13 » non retenue"_s};
        QTest::newRow("cinq du même genre : trois, puis le compte")
            << etiquettes(10, 5)
            << QStringList{
                   u"ligne 10 : étiquette « L10 » non retenue"_s,
                   u"ligne 11 : étiquette « L11 » non retenue"_s,
                   u"ligne 12 : étiquette « L12 » non retenue"_s,
                   u"lignes 13 à 14 : le même message sur 2 autres lignes (étiquette « … » non retenue)"_s};
        // The count stands where the kind's shown lines end; the others keep their places.
        Entrees melange = etiquettes(1, 3);
        melange.append({3, u"capteur inconnu : « ZZ »"_s});
        melange += etiquettes(4, 3);
        melange.append({9, u"saut sans nom d'étiquette"_s});
        QTest::newRow("mêlés à d'autres")
            << melange
            << QStringList{
                   u"ligne 1 : étiquette « L1 » non retenue"_s,
                   u"ligne 2 : étiquette « L2 » non retenue"_s,
                   u"ligne 3 : étiquette « L3 » non retenue"_s,
                   u"lignes 4 à 6 : le même message sur 3 autres lignes (étiquette « … » non retenue)"_s,
                   u"ligne 3 : capteur inconnu : « ZZ »"_s,
                   u"ligne 9 : saut sans nom d'étiquette"_s};
        // When the counted messages share one line, a range would read "7 à 7", so the wording
        // changes to a number of times: 6 - 3 = 3.
        Entrees uneLigne;
        for (int i = 0; i < 6; ++i)
            uneLigne.append({7, u"étiquette « L%1 » non retenue"_s.arg(i)});
        QTest::newRow("sur une seule ligne")
            << uneLigne
            << QStringList{u"ligne 7 : étiquette « L0 » non retenue"_s,
                           u"ligne 7 : étiquette « L1 » non retenue"_s,
                           u"ligne 7 : étiquette « L2 » non retenue"_s,
                           u"ligne 7 : le même message 3 autres fois (étiquette « … » non retenue)"_s};
    }
    void lignes() {
        QFETCH(Entrees, diagnostics);
        QFETCH(QStringList, attendu);
        QCOMPARE(ListeDiagnostics::lignes(diagnostics), attendu);
    }

    // The kind is the message with each closed quotation replaced by an ellipsis, which is how «
    // L1 » and « L2 » fall into one group. An empty quotation is replaced too, but one left open
    // stays as written, so such messages group only when their text is identical.
    void genre_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("genre");
        QTest::newRow("sans citation") << u"saut sans nom"_s << u"saut sans nom"_s;
        QTest::newRow("deux citations") << u"« A » puis « B »"_s << u"« … » puis « … »"_s;
        QTest::newRow("citation ouverte") << u"fin « A"_s << u"fin « A"_s;
        QTest::newRow("citation vide") << u"«  » et « X »"_s << u"« … » et « … »"_s;
    }
    void genre() {
        QFETCH(QString, message);
        QFETCH(QString, genre);
        QCOMPARE(ListeDiagnostics::genre(message), genre);
    }
};

// A main without a graphical application, so the test runs without a display.
QTEST_GUILESS_MAIN(TstListeDiagnostics)
#include "tst_liste_diagnostics.moc"
