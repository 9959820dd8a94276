// The program's sounds: short wave files among its resources, played without waiting.
#pragma once

#include <QString>

namespace Sons {

// Plays the wave file named by the program's folder followed by nom ("/Bonk.wav") and returns
// at once; a new sound cuts off the one playing. A missing file, a machine without an audio
// output or a file the player cannot decode is silent: a sound is never an error.
void Jouer(const QString& nom);

// The name given to the last Jouer, and how many times each name was asked for, whether or
// not it could be heard (a machine without audio still records what it would have played).
QString Dernier();
int Compte(const QString& nom);
// Forgets the counts and the last name, and where the files were found.
void Oublier();

// The file that Jouer plays for nom, found among the program's resources (Ressources::Chemin);
// empty when no folder holds it.
QString Chemin(const QString& nom);

} // namespace Sons
