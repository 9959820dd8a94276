#include "app/Demarrage.h"

#include "app/Configuration.h"
#include "app/Variable.h"
#include "automaton/Magasin.h"
#include "commander/frm_ICMD.h"
#include "interface/Interface.h"
#include "link/Attente.h"
#include "link/Journal.h"
#include "link/Liaison.h"
#include "sim/RobotSimule.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QApplication>
#include <QPointer>
#include <memory>

namespace Demarrage {

namespace {
std::unique_ptr<RobotSimule> LeSimulateur;
QPointer<Journal> LeJournal;
bool AvecSimulateur = false;
} // namespace

Options LireOptions(const QStringList& a) {
    Options o;
    for (int i = 1; i < a.size(); ++i) {
        const QString& x = a[i];
        auto valeur = [&](QString& cible) {
            if (i + 1 < a.size())
                cible = a[++i];
            else
                o.erreurs << QStringLiteral("L'option %1 attend une valeur.").arg(x);
        };
        if (x == QLatin1String("--simulateur"))
            o.simulateur = true;
        else if (x == QLatin1String("--journal"))
            valeur(o.journal);
        else if (x == QLatin1String("--magasin"))
            valeur(o.magasin);
        else if (x == QLatin1String("--com")) {
            QString v;
            valeur(v);
            const qsizetype egal = v.indexOf(QLatin1Char('='));
            bool ok = false;
            const int n = egal > 0 ? v.left(egal).toInt(&ok) : 0;
            if (!ok || n < 1 || n > 4 || egal + 1 >= v.size())
                o.erreurs << QStringLiteral("--com attend N=PERIPHERIQUE avec N de 1 à 4, par exemple "
                                            "--com 1=/dev/ttyUSB0 (reçu « %1 »).")
                                 .arg(v);
            else
                Liaison::definirPeripherique(n, v.mid(egal + 1));
        } else
            o.erreurs << QStringLiteral("Option inconnue : %1").arg(x);
    }
    return o;
}

RobotSimule* Simulateur() {
    return LeSimulateur.get();
}

bool DemarrerSimulateur(QString* erreur) {
    LeSimulateur = std::make_unique<RobotSimule>();
    if (!LeSimulateur->demarrer(erreur)) {
        LeSimulateur.reset();
        return false;
    }
    AvecSimulateur = true;
    return true;
}

void Preparer(const Options& o) {
    Interface::installerPolices();
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The old tools' MS Sans Serif 8 is narrower than its Linux twin at the same size: a pixel
    // less keeps every caption inside the control the layout gives it.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(10);
    QApplication::setFont(f);
    qApp->setStyleSheet(QStringLiteral("QComboBox { padding: 0px 0px 0px 3px; } "
                                       "QComboBox::drop-down { width: 14px; } "
                                       "QCheckBox, QRadioButton { spacing: 3px; } "
                                       "QPushButton { padding: 0px; }"));
    if (!o.magasin.isEmpty()) Magasin::DefinirChemin(o.magasin);
    if (!o.journal.isEmpty()) {
        LeJournal = new Journal(qApp);
        QString e;
        if (!LeJournal->ouvrir(o.journal, &e)) qWarning("%s", qPrintable(e));
    }
}

void Demarrer() {
    Attente::Fin_Programme = false;
    Variable::Parametres_Port = Variable::LireStore();
    auto* config = Configuration::Instance();
    auto* principal = new frm_Analyse_Bas_Niveau;
    principal->setAttribute(Qt::WA_QuitOnClose, true);
    if (LeJournal) {
        principal->LeJournal = LeJournal;
        principal->MSComm1->definirJournal(LeJournal);
    }
    // The built-in simulated robot stands behind the port selected at start-up.
    if (AvecSimulateur && LeSimulateur)
        Liaison::definirPeripherique(qBound<int>(1, Variable::Parametres_Port.Port, 4),
                                     LeSimulateur->chemin());
    Variable::Liste_Vitesse.clear();
    for (const QString& v : Variable::Vitesses()) {
        Variable::Liste_Vitesse << v;
        config->Combo1->addItem(v);
    }
    Variable::Liste_Parite = Variable::Parites();
    config->Combo2->addItems(Variable::Parites());
    Variable::Liste_Bit_Donnee = Variable::BitsDonnee();
    config->Combo3->addItems(Variable::BitsDonnee());
    Variable::Liste_Bit_Arret = Variable::BitsArret();
    config->Combo4->addItems(Variable::BitsArret());
    Variable::Liste_Flux = Variable::Flux();
    config->Combo5->addItems(Variable::Flux());
    config->show();
    config->Affiche_Parametres();
    config->Analyse_Bas_Niveau_Click();
}

void Arreter() {
    // Deleting a window deletes the boxes it owns: hold every top-level window by a guarded
    // pointer and skip those already gone.
    QList<QPointer<QWidget>> fenetres;
    for (QWidget* w : QApplication::topLevelWidgets())
        fenetres << w;
    for (const QPointer<QWidget>& w : fenetres)
        if (w && w->objectName() == QLatin1String("frm_Analyse_Bas_Niveau")) delete w.data();
    for (const QPointer<QWidget>& w : fenetres)
        if (w) delete w.data();
    Attente::Fin_Programme = false;
}

} // namespace Demarrage
