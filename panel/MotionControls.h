#pragma once

#include "relay/CommandTable.h"

#include <iterator>
#include <string_view>

// The panel's facts of each motion, beside the command's own row in CommandTable (its code, the
// name of its button, the button's caption and spoken name): the group box its controls stand
// in, the circle and text of its lamp, the button's hint and the name of its click handler. The
// layout, the lamps and the bindings all read this one row.
struct MotionControls {
    MachineCommand motion;
    std::string_view group;
    // The lamp's controls. Their numbers do not follow the screen; each pair stands beside the
    // button of its motion.
    std::string_view circle;
    std::string_view text;
    std::string_view hint;
    std::string_view handler;
};

inline constexpr MotionControls MotionControlTable[] = {
    {MachineCommand::TraccionDerecha, "GroupBox1", "Shape1", "Label1", "RL1", "TraccionDerechaClick"},
    {MachineCommand::TraccionIzquierda, "GroupBox1", "Shape2", "Label2", "RL2", "TraccionIzquierdaClick"},
    {MachineCommand::Adelante, "GroupBox1", "Shape5", "Label7", "RL1,2,5,6", "AdelanteClick"},
    {MachineCommand::Atras, "GroupBox1", "Shape7", "Label8", "RL3,4,5,6", "AtrasClick"},
    {MachineCommand::SubirBrazo, "GroupBox2", "Shape4", "Label4", "RL3,4,7", "SubirBrazoClick"},
    {MachineCommand::BajarBrazo, "GroupBox2", "Shape8", "Label3", "RL1,2,7", "BajarBrazoClick"},
    {MachineCommand::AbreGarra, "GroupBox2", "Shape6", "Label6", "RL3,4,8", "AbreGarraClick"},
    {MachineCommand::CierraGarra, "GroupBox2", "Shape3", "Label5", "RL1,2,8", "CierraGarraClick"},
};

// Every motion has its row, in the command table's order.
static_assert(std::size(MotionControlTable) == kMotionCount &&
                  FollowsTheCommands(MotionControlTable, &MotionControls::motion),
              "each motion needs its row in MotionControlTable, in the enum's order");

// The panel's row of `motion`; the stop, which has several buttons and no lamp, has none.
constexpr const MotionControls& ControlsOf(MachineCommand motion)
{
    return RowOf(MotionControlTable, motion, "the panel's motion table");
}
