#pragma once

// The Win32 side of the toolkit. Only the toolkit's own Windows sources include this.

#include "toolkit/Controls.h"
#include "toolkit/win32/Glyphs.h"

#include <windows.h>

#include <string>

struct TControl::Native {
    enum class Kind { Form, GroupBox, Label, Memo, Shape, Button };

    Native(Kind kind, HWND hwnd) : kind(kind), hwnd(hwnd) {}
    ~Native();

    Kind kind;
    HWND hwnd;
    std::string hint;
    std::wstring caption;     // the text as last set, which a button's drawing needs at every paint
    std::wstring accessibleName; // the window text instead of the caption, for assistive tools
    HWND hintWindow = nullptr; // the tooltip a control passes its mouse messages on to itself
    TCursor cursor = crDefault;
    HFONT font = nullptr;     // shared from the font cache, never deleted here
    bool ownFont = false;     // false: the parent's font, passed down when the parent's changes
    TColor textColor = clWindowText;
    TColor color = clBtnFace; // the background a control is drawn on
    MaskedImage glyphs[2] = {}; // a button's images, enabled and disabled
    int glyphSide = 0;
    HWND tooltip = nullptr;   // a form's tooltip window, shared by its controls
    WNDPROC procedure = nullptr;      // a subclassed control's procedure, ours
    WNDPROC classProcedure = nullptr; // and the one of its class, which ours calls for the rest
};

inline HWND HwndOf(const TControl& control)
{
    return control.GetNative().hwnd;
}

// The control whose native window is `hwnd`, or nullptr for a window the toolkit did not make.
TControl* ControlOf(HWND hwnd);
// Ties a native window to its control, so messages find it.
void Attach(HWND hwnd, TControl& control);

COLORREF ToColorRef(TColor color);
// A solid brush of `color`, cached for the life of the process.
HBRUSH BrushOf(TColor color);
// The font for `font`, cached for the life of the process.
HFONT FontOf(const TFont& font);

// Inside a catch block of a window procedure: shows what was caught through the application's
// error display, as the handler boundary would, and lets nothing escape. MinGW's exceptions
// cannot unwind through the system's window code, so every window procedure catches all.
void ShowCaught() noexcept;

// Takes the keys that the toolkit answers itself before the dialog keys see them: the stop key
// (Pause) runs its form's handler on its press, wherever the focus is; a key's repeats while it is
// held (Enter's among them, which the dialog keys would turn into a click each) and the stop
// key's release do nothing. Returns whether the message is taken. Every message loop asks it.
bool TakeKey(const MSG& message);

// The form's own window procedure, which also receives what the group boxes pass on.
LRESULT FormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Paints an owner-drawn button.
void DrawButton(const DRAWITEMSTRUCT& item);
