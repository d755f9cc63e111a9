#pragma once

#include "toolkit/Forms.h"
#include "wiring/WiringSummary.h"

#include <optional>
#include <string>

struct FormSpec;

// The wiring check's window: it walks the eight data lines one at a time. A step energises its
// line alone once the technician asks for it; the technician answers which relay pulled in, and
// the answer switches the line off again before the next step. After the eighth step the window
// shows the wiring map and what is wrong with it. Its controls are made from PruebaLayout.cpp.
class TPrueba : public TForm {
public:
    TPrueba();

    // The step being walked, 0..7 for D0..D7, or kDataLines once the summary is shown.
    int Step() const { return step_; }
    bool LineEnergised() const { return energised_; }
    const WiringMap& Answers() const { return answers_; }

    void FormCreate();
    void FormClose(TCloseAction& action);
    void SalirClick();

    void ActivarClick();
    void AnteriorClick();
    void RepetirClick();
    void ApagarClick();
    // The technician's answer: relay RL`relay` pulled in, or none.
    void Answer(std::optional<int> relay);

    // The event loop's beat: tells the watchdog that the loop runs and, after a stall in which
    // the watchdog switched the line off, shows the step with its line off and says what happened.
    void LoopBeat();

private:
    // Brings the texts and the buttons in line with the step; `note` says why the line is off.
    void ShowStep(const std::string& note = {});

    int step_ = 0;
    bool energised_ = false;
    WiringMap answers_{};
};

// The layout of the window, as data.
const FormSpec& TPruebaLayout();

// The names of the answer buttons, RL1..RL8 and then "Ninguno".
inline constexpr const char* kAnswerButtons[] = {"RL1", "RL2", "RL3", "RL4", "RL5", "RL6", "RL7", "RL8", "Ninguno"};

// The wiring check's one window, created by the application at start-up.
extern TPrueba* prueba;
