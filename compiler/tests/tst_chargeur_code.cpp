// Which start addresses the loader accepts.
#include "compiler/chargeur/Chargement.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Checks Chargement::adresseDepartValide alone, with no robot or window: Qt Test runs the test
// slot once per table row, comparing the verdict on a text with the expected one.
class TstChargeurCode : public QObject {
    Q_OBJECT
private slots:
    void adresseDepart_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("valide");
        QTest::newRow("0100") << u"0100"_s << true;
        // Only the form is judged here: FFF0 passes, though the Load button refuses 8000 as past
        // 7FFF.
        QTest::newRow("FFF0") << u"FFF0"_s << true;
        QTest::newRow("minuscules") << u"02ab"_s << true;
        QTest::newRow("trois chiffres") << u"100"_s << false;
        QTest::newRow("cinq chiffres") << u"F0100"_s << false;
        QTest::newRow("vide") << QString() << false;
        QTest::newRow("pas hexadecimal") << u"01G0"_s << false;
        // Four characters, and QString's number conversion skips leading whitespace, so neither a
        // length test nor a conversion would reject this.
        QTest::newRow("blanc") << u" 100"_s << false;
    }
    void adresseDepart() {
        QFETCH(QString, texte);
        QFETCH(bool, valide);
        QCOMPARE(Chargement::adresseDepartValide(texte), valide);
    }
};

QTEST_GUILESS_MAIN(TstChargeurCode)
#include "tst_chargeur_code.moc"
