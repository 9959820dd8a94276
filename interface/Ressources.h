// Where the program finds the files it reads at run time: its sounds, the speed bars' picture
// and the help text.
#pragma once

#include <QString>
#include <QStringList>

namespace Ressources {

// The environment variable naming one more folder to search (the tests point it at the source
// tree's resources/).
inline constexpr char Variable[] = "ORMEL_RESSOURCES";

// The folders searched, in order, for a program in the folder programme: beside it (the build
// folder, a Windows installation), then the data folder of an installed program (share/ormel
// beside its bin/, so a prefix moved elsewhere still finds it), then the folder named by
// variable. Empty entries are left out; each folder appears once.
QStringList Dossiers(const QString& programme, const QString& variable);
// The same for this program: its own folder and the environment variable.
QStringList Dossiers();

// The file nom ("Bonk.wav" or "/Bonk.wav") in the first of dossiers that holds it; empty when
// none does.
QString Chemin(const QString& nom, const QStringList& dossiers);
// The same in this program's folders.
QString Chemin(const QString& nom);

} // namespace Ressources
