// Writes, as bash, where the console's window puts each control, so that the end-to-end and
// Wine harnesses click and read the window where the layout puts it instead of keeping copies:
//   AT[name]    the middle of each button, in the window's client coordinates
//   LAMP[motion] the middle of each motion's lamp circle
//   LAMP_TEXT[motion] the rectangle of the text beside it: left top width height
//   BOX[name]    each control's rectangle: left top width height
//   CODE[command] the code each command's buttons write
//   MOTIONS      the motions, in the command table's order
// Usage: layout_points OUTPUT

#include "panel/IndicatorLamp.h"
#include "panel/Unit1.h"
#include "toolkit/FormLayout.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

namespace {

struct Box {
    int left, top, width, height;
};

// Each control's rectangle in the window's client area: a control's place is in its parent's
// client area, which for a group box starts at its own corner.
using Boxes = std::map<std::string, Box, std::less<>>;

const Box& BoxOf(const Boxes& boxes, std::string_view name)
{
    const auto found = boxes.find(name);
    if (found == boxes.end())
        throw std::runtime_error("the layout has no control " + std::string(name));
    return found->second;
}

Boxes BoxesOf(const FormSpec& form)
{
    Boxes boxes;
    for (const ControlSpec& row : form.controls) {
        Box box{row.left, row.top, row.width, row.height};
        if (!row.parent.empty()) {
            const Box& parent = BoxOf(boxes, row.parent);
            box.left += parent.left;
            box.top += parent.top;
        }
        boxes[std::string(row.name)] = box;
    }
    return boxes;
}

std::string Middle(const Box& box)
{
    return std::to_string(box.left + box.width / 2) + " " + std::to_string(box.top + box.height / 2);
}

std::string Rectangle(const Box& box)
{
    return std::to_string(box.left) + " " + std::to_string(box.top) + " " + std::to_string(box.width) + " " +
           std::to_string(box.height);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: layout_points OUTPUT\n";
        return 2;
    }
    const Boxes boxes = BoxesOf(TfsLayout());
    std::ofstream out(argv[1]);
    out << "# Made by layout_points from the console's layout at build time; not to be edited.\n";
    out << "declare -A AT=(\n";
    for (const ControlSpec& row : TfsLayout().controls)
        if (row.className == "TBitBtn")
            out << "    [" << row.name << "]=\"" << Middle(BoxOf(boxes, row.name)) << "\"\n";
    out << ")\ndeclare -A LAMP=(\n";
    for (const LampPair& pair : LampPairs)
        out << "    [" << CommandName(pair.motion) << "]=\"" << Middle(BoxOf(boxes, pair.circle)) << "\"\n";
    out << ")\ndeclare -A LAMP_TEXT=(\n";
    for (const LampPair& pair : LampPairs)
        out << "    [" << CommandName(pair.motion) << "]=\"" << Rectangle(BoxOf(boxes, pair.text)) << "\"\n";
    out << ")\ndeclare -A BOX=(\n";
    for (const auto& [name, box] : boxes)
        out << "    [" << name << "]=\"" << Rectangle(box) << "\"\n";
    out << ")\ndeclare -A CODE=(\n";
    for (const CommandEntry& entry : CommandTable) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", entry.code);
        out << "    [" << entry.name << "]=" << code << "\n";
    }
    out << ")\nMOTIONS=(";
    for (const LampPair& pair : LampPairs)
        out << (&pair == LampPairs ? "" : " ") << CommandName(pair.motion);
    out << ")\n";
    out.close();
    if (!out) {
        std::cerr << "layout_points: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
