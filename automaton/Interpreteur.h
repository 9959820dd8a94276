// The run of a script on the PC, line by line, against the robot: the "RUN" / "STOP" button's
// work, on the session. The window that holds the editor is reached through VueAutomate only, so
// a script runs (and is tested) without it.
#pragma once

#include "compiler/Compilateur.h"

#include <QObject>
#include <QString>
#include <array>

class Session;

// What a run reads from and shows in the window.
class VueAutomate {
public:
    virtual ~VueAutomate() = default;
    // The editor's text as it is now (the editor is not locked during a run).
    virtual QString texteEditeur() const = 0;
    // The "Step ms" field's text, read afresh at each wait.
    virtual QString texteStepMs() const = 0;
    // The line about to run is selected in the editor (positions from 0), repainted at once.
    virtual void selectionnerLigne(int debut, int longueur) = 0;
    // A label line takes the keyboard focus to the editor when it is visible.
    virtual void focusEditeur() = 0;
    // The button's caption and the run light: idle ("RUN", red), collecting the labels
    // ("STOP", blue), running ("STOP", green).
    enum class Etat { Arrete, Etiquettes, EnCours };
    virtual void etatRun(Etat etat) = 0;
};

class Interpreteur : public QObject {
    Q_OBJECT
public:
    Interpreteur(Session& session, VueAutomate& vue, QObject* parent = nullptr);

    void Command8_Click(); // "RUN" / "STOP"
    void Arret();          // the stop steps of a run
    bool enCours() const { return Run_Flag == 1; }

    // A run keeps at most this many returns pending, and positions fit 16 bits.
    static constexpr int Profondeur_Max = 11;
    static constexpr int Longueur_Max = 32767;

    // What a run stopped on a fault of the script says.
    static QString MessageTropDAppels();
    static QString MessageRetourSansAppel();
    static QString MessageTropLong(int longueur);
    static QString MessageBitInvalide(const QString& ligne);
    static QString MessageEtiquettesIgnorees(int nombre);
    // What a run says as it starts, when it reaches its end (with the last warning it gave,
    // if any), and when "STOP" ends it: the status line never shows an older run's outcome.
    static QString MessageDebut();
    static QString MessageFin(const QString& avertissement = QString());
    static QString MessageArret();

    qint16 Run_Flag = 0;
    std::array<qint16, Profondeur_Max> Ret_Stack{}; // the LF ending each pending GOSUB line
    qint16 Ret_Depth = 0;
    qint16 Port_Val = 0; // kept from one run to the next
    EtiquettesAutomate AutoEtiquettes;

private:
    void finDeRun();
    // One step or pause of the run. False when the run must be left at once without touching
    // anything: the program ends, or another run was started meanwhile.
    bool attendre(int Temps, quint32 numero);
    void arreterSurFaute(const QString& message);
    int attenteEtape() const;

    Session& S;
    VueAutomate& Vue;
    quint32 Numero_Run = 0; // grows at each start, so an older run left nested below knows it
    QString Avertissement;  // the last warning of the run in progress
};
