/*
 * Runs the whole program inside a test, against a simulated robot and with settings kept in
 * temporary folders. preparerEssais redirects the settings once per process; each Banc then
 * empties the store, starts the robot and the program, and tears the program down again. Meanwhile
 * a timer answers modal boxes, which would otherwise block the test.
 */
#include "Banc.h"

#include "app/Demarrage.h"
#include "commander/frm_ICMD.h"
#include "session/Session.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

void preparerEssais() {
    static QTemporaryDir reglages;
    // Static, so that the folder outlasts every test of the process.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, reglages.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, reglages.path());
    QStandardPaths::setTestModeEnabled(true);
    Demarrage::Preparer();
}

Banc::Banc() {
    // Empties the store at construction, so a test that wants stored values writes them between
    // making the Banc and calling demarrer.
    QSettings(QStringLiteral("Ormel"), QStringLiteral("Ormel")).clear();
    options.magasin = dossier.filePath(QStringLiteral("PROG.AUT"));
    fermeBoites.setInterval(30);
    // A modal box runs its own event loop, which still delivers this timer.
    QObject::connect(&fermeBoites, &QTimer::timeout, [this] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (auto* b = qobject_cast<QMessageBox*>(w)) {
                boites << b->text();
                if (QAbstractButton* bouton = b->button(reponse)) {
                    bouton->click();
                    // The click has answered the box, so it must not be closed as well.
                    return;
                }
            } else
                boites << w->windowTitle();
            w->close();
        }
    });
    fermeBoites.start();
}

Banc::~Banc() {
    arreter();
}

bool Banc::demarrer() {
    // The robot starts first, since its path is what the port numbers are pointed at.
    if (!robot.demarrer(&erreur)) return false;
    for (int n = 1; n <= 4; ++n)
        if (!options.peripheriques.contains(n)) options.peripheriques[n] = robot.chemin();
    programme = Demarrage::Demarrer(options, &erreur);
    demarre = programme != nullptr;
    return demarre;
}

void Banc::arreter() {
    if (!demarre) return;
    // Cleared first, so a test may call arreter itself and the destructor then does nothing.
    demarre = false;
    Demarrage::Arreter();
    // Deletes now what was left to deleteLater, so that no window of this run lives on into the
    // next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

frm_Analyse_Bas_Niveau* Banc::F() const {
    return frm_Analyse_Bas_Niveau::Instance(false);
}

Session& Banc::session() const {
    return programme->session();
}

QString Banc::cheminMagasin() const {
    return options.magasin;
}
frm_ICMD* Banc::ICMD() const {
    return frm_ICMD::Instance();
}

bool Banc::attendreLignes(int n, int ms) {
    QDeadlineTimer fin(ms);
    // Counts the whole list, including lines received before the call.
    while (robot.lignesRecues().size() < n && !fin.hasExpired())
        patienter(2);
    return robot.lignesRecues().size() >= n;
}

void Banc::patienter(int ms) {
    // processEvents with a time limit never sleeps: an event loop and a timer do.
    QEventLoop boucle;
    QTimer::singleShot(ms, Qt::PreciseTimer, &boucle, &QEventLoop::quit);
    boucle.exec();
}
