// The robot language, declared once: its statements with their opcodes and operand kinds, and
// the sensor codes of IF. The compiler reads it to encode a line; a listing or the simulated
// robot reads it to name an opcode.
#pragma once

#include <QStringView>
#include <QtGlobal>

#include <array>
#include <string_view>

namespace Instructions {

// What follows the opcode byte of a statement.
enum class Operande : quint8 {
    Octet,      // n: one byte, the number rounded, its low eight bits (MR 300 gives 01 2C)
    Fractionne, // v: below 255 one byte, else a run of the same opcode whose operands add up
    Fixe,       // no operand: the second byte is always the same (S gives 00 00)
    Si,         // IF s GOTO|GOSUB label: 0B c, then the two instructions of a jump
    Saut,       // GOTO label: 0E hh 0D ll
    Appel,      // GOSUB label: 0E hh 0C ll
};

struct Instruction {
    std::u16string_view motCle; // compared with the first characters of a line, case included
    std::u16string_view nom;    // the statement's name in a listing
    quint8 opcode;              // for GOTO and GOSUB the opcode of the low-byte instruction
    Operande operande;
    quint8 octetFixe;       // the second byte of a Fixe statement
    qint16 colonneOperande; // column (from 1) where a number operand starts
};

// Every jump is two instructions: this one carries the high byte of the target address, the
// next one (0D for GOTO, 0C for GOSUB) its low byte.
inline constexpr quint8 OpcodeAdresseHaute = 0x0E;

// In the order the compiler tries them on a line. No keyword is the beginning of another, so at
// most one applies to a line and the order only fixes which test runs first.
inline constexpr std::array<Instruction, 17> Table{{
    {u"MR ", u"MR", 0x01, Operande::Octet, 0x00, 4},
    {u"MF ", u"MF", 0x02, Operande::Octet, 0x00, 4},
    {u"MB ", u"MB", 0x03, Operande::Octet, 0x00, 4},
    {u"V1 ", u"V1", 0x04, Operande::Fractionne, 0x00, 4},
    {u"V2 ", u"V2", 0x14, Operande::Fractionne, 0x00, 4},
    {u"R ", u"R", 0x05, Operande::Octet, 0x00, 3},
    {u"S ", u"S", 0x00, Operande::Fixe, 0x00, 0},
    {u"F ", u"F", 0x0A, Operande::Fixe, 0x00, 0},
    {u"PH ", u"PH", 0x06, Operande::Octet, 0x00, 4},
    {u"PL ", u"PL", 0x07, Operande::Octet, 0x00, 4},
    {u"RD ", u"RD", 0x08, Operande::Octet, 0x00, 4},
    {u"WR ", u"WR", 0x09, Operande::Octet, 0x00, 4},
    {u"END", u"END", 0xFF, Operande::Fixe, 0xFF, 0},
    {u"IF ", u"IF", 0x0B, Operande::Si, 0x00, 0},
    {u"GOTO", u"GOTO", 0x0D, Operande::Saut, 0x00, 0},
    {u"GOSUB", u"GOSUB", 0x0C, Operande::Appel, 0x00, 0},
    {u"RETURN", u"RETURN", 0x13, Operande::Fixe, 0x00, 0},
}};

struct Capteur {
    std::u16string_view nom;
    quint8 code;
};

// The sensor byte of IF. Any other name is written "XX".
inline constexpr std::array<Capteur, 9> Capteurs{{
    {u"CD", 0x01},
    {u"CG", 0x02},
    {u"RD", 0x03},
    {u"RG", 0x04},
    {u"BA1", 0x05},
    {u"BA2", 0x06},
    {u"BA3", 0x07},
    {u"BA4", 0x08},
    {u"PC", 0x09},
}};

constexpr QStringView vue(std::u16string_view texte) {
    return QStringView(texte.data(), qsizetype(texte.size()));
}
constexpr std::u16string_view vue(QStringView texte) {
    return std::u16string_view(texte.utf16(), std::size_t(texte.size()));
}

// The statement a line begins with, nullptr when none.
constexpr const Instruction* parMotCle(QStringView ligne) {
    for (const Instruction& i : Table)
        if (vue(ligne).starts_with(i.motCle)) return &i;
    return nullptr;
}

// The statement whose instruction carries this opcode, nullptr when none does. 0E is no
// statement of its own: it is the first half of every jump (OpcodeAdresseHaute).
constexpr const Instruction* parOpcode(quint8 opcode) {
    for (const Instruction& i : Table)
        if (i.opcode == opcode) return &i;
    return nullptr;
}

// The code of a sensor name, -1 when the name is not in the table.
constexpr int codeCapteur(QStringView nom) {
    for (const Capteur& c : Capteurs)
        if (vue(nom) == c.nom) return c.code;
    return -1;
}

// The name of a sensor code, empty when no sensor has it.
constexpr std::u16string_view nomCapteur(quint8 code) {
    for (const Capteur& c : Capteurs)
        if (c.code == code) return c.nom;
    return {};
}

namespace detail {
constexpr bool aucunPrefixeCommun() {
    for (const Instruction& a : Table)
        for (const Instruction& b : Table)
            if (&a != &b && b.motCle.starts_with(a.motCle)) return false;
    return true;
}
constexpr bool opcodesDistincts() {
    for (const Instruction& a : Table)
        for (const Instruction& b : Table)
            if (&a != &b && a.opcode == b.opcode) return false;
    return true;
}
} // namespace detail

// A line is matched against every keyword; this keeps that from ever being ambiguous.
static_assert(detail::aucunPrefixeCommun(), "un mot-clé commence un autre");
static_assert(detail::opcodesDistincts(), "deux instructions partagent un opcode");

} // namespace Instructions
