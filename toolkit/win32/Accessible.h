#pragma once

#include <windows.h>
// The roles and states, for the facts.
#include <oleacc.h>

#include <string>

// What assistive tools (a screen reader, through Active Accessibility) are told of a window's
// client area beyond what the system's own object for it tells: asked at every question, so a
// window's changes are seen at once. Empty or zero: what the system's object says.
struct AccessibleFacts {
    long role = 0;            // a ROLE_SYSTEM_ value
    std::wstring name;
    std::wstring description;
    bool invisible = false;   // drawing only: the tools pass over it
};

using AccessibleFactsOf = AccessibleFacts (*)(HWND hwnd);

// Answers WM_GETOBJECT for the client area of `hwnd` with the system's own object for it, with
// what `factsOf` says laid over it. Returns false for any other object asked for, or where the
// system's accessibility library is missing or fails: the window procedure then passes the
// message on to its default, and the tools see the system's object alone. The library is loaded
// at the first question, never at start-up (a console that no tool asks about never loads it,
// and Windows without Active Accessibility starts the console as well).
bool AnswerGetObject(HWND hwnd, WPARAM wParam, LPARAM lParam, AccessibleFactsOf factsOf, LRESULT& result);
