// How the loader walks the code window, and which start addresses it accepts.
#include "compiler/chargeur/Chargement.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TstChargeurCode : public QObject {
    Q_OBJECT
private slots:
    void octets_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("octets");
        QTest::newRow("fin de ligne au milieu")
            << u"01 02 \r\n03 04 "_s << QStringList{u"01"_s, u"02"_s, u"03"_s, u"04"_s};
        QTest::newRow("fin de ligne a la fin") << u"01 02 \r\n"_s << QStringList{u"01"_s, u"02"_s};
        QTest::newRow("deux fins de ligne de suite")
            << u"01 \r\n\r\n02 \r\n\r\n"_s << QStringList{u"01"_s, u"02"_s};
        QTest::newRow("fins de ligne seules") << u"\r\n\r\n"_s << QStringList{};
        QTest::newRow("XX garde tel quel") << u"0E XX XX \r\n"_s << QStringList{u"0E"_s, u"XX"_s, u"XX"_s};
        QTest::newRow("vide") << QString() << QStringList{};
        // The compiler puts a blank after every byte; without it the last digit is taken again.
        QTest::newRow("dernier octet sans blanc") << u"01 02"_s << QStringList{u"01"_s, u"02"_s, u"2"_s};
        // Text not laid out by the compiler is taken two characters at a time, one step on.
        QTest::newRow("sans blancs") << u"0102"_s << QStringList{u"01"_s, u"10"_s, u"02"_s, u"2"_s};
        QTest::newRow("texte initial") << Chargement::Texte_Initial_Code
                                       << QStringList{u"CO"_s, u"OD"_s, u"DE"_s, u"WI"_s, u"IN"_s, u"N\r"_s};
    }
    void octets() {
        QFETCH(QString, code);
        QFETCH(QStringList, octets);
        QCOMPARE(Chargement::octetsDuCode(code), octets);
    }

    void adresseDepart_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<bool>("valide");
        QTest::newRow("0100") << u"0100"_s << true;
        QTest::newRow("FFF0") << u"FFF0"_s << true;
        QTest::newRow("minuscules") << u"02ab"_s << true;
        QTest::newRow("trois chiffres") << u"100"_s << false;
        QTest::newRow("cinq chiffres") << u"F0100"_s << false;
        QTest::newRow("vide") << QString() << false;
        QTest::newRow("pas hexadecimal") << u"01G0"_s << false;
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
