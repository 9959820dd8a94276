// The program the robot runs, seen at its source: the breakpoints (lines of the program last
// compiled, their addresses found through it), the statement the robot is carrying out as the
// views find it, and the robot followed over the line with its one-step command "D" (statement
// by statement, instruction by instruction, or on until a breakpoint), breakpoints checked here
// on the PC. No window: the main window's keys and the arena drive it and show what it says.
#pragma once

#include "compiler/ProgrammeCompile.h"
#include "session/PasAPas.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Session;

class SuiviSource : public QObject {
    Q_OBJECT
public:
    explicit SuiviSource(Session& session, QObject* parent = nullptr);

    // The program the robot may hold: the last compile while the code window still shows it,
    // counted from the start address shown now, where "Load" puts it. None otherwise.
    using Fournisseur = std::function<std::optional<ProgrammeCompile>()>;
    void definirFournisseur(Fournisseur f) { Fournir = std::move(f); }
    std::optional<ProgrammeCompile> programme() const;
    // The program changed (a compile, the start address, the code window edited): the
    // breakpoints move to the lines that have code, their addresses are found again.
    void programmeChange();

    // The breakpoints, lines of the program, in order.
    const QList<int>& pointsArret() const { return Points; }
    // Sets or clears the breakpoint of a line's statement: the line itself when it gave code,
    // else the next line that did. Returns that line; 0, and the reason said, when there is no
    // program or no statement from that line on.
    int basculerPointArret(int ligne);
    void effacerPointsArret();
    // Where the robot stops: the first address of each breakpoint's statement.
    QList<int> adressesPointsArret() const;

    // What a view of the robot found it carrying out: the instruction's address (-1: nothing
    // under way), whether the robot is held there (breakpoint, pause, step), and whether its
    // bytes are the program's. Said as a line of the program, or as "not described".
    void montrerExecution(int adresse, bool tenu, bool decrit);
    int ligneExecution() const { return Ligne_Execution; }
    bool executionDecrite() const { return Decrite; }

    // --- over the line, with "D"
    // One statement (all the bytes of its line) or one instruction. False when the robot did
    // not step (the reason said).
    bool pasParLigne(bool instruction);
    // "D" after "D" until a breakpoint, the program's end or a fault, arreterParLigne() or the
    // robot's stop. The robot's own time runs meanwhile, one instruction a step.
    bool marcherParLigne();
    void arreterParLigne() { Arret_Demande = true; }
    bool parLigneEnCours() const { return En_Cours; }
    // The robot is in step mode, held by the last "D" (or believed so).
    bool enPasAPas() const { return En_Pas_A_Pas; }
    // The address of the instruction the robot carries out next, when the last step tells it;
    // -1 when only the robot knows (after an IF, a RETURN whose call came before the follow).
    int prochaineAdresse() const { return Prochaine; }
    // The most steps a "pas" takes: a split value of the largest size is one statement.
    static constexpr int Pas_Max_Instruction = 20000;
    inline static const QString Operation = QStringLiteral("Pas à pas");

signals:
    void pointsArretChanges(const QList<int>& lignes);
    // The line under way (0: none, or code the program does not describe), held or running.
    void execution(int ligne, bool tenu);
    // A step over the line was taken: the address carried out, for a view that shows it.
    void pasFait(int adresse);
    // The robot followed over the line stopped on its own account: a breakpoint, END, a fault.
    void arretDuRobot(const QString& raison);

private:
    enum class Mode { Instruction, Source, Marche };
    bool suivre(Mode mode);
    // Where the robot goes after the step p, from the program's flow as the steps showed it;
    // -1 when only the robot knows, -2 when the program ended.
    int predire(const PasRobot& p);
    void montrerPas(const PasRobot& p, const std::optional<ProgrammeCompile>& prog, bool tenu);

    Session& S;
    Fournisseur Fournir;
    QList<int> Points;
    int Ligne_Execution = 0;
    bool Tenue = false;
    bool Decrite = true;

    bool En_Cours = false;
    bool Arret_Demande = false;
    bool En_Pas_A_Pas = false;
    int Prochaine = -1;
    int Haut = -1;            // the high byte the next jump takes, -1 until a 0E was seen
    QList<int> Pile;          // the calls seen since the follow began
    bool Pile_Connue = false; // the follow began with the program's start: no call before it
};
