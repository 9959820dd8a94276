/*
 * Gives a test a whole program with a clean start and an orderly end. preparerEssais sends the
 * settings to a temporary folder, the constructor empties the store, and demarrer builds the
 * program from the options. While a test runs, a timer answers the modal boxes that would
 * otherwise block it.
 */
#include "BancProgramme.h"

#include "app/Demarrage.h"
#include "commander/frm_ICMD.h"
#include "session/Session.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

void preparerEssais() {
    // Static, because the folder must last for all the tests of the process.
    static QTemporaryDir reglages;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reglages.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages.path());
    QStandardPaths::setTestModeEnabled(true);
    Demarrage::Preparer();
}

BancProgramme::BancProgramme() {
    QSettings(QStringLiteral("Ormel"), QStringLiteral("Ormel")).clear();
    options.magasin = dossier.filePath(QStringLiteral("PROG.AUT"));
    fermeBoites.setInterval(30);
    // The timer fires inside the box's own event loop, so a test blocked in a modal call goes on.
    QObject::connect(&fermeBoites, &QTimer::timeout, [this] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* b = qobject_cast<QMessageBox*>(w)) {
                boites << b->text();
                if (QAbstractButton* bouton = b->button(reponse)) {
                    bouton->click();
                    return;
                }
            } else
                boites << w->windowTitle();
            w->close();
        }
    });
    fermeBoites.start();
}

BancProgramme::~BancProgramme() {
    arreter();
}

bool BancProgramme::demarrer() {
    programme = Demarrage::Demarrer(options, &erreur);
    demarre = programme != nullptr;
    return demarre;
}

void BancProgramme::arreter() {
    if (!demarre) return;
    // Cleared first: the destructors call arreter again, and that call must return at once.
    demarre = false;
    Demarrage::Arreter();
    // Objects given to deleteLater go now, not in the middle of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

frm_Analyse_Bas_Niveau* BancProgramme::F() const {
    return frm_Analyse_Bas_Niveau::Instance(false);
}

Session& BancProgramme::session() const {
    return programme->session();
}

QString BancProgramme::cheminMagasin() const {
    return options.magasin;
}

frm_ICMD* BancProgramme::ICMD() const {
    return frm_ICMD::Instance();
}

void BancProgramme::patienter(int ms) {
    // processEvents with a time limit never sleeps: an event loop and a timer do.
    QEventLoop boucle;
    QTimer::singleShot(ms, Qt::PreciseTimer, &boucle, &QEventLoop::quit);
    boucle.exec();
}
