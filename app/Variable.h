// The serial-port settings the whole program shares, and the choice lists that give them meaning.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

struct Parametres {
    qint16 Vitesse = 5;
    qint16 Parite = 2;
    qint16 Bit_Donnee = 4;
    qint16 Bit_Arret = 0;
    qint16 Flux = 0;
    qint16 Port = 1;
    qint16 Time_Out_Debut = 5;
    qint16 Time_Out_Fin = 5;
};

namespace Variable {

extern Parametres Parametres_Port;

// The five choice lists; a setting's value is a position in its list.
const QStringList& Vitesses();
const QStringList& Parites();
const QStringList& BitsDonnee();
const QStringList& BitsArret();
const QStringList& Flux();

// "9600,N,8,1": the settings text of the port.
QString TexteReglages(const Parametres& p);

// The per-user store: title "Ormel", section "Settings". Keys are found whatever their case.
inline const QString Titre = QStringLiteral("Ormel");
inline const QString Section = QStringLiteral("Settings");
QString LireCle(const QString& cle, const QString& defaut);
void EcrireCle(const QString& cle, const QString& valeur);

// The load's pace the user chose in the main window ("Load rapide"): "1" fast, "0" or nothing
// the paced load.
inline const QString Cle_Chargement_Rapide = QStringLiteral("Chargement_Rapide");

// Reads the eight settings at start-up; a value its list cannot show takes its empty-store default.
Parametres LireStore();
// Writes the eight settings at once. False, with why in French, when the store could not take
// them: a read-only or locked file, a folder that cannot be made.
bool EcrireStore(const Parametres& p, QString* erreur = nullptr);
Parametres Defauts(); // the "Paramètres par défaut" button's values (9600 baud)

} // namespace Variable
