// The program started as a test starts it, clicking "Sauve" for the fault scenarios of the store:
//   fautes_sauveur boucle FICHIER         saves for ever, the two contents in turn, and says
//                                         "sauve N" on its output before each save;
//   fautes_sauveur plein FICHIER LIMITE   one save with files limited to LIMITE bytes (a full
//                                         disk), then prints what the window showed.
#include "Fautes.h"
#include "app/tests/Banc.h"
#include "automaton/Magasin.h"
#include "interface/Interface.h"
#include "terminal/CadreAutomate.h"
#include "terminal/frm_Analyse_Bas_Niveau.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

void ligne(const char* cle, const QString& texte) {
    QString t = texte;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s %s\n", cle, t.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() < 3 || (a[1] != QLatin1String("boucle") && a[1] != QLatin1String("plein")) ||
        (a[1] == QLatin1String("plein") && a.size() < 4)) {
        std::fprintf(stderr, "usage : fautes_sauveur boucle FICHIER | plein FICHIER LIMITE\n");
        return 2;
    }
    preparerEssais();
    Banc b;
    b.options.magasin = a[2];
    if (!b.demarrer()) {
        std::fprintf(stderr, "%s\n", qPrintable(b.erreur));
        return 3;
    }
    frm_Analyse_Bas_Niveau* F = b.F();
    const std::array<QString, 7> premier = Fautes::programmesGros('a'), second = Fautes::programmesGros('A');

    if (a[1] == QLatin1String("boucle")) {
        for (int n = 0;; ++n) {
            F->automate->Prog_Text = n % 2 == 0 ? second : premier;
            ligne("sauve", QString::number(n));
            F->Command10->click();
        }
    }

    // The slots are stored as the user stores them ("MEM" turns the save light red), then the
    // file may grow no bigger than the limit: a write past it fails instead of killing us.
    for (int i = 0; i < 7; ++i) {
        F->Text3->definirTexte(second[size_t(i)]);
        F->automate->Com_mem_Click(i);
    }
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limite = rlim_t(a[3].toLongLong());
    const rlimit r{limite, limite};
    ::setrlimit(RLIMIT_FSIZE, &r);
    F->Command10->click();
    ligne("etat", F->Etat->text());
    for (const QString& boite : b.boites)
        ligne("boite", boite);
    ligne("voyant", Interface::fond(F->Label10) == Interface::Rouge ? QStringLiteral("rouge")
                                                                    : QStringLiteral("autre"));
    return 0;
}
