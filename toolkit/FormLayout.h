#pragma once

#include "toolkit/Forms.h"

#include <map>
#include <span>
#include <string>
#include <string_view>

// A window described as data: one row per control, in creation order, with handlers named by
// string. BuildForm checks every class, parent and handler name and raises an Exception on the
// first one it does not know, so a mistake in a layout stops start-up instead of leaving a dead
// button.

// Properties shared by a kind of control, so that the rows stay as short as the tables they
// come from.
struct ControlStyle {
    TBitBtnKind kind = bkCustom;
    const EmbeddedFile* glyph = nullptr;
    int numGlyphs = 1;
    TCursor cursor = crDefault;
    bool actsOnPress = false; // a button whose press cannot be cancelled by sliding off
    bool dropsWhenLate = false; // a button that starts something: a late click of it is not run
    // Non-empty: a button still usable while the last message before the end is open, and what
    // that message says once its handler has gone through.
    std::string_view doneWhileEnding = {};
    // What that message says, while it is open, of the buttons that still work.
    std::string_view stillWorksWhileEnding = {};
    TShapeType shape = stRectangle;
    int penWidth = 1;
    TColor penColor = clBlack;
    TColor brushColor = clWhite;
    const TFont* font = nullptr; // nullptr: the parent's font
};

struct ControlSpec {
    std::string_view name;
    std::string_view className; // TGroupBox, TShape, TLabel, TMemo or TBitBtn
    std::string_view parent;    // empty: the form itself
    int left;
    int top;
    int width;
    int height;
    std::string_view caption;
    std::string_view hint;
    int tabOrder; // among the controls of the same parent; -1 where the class takes no focus
    std::string_view onClick; // empty: none
    const ControlStyle* style;
    std::string_view accessibleName = {}; // empty: the caption
};

struct FormSpec {
    std::string_view caption;
    int left;
    int top;
    int width; // outer size, frame included
    int height;
    TColor color;
    TFont font;
    const EmbeddedFile* icon;
    std::string_view onCreate;
    std::string_view onClose;
    std::span<const ControlSpec> controls;
    std::string_view onSuspend = {}; // before the process is suspended; empty: none
    std::string_view onStopKey = {};  // the stop key's handler (Pause), anywhere in the program
    std::string_view stopKeyDone = {}; // the stop key's doneWhileEnding, as a button's style has
};

struct EventTable {
    std::map<std::string, TNotifyEvent, std::less<>> notify;
    std::map<std::string, TCloseEvent, std::less<>> close;
};

void BuildForm(TForm& form, const FormSpec& spec, const EventTable& events);
