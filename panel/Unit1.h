#pragma once

#include "panel/IndicatorLamp.h"
#include "relay/CommandTable.h"
#include "toolkit/Forms.h"

#include <array>

struct FormSpec;

// The console's window: two group boxes of motion and stop buttons with their lamps, and the
// exit button. Its controls are made from the layout in Unit1Layout.cpp.
class Tfs : public TForm {
public:
    Tfs();

    // Writes the command's code to the relay port, then shows the lamp of the running motion,
    // or none after the stop. A failed write leaves the lamps as they were.
    void ExecuteCommand(MachineCommand command);
    void ShowLamp(const IndicatorLamp& lamp);
    void ClearLamps();

    // The lamp of a motion.
    const IndicatorLamp& LampOf(MachineCommand motion) const;

    void FormCreate();
    void FormClose(TCloseAction& action);
    void SalirClick();

    void TraccionDerechaClick();
    void TraccionIzquierdaClick();
    void AdelanteClick();
    void AtrasClick();
    void SubirBrazoClick();
    void BajarBrazoClick();
    void AbreGarraClick();
    void CierraGarraClick();
    void ParoClick();

    // The event loop's beat: tells the watchdog that the loop runs and, after a stall in which
    // the watchdog switched the relays off, darkens the lamps and says what happened.
    void LoopBeat();

private:
    // Lights `lit` (none where null) and darkens the others.
    void SetLamps(const IndicatorLamp* lit);

    std::array<IndicatorLamp, std::size(LampPairs)> lamps_{};
};

// The layout of the window, as data.
const FormSpec& TfsLayout();

// The console's one window, created by the application at start-up.
extern Tfs* fs;
