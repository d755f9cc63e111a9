#pragma once

#include "toolkit/Forms.h"
#include "wiring/WiringRecord.h"
#include "wiring/WiringSummary.h"

#include <array>
#include <ctime>
#include <optional>
#include <string>

struct FormSpec;

// The wiring check's window: it walks the eight data lines one at a time. A step energises its
// line alone once the technician asks for it; the technician answers which relays pulled in (one,
// several ticked one by one, or none), and the answer switches the line off again before the next
// step. A step of its own, outside the walk, asks whether any relay pulls in with the cable
// unplugged. After the eighth step the window shows the summary, verdict first, and the check
// files it in the user's documents folder. Its controls are made from PruebaLayout.cpp.
class TPrueba : public TForm {
public:
    TPrueba();

    // The step being walked, 0..7 for D0..D7, or kDataLines once the summary is shown.
    int Step() const { return step_; }
    bool LineEnergised() const { return energised_; }
    const WiringMap& Answers() const { return answers_; }
    const std::optional<RelaySet>& CableOutAnswer() const { return cableOut_; }
    // The record file of this walk, once its summary has been made.
    const std::string& RecordPath() const { return recordPath_; }

    void FormCreate();
    void FormClose(TCloseAction& action);
    void SalirClick();

    void ActivarClick();
    void AnteriorClick();
    void RepetirClick();
    void ApagarClick();
    void ReiniciarClick();
    void SinCableClick();
    void VariosClick();
    void ConfirmarClick();
    void CopiarClick();
    // The technician's answer button: relay RL`relay` pulled in, or none.
    void Answer(std::optional<int> relay);

    // The event loop's beat: tells the watchdog that the loop runs and, after a stall in which
    // the watchdog switched the line off, shows the step with its line off and says what happened.
    void LoopBeat();

private:
    // Takes `relays` as the answer to the question asked now.
    void Commit(RelaySet relays);
    // Makes the summary of the walk, shows it and files it.
    void Finish();
    // Brings the texts and the buttons in line with the step; `note` says why the line is off.
    void ShowStep(const std::string& note = {});
    // Whether an answer is awaited: a line is on, or the cable-out question is asked.
    bool Asking() const { return energised_ || askingCableOut_; }

    int step_ = 0;
    bool energised_ = false;
    bool askingCableOut_ = false;
    bool ticking_ = false; // "Varios": the relays are being ticked one by one
    RelaySet ticked_ = 0;
    WiringMap answers_{};
    std::array<std::time_t, kDataLines> answeredAt_{};
    std::optional<RelaySet> cableOut_;
    std::time_t cableOutAt_ = 0;
    std::string recordPath_;
    std::optional<std::time_t> recordMadeAt_;
    std::string recordWhere_; // where the record went, or why it did not
};

// The layout of the window, as data.
const FormSpec& TPruebaLayout();

// The names of the answer buttons, RL1..RL8 and then "Ninguno" and "Varios".
inline constexpr const char* kAnswerButtons[] = {"RL1", "RL2", "RL3", "RL4", "RL5", "RL6", "RL7", "RL8", "Ninguno", "Varios"};

// The wiring check's one window, created by the application at start-up.
extern TPrueba* prueba;
