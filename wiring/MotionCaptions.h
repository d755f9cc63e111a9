#pragma once

#include "relay/CommandTable.h"

#include <string>

// How the console's window names each motion on its button, so that the technician reads the
// wiring check's findings in the words of the buttons; a caption's double spaces are left out.
inline std::string MotionCaption(MachineCommand motion)
{
    std::string caption;
    for (const char c : EntryOf(motion).caption)
        if (c != ' ' || caption.empty() || caption.back() != ' ')
            caption += c;
    return caption;
}
