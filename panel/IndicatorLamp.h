#pragma once

#include "panel/MotionControls.h"

#include <string>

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

// Which controls form the lamp of each motion: its row of the panel's motion table.
using LampPair = MotionControls;
inline constexpr const auto& LampPairs = MotionControlTable;
