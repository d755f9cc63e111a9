#pragma once

#include "relay/CommandTable.h"

#include <string>
#include <string_view>

class TLabel;
class TShape;

// One lamp of the panel: the circle and the text beside it that together show whether one
// motion is running.
struct IndicatorLamp {
    TShape* circle;
    TLabel* text;
    // What a screen reader calls the lamp, before its state: "Piloto avance adelante".
    std::string spoken;
};

// Which controls form the lamp of each motion. The controls' numbers do not follow the screen;
// each pair stands beside the button of its motion.
struct LampPair {
    MachineCommand motion;
    std::string_view circle;
    std::string_view text;
};

inline constexpr LampPair LampPairs[] = {
    {MachineCommand::TraccionDerecha, "Shape1", "Label1"},
    {MachineCommand::TraccionIzquierda, "Shape2", "Label2"},
    {MachineCommand::Adelante, "Shape5", "Label7"},
    {MachineCommand::Atras, "Shape7", "Label8"},
    {MachineCommand::SubirBrazo, "Shape4", "Label4"},
    {MachineCommand::BajarBrazo, "Shape8", "Label3"},
    {MachineCommand::AbreGarra, "Shape6", "Label6"},
    {MachineCommand::CierraGarra, "Shape3", "Label5"},
};
