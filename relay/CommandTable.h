#pragma once

#include "relay/Unit2.h"

#include <array>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <optional>
#include <string_view>

// The nine commands of the console, named after the buttons that run them. The stop stays last:
// the table below has a row for each, in this order.
enum class MachineCommand {
    TraccionDerecha,
    TraccionIzquierda,
    Adelante,
    Atras,
    SubirBrazo,
    BajarBrazo,
    AbreGarra,
    CierraGarra,
    Paro,
};

// Each command's facts that do not depend on a window: its code and how the operator names it.
// The panel's control names and layout come from the panel's own table, keyed by the command.
struct CommandEntry {
    MachineCommand command;
    RelayPattern code;
    std::string_view name;    // also the name of the button that runs it
    std::string_view caption; // the words on that button, exactly as shown (empty: a glyph)
    std::string_view spoken;  // what a screen reader calls that button
    std::string_view words;   // how a message names it: "No se ha puesto en marcha <words>"
};

// How the relay board is wired:
// - RL1+RL2 (D0, D1, 0x03) and RL3+RL4 (D2, D3, 0x0C) are the two direction pairs. Every motion
//   energises exactly one pair, both of its relays, and never the other: pair A for right and
//   left traction, forward, lowering the arm and closing the claw; pair B for backward, raising
//   the arm and opening the claw. The two opposite motions of one actuator differ only in the pair.
// - RL5 (D4, 0x10) and RL6 (D5, 0x20) drive the traction: left traction takes RL5 alone, right
//   traction RL6 alone, forward and backward both.
// - RL7 (D6, 0x40) is the arm's piston, RL8 (D7, 0x80) the claw's.
// - No code energises two actuators, so only one motion can run at a time.
inline constexpr std::array<CommandEntry, 9> CommandTable{{
    // RL1 RL2 (pair A), RL6
    {MachineCommand::TraccionDerecha, 0x23, "TraccionDerecha", "Traccion Der.", "Tracción derecha",
     "la tracción a la derecha"},
    // RL1 RL2 (pair A), RL5
    {MachineCommand::TraccionIzquierda, 0x13, "TraccionIzquierda", "Traccion  Izq.", "Tracción izquierda",
     "la tracción a la izquierda"},
    // RL1 RL2 (pair A), RL5 RL6
    {MachineCommand::Adelante, 0x33, "Adelante", "Avance Adel.", "Avance adelante", "el avance hacia adelante"},
    // RL3 RL4 (pair B), RL5 RL6
    {MachineCommand::Atras, 0x3C, "Atras", "Avance Atrs.", "Avance atrás", "el avance hacia atrás"},
    // RL3 RL4 (pair B), RL7
    {MachineCommand::SubirBrazo, 0x4C, "SubirBrazo", "Arriba Brazo", "Subir brazo", "la subida del brazo"},
    // RL1 RL2 (pair A), RL7
    {MachineCommand::BajarBrazo, 0x43, "BajarBrazo", "Abajo Brazo", "Bajar brazo", "la bajada del brazo"},
    // RL3 RL4 (pair B), RL8
    {MachineCommand::AbreGarra, 0x8C, "AbreGarra", "Abrir Garra", "Abrir garra", "la apertura de la garra"},
    // RL1 RL2 (pair A), RL8
    {MachineCommand::CierraGarra, 0x83, "CierraGarra", "CierraGarra", "Cerrar garra", "el cierre de la garra"},
    // every relay off; its buttons show the stop glyph and are named for their group
    {MachineCommand::Paro, 0x00, "Paro", "", "Paro", "el PARO"},
}};

// The number of motions: every command but the stop.
inline constexpr std::size_t kMotionCount = CommandTable.size() - 1;

// A table keyed by MachineCommand keeps the row of the command numbered i at place i, so that
// a command finds its row without a search. Each table checks that where it is defined.
template <typename Rows, typename Row>
constexpr bool FollowsTheCommands(const Rows& rows, MachineCommand Row::*key)
{
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (static_cast<std::size_t>(rows[i].*key) != i)
            return false;
    return true;
}

// The row of `command` in such a table. A value with no row there (the stop in a table of the
// motions, or one made from a stray number) is a fault of the program: it raises
// std::invalid_argument instead of standing for any row.
template <typename Rows>
constexpr const auto& RowOf(const Rows& rows, MachineCommand command, std::string_view table)
{
    const auto i = static_cast<std::size_t>(command);
    if (i >= std::size(rows))
        throw std::invalid_argument("MachineCommand " + std::to_string(static_cast<int>(command)) +
                                    " has no row in " + std::string(table));
    return rows[i];
}

// Every command has its row, at its own place, and no row is left over.
static_assert(CommandTable.size() == static_cast<std::size_t>(MachineCommand::Paro) + 1 &&
                  FollowsTheCommands(CommandTable, &CommandEntry::command),
              "each MachineCommand needs its row in CommandTable, in the enum's order");

constexpr const CommandEntry& EntryOf(MachineCommand command)
{
    return RowOf(CommandTable, command, "the command table");
}

// The relay pattern that runs `command`.
constexpr RelayPattern CodeOf(MachineCommand command)
{
    return EntryOf(command).code;
}

// True for the eight motions, false for the stop.
constexpr bool IsMotion(MachineCommand command)
{
    return command != MachineCommand::Paro;
}

constexpr std::string_view CommandName(MachineCommand command)
{
    return EntryOf(command).name;
}

// The command whose code is `pattern`, if there is one.
constexpr std::optional<MachineCommand> CommandWithCode(RelayPattern pattern)
{
    for (const CommandEntry& entry : CommandTable)
        if (entry.code == pattern)
            return entry.command;
    return std::nullopt;
}
