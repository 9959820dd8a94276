/*
 * Gathers one picture of a simulated robot from its logic, the world that logic holds and its end
 * of the line, value after value; no lock is taken here, so the caller must keep them all still
 * until it returns.
 */
#include "sim/RobotArene.h"

RobotArene::Instantane RobotArene::prendre(const LogiqueRobot& logique, const BoutRobot& bout,
                                           quint64 revision) {
    Instantane i;
    const Monde& m = logique.monde();
    i.revision = revision;
    i.temps = logique.temps();
    i.largeur = m.largeur();
    i.hauteur = m.hauteur();
    i.pose = m.pose();
    i.trainee = copieProfonde(m.trainee());
    i.obstacles = copieProfonde(m.obstacles());
    i.balises = m.balises();
    i.capteursMonde = m.etatCapteurs();
    // Same order as the Capteur values (CD 0, CG 1, RD 2, RG 3), so fins[Monde::RD] is the third
    // point.
    i.fins = {m.finMoustache(Monde::CD), m.finMoustache(Monde::CG), m.finRadar(Monde::RD),
              m.finRadar(Monde::RG)};
    i.octetCapteurs = logique.capteurs();
    i.roueGauche = m.roueGauche();
    i.roueDroite = m.roueDroite();
    i.etat = logique.etatProgramme();
    i.compteur = logique.compteurProgramme();
    i.enCours = logique.adresseEnCours();
    i.instruction = copieProfonde(logique.instructionEnCours());
    i.haut = logique.executeur().haut();
    i.faute = copieProfonde(logique.messageFaute());
    i.instructions = logique.instructionsExecutees();
    const LogiqueRobot::Plage p = logique.plageProgramme();
    i.debutOctets = p.debut;
    // The end is exclusive: a range from 16 to 24 gives 8 bytes, and octets[k] is the byte at
    // address debutOctets + k.
    i.octets = copieProfonde(logique.eeprom().mid(p.debut, p.fin - p.debut));
    i.suspendu = bout.suspendu();
    i.facteur = bout.facteurTemps();
    i.pointAtteint = logique.pointAtteint();
    i.pile = logique.executeur().pile();
    i.vitesse1 = logique.vitesse(1);
    i.vitesse2 = logique.vitesse(2);
    i.sens1 = logique.sens(1);
    i.sens2 = logique.sens(2);
    i.moteurs = logique.moteursEnMarche();
    i.attenteMarche = logique.attenteMarche();
    i.attenteInstruction = logique.attenteInstruction();
    // Without the cast, a byte 0xFF would read as -1 where char is signed; through quint8 it gives
    // 255.
    i.options1 = quint8(logique.eeprom()[0]);
    i.options2 = quint8(logique.eeprom()[1]);
    i.pointeurDonnees = logique.pointeurDonnees();
    i.tirs = logique.tirs();
    return i;
}
