// One command line read by the one parser of ormel and ormel-sim: its mode and its options, or
// the help, the version, or why it is refused. Every mode of both programs gets the same checks
// and the same French messages: an unknown option, a missing value, two modes at once, an option
// of another mode, --start, --com and a required option are refused here, with exit status 2;
// a mode then checks only what is its own (a range of its own values) and refuses the same way.
#pragma once

#include "arguments/Description.h"

#include <QHash>
#include <QStringList>

#include <cstdio>

namespace Arguments {

// The exit status of a refused command line, in every mode.
inline constexpr int Sortie_Refus = 2;

class Appel {
public:
    enum class Issue {
        Mode,    // run mode() with the options read
        Aide,    // -h or --help: write the help
        Version, // --version
        Refus,   // erreur() says why
    };

    // arguments: the whole command line, the program's name first, as argumentsDuProcessus
    // gives it (file names keep their bytes).
    static Appel lire(Executable e, const QStringList& arguments);

    Executable executable() const { return Lexecutable; }
    Issue issue() const { return Lissue; }
    Mode mode() const { return Le_Mode; }
    // Why the command line is refused, in French, without the program's name.
    const QString& erreur() const { return Erreur; }

    // Whether the option of that long name was given.
    bool donnee(QStringView nom) const { return Valeurs.contains(nom.toString()); }
    // Its value: the last one given (--start as four capital digits), or its default.
    QString valeur(QStringView nom) const;
    // Every value given, in order (--com, --port A=3F).
    QStringList valeurs(QStringView nom) const { return Valeurs.value(nom.toString()); }

    // For an issue other than Mode: writes the help or the version to sortie, or the refusal to
    // erreurs, and returns the exit status (0, or Sortie_Refus).
    int conclure(FILE* sortie, FILE* erreurs) const;

private:
    Executable Lexecutable = Executable::Ormel;
    Issue Lissue = Issue::Refus;
    Mode Le_Mode = Mode::Fenetres;
    QString Erreur;
    QHash<QString, QStringList> Valeurs;
};

// Writes "ormel : message", the usage lines and where the details are, to erreurs; returns
// Sortie_Refus. For what a mode finds wrong with its own values.
int refuser(Executable e, FILE* erreurs, const QString& message);

// The process's own command line, as text: on Linux each argument decoded by NomsDeFichiers
// (a file name keeps its bytes, UTF-8 or not), on Windows the wide command line. Needs no
// application object.
QStringList argumentsDuProcessus(int argc, char* argv[]);

} // namespace Arguments
