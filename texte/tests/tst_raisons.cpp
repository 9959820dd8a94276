// The French reasons of failures: from a system error number, from a system text, and from
// QFile's coarse error codes with the path.
#include "texte/Raisons.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <iterator>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

// Compares the exact French sentences and numbers returned by the Raisons functions with tables of
// expected values. Qt Test runs each slot once per row of the matching _data() slot, and the
// columns are fetched by name, so the names and types in the two slots must agree. Nothing is kept
// in the class between rows. fichier() also builds a small temporary tree for every row, because
// its reason depends on what exists on disk. The Windows slots are compiled on that platform
// alone.
Q_DECLARE_METATYPE(QFileDevice::FileError)

class TstRaisons : public QObject {
    Q_OBJECT
private slots:
    // The sentences are compared whole, so any rewording in Raisons must be repeated here. The
    // last row builds its expectation from strerror() at run time, since that text varies with
    // platform and language. With EPROTO equal to 71, as on Linux, it ends in " (erreur système
    // 71)".
    void systeme_data() {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("raison");
        QTest::newRow("permission") << EACCES << u"permission refusée"_s;
        QTest::newRow("disque plein") << ENOSPC << u"plus de place sur le disque"_s;
#ifdef EDQUOT
        // EDQUOT is not defined on every platform, hence the guard around this row.
        QTest::newRow("quota") << EDQUOT << u"quota de disque dépassé"_s;
#endif
        QTest::newRow("dossier") << EISDIR << u"c'est un dossier"_s;
        QTest::newRow("absent") << ENOENT << u"le fichier ou l'un de ses dossiers n'existe pas"_s;
        QTest::newRow("occupe") << EBUSY
                                << u"le périphérique est occupé, sans doute par un autre programme"_s;
        QTest::newRow("momentanement indisponible")
            << EAGAIN
            << u"le périphérique est momentanément indisponible (occupé par un autre programme ?)"_s;
        QTest::newRow("retire") << ENXIO << u"le périphérique n'existe pas ou a été retiré"_s;
        QTest::newRow("lecture seule") << EROFS << u"le disque est en lecture seule"_s;
        // Without a French text, the system's own and its number.
        QTest::newRow("dernier recours")
            << EPROTO
            << QString::fromLocal8Bit(std::strerror(EPROTO)) + u" (erreur système %1)"_s.arg(EPROTO);
    }

    void systeme() {
        QFETCH(int, numero);
        QFETCH(QString, raison);
        QCOMPARE(Raisons::systeme(numero), raison);
    }

    // The reverse direction: a message text must lead back to its errno value, with 0 meaning that
    // no number was found.
    void numeroDuTexte_data() {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<int>("numero");
        QTest::newRow("texte anglais de Qt") << u"Resource temporarily unavailable"_s << EAGAIN;
        QTest::newRow("permission") << u"Permission denied"_s << EACCES;
        // The leading space and the final newline must not prevent the match.
        QTest::newRow("blancs autour") << u" No such file or directory\n"_s << ENOENT;
        // strerror() answers in the language of the running process, so this row expects
        // recognition beyond a fixed list of English texts.
        QTest::newRow("langue du systeme") << QString::fromLocal8Bit(std::strerror(ENOSPC)) << ENOSPC;
        QTest::newRow("inconnu") << u"Something else"_s << 0;
        QTest::newRow("vide") << QString() << 0;
    }

    void numeroDuTexte() {
        QFETCH(QString, texte);
        QFETCH(int, numero);
        QCOMPARE(Raisons::numeroDuTexte(texte), numero);
    }

    // Names are relative to the temporary directory made in fichier(), where "f" is an empty file
    // and "d" a directory. The error codes are handed over directly, without a real failed
    // operation. Four rows share OpenError, so the code alone cannot tell their reasons apart.
    void fichier_data() {
        QTest::addColumn<QFileDevice::FileError>("erreur");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("ecriture");
        QTest::addColumn<QString>("raison");
        QTest::newRow("aucune") << QFileDevice::NoError << u"f"_s << false << QString();
        QTest::newRow("disque plein en ecriture")
            << QFileDevice::ResourceError << u"f"_s << true << u"plus de place sur le disque"_s;
        QTest::newRow("ouverture d'un dossier")
            << QFileDevice::OpenError << u"d"_s << false << u"c'est un dossier"_s;
        QTest::newRow("ouverture d'un absent")
            << QFileDevice::OpenError << u"absent"_s << false << u"le fichier n'existe pas"_s;
        // The parent of "f/x" is the regular file "f", which gives a different reason from a
        // parent that is missing.
        QTest::newRow("sous un fichier")
            << QFileDevice::OpenError << u"f/x"_s << true << u"un élément du chemin n'est pas un dossier"_s;
        // The %1 stays in the expected text because the temporary path is unknown until fichier()
        // runs.
        QTest::newRow("dossier manquant")
            << QFileDevice::OpenError << u"manque/x"_s << true << u"le dossier « %1 » n'existe pas"_s;
        QTest::newRow("lecture") << QFileDevice::ReadError << u"f"_s << false
                                 << u"la lecture a échoué (support défectueux ou retiré ?)"_s;
    }

    void fichier() {
        QFETCH(QFileDevice::FileError, erreur);
        QFETCH(QString, nom);
        QFETCH(bool, ecriture);
        QFETCH(QString, raison);
        QTemporaryDir dossier;
        QVERIFY(QDir(dossier.path()).mkdir(u"d"_s));
        QFile f(dossier.filePath(u"f"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Opening for writing was enough to create the empty file; closing it releases the handle
        // before the directory is removed at the end of the slot.
        f.close();
        // arg() is called only when the text holds %1, as Qt prints a warning when there is no
        // marker to replace. For "manque/x" the marker becomes the full path of "manque", with the
        // platform's own separators.
        QCOMPARE(Raisons::fichier(erreur, dossier.filePath(nom), ecriture),
                 raison.contains(u"%1"_s)
                     ? raison.arg(QDir::toNativeSeparators(dossier.filePath(u"manque"_s)))
                     : raison);
    }

#ifdef Q_OS_WIN
    // Windows's own codes (GetLastError()) and its texts, which Qt copies into its messages.
    void windows_data() {
        // The rows cast each code to quint32 because Qt Test requires the streamed value to have
        // exactly the column's type.
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("raison");
        QTest::newRow("acces refuse") << quint32(ERROR_ACCESS_DENIED) << u"permission refusée"_s;
        QTest::newRow("disque plein") << quint32(ERROR_DISK_FULL) << u"plus de place sur le disque"_s;
        QTest::newRow("absent") << quint32(ERROR_FILE_NOT_FOUND)
                                << u"le fichier ou l'un de ses dossiers n'existe pas"_s;
        QTest::newRow("pris par un autre")
            << quint32(ERROR_SHARING_VIOLATION) << u"le fichier est en cours d'utilisation"_s;
        QTest::newRow("adaptateur debranche")
            << quint32(ERROR_DEVICE_NOT_CONNECTED) << u"le périphérique n'existe pas ou a été retiré"_s;
    }
    void windows() {
        QFETCH(quint32, code);
        QFETCH(QString, raison);
        QCOMPARE(Raisons::windows(code), raison);
    }

    void windowsDernierRecours() {
        // ERROR_INVALID_FUNCTION is 1, hence the expected suffix. The words before it come in the
        // system's language, so just the ending is checked.
        const QString r = Raisons::windows(ERROR_INVALID_FUNCTION);
        QVERIFY2(r.endsWith(u" (erreur Windows 1)"_s), qPrintable(r));
    }

    // A port that will not open says "Access is denied." in English or in the user's language.
    void texteWindows() {
        wchar_t texte[512] = {};
        // Language 0 lets Windows pick the language, and ignoring inserts avoids the need for
        // arguments. The result is the length without the terminating null, or 0 on failure.
        // System messages usually end with a line break, which the recognition has to tolerate.
        const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                         ERROR_ACCESS_DENIED, 0, texte, DWORD(std::size(texte)), nullptr);
        QVERIFY(n > 0);
        QCOMPARE(Raisons::numeroDuTexte(QString::fromWCharArray(texte, int(n))), EACCES);
    }
#endif
};

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TstRaisons)
#include "tst_raisons.moc"
