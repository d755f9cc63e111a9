#include "panel/Unit1.h"

#include "relay/PortSetting.h"
#include "relay/SafetyNet.h"
#include "relay/Unit2.h"
#include "toolkit/FormLayout.h"

#include <cstdlib>
#include <string>
#include <vector>

Tfs* fs = nullptr;

namespace {

// The two looks of a lamp.
constexpr TColor kLitColor = clRed;
constexpr TColor kDarkColor = clAppWorkSpace;

// To a screen reader the lamp is its text, named for its motion with its state; the circle,
// without a name, is drawing only.
void SetSpokenState(const IndicatorLamp& lamp, bool lit)
{
    lamp.text->SetAccessibleName(lamp.spoken + ": " + (lit ? "ON" : "OFF"));
}

// Returns whether the lamp changed: what a screen reader is told of it then.
bool SetLook(const IndicatorLamp& lamp, bool lit)
{
    const char* state = lit ? "ON" : "OFF";
    const bool changed = lamp.text->Text() != state;
    lamp.circle->Brush().SetColor(lit ? kLitColor : kDarkColor);
    lamp.text->SetText(state);
    SetSpokenState(lamp, lit);
    return changed;
}

// "Avance adelante" -> "Piloto avance adelante".
std::string SpokenLampName(std::string_view motion)
{
    std::string spoken(motion);
    if (!spoken.empty() && spoken[0] >= 'A' && spoken[0] <= 'Z')
        spoken[0] = char(spoken[0] - 'A' + 'a');
    return "Piloto " + spoken;
}

} // namespace

Tfs::Tfs() : TForm("fs")
{
    EventTable events;
    auto bind = [&](std::string_view name, void (Tfs::*handler)()) {
        events.notify[std::string(name)] = [this, handler] { (this->*handler)(); };
    };
    bind("FormCreate", &Tfs::FormCreate);
    bind("SalirClick", &Tfs::SalirClick);
    // A motion's handler is bound under the name its row gives; the build checks every name the layout uses.
    bind(ControlsOf(MachineCommand::TraccionDerecha).handler, &Tfs::TraccionDerechaClick);
    bind(ControlsOf(MachineCommand::TraccionIzquierda).handler, &Tfs::TraccionIzquierdaClick);
    bind(ControlsOf(MachineCommand::Adelante).handler, &Tfs::AdelanteClick);
    bind(ControlsOf(MachineCommand::Atras).handler, &Tfs::AtrasClick);
    bind(ControlsOf(MachineCommand::SubirBrazo).handler, &Tfs::SubirBrazoClick);
    bind(ControlsOf(MachineCommand::BajarBrazo).handler, &Tfs::BajarBrazoClick);
    bind(ControlsOf(MachineCommand::AbreGarra).handler, &Tfs::AbreGarraClick);
    bind(ControlsOf(MachineCommand::CierraGarra).handler, &Tfs::CierraGarraClick);
    bind("ParoClick", &Tfs::ParoClick);
    events.close["FormClose"] = [this](TCloseAction& action) { FormClose(action); };
    BuildForm(*this, TfsLayout(), events);

    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        const LampPair& row = LampPairs[i];
        lamps_[i] = {&Component<TShape>(std::string(row.circle)), &Component<TLabel>(std::string(row.text)),
                     SpokenLampName(EntryOf(row.motion).spoken)};
        SetSpokenState(lamps_[i], false); // dark, as the layout shows every lamp
    }
    if (Application)
        Application->SetWatchdog({[this] { LoopBeat(); }, safety_net::DisplayAnswered, safety_net::EndRequested,
                                  safety_net::EndHandled});
}

void Tfs::LoopBeat()
{
    const auto stall = safety_net::LoopCameRound();
    if (!stall)
        return;
    if (stall->zeroWritten)
        ClearLamps();
    safety_net::RaiseStall(*stall, Application->Called());
}

const IndicatorLamp& Tfs::LampOf(MachineCommand motion) const
{
    // The lamps stand in the order of the motions, the stop has none.
    if (IsMotion(motion) && static_cast<std::size_t>(motion) < lamps_.size())
        return lamps_[static_cast<std::size_t>(motion)];
    throw Exception("La orden «" + std::string(CommandName(motion)) + "» no tiene piloto.");
}

void Tfs::ExecuteCommand(MachineCommand command)
{
    WritePort(ConfiguredPortAddress(), CodeOf(command));
    if (IsMotion(command))
        ShowLamp(LampOf(command));
    else
        ClearLamps();
}

void Tfs::ShowLamp(const IndicatorLamp& lamp)
{
    SetLamps(&lamp);
}

void Tfs::ClearLamps()
{
    SetLamps(nullptr);
}

void Tfs::SetLamps(const IndicatorLamp* lit)
{
    // The lamps that changed are told to a screen reader in one message, the one lit first: a
    // reader cuts a message short when the next comes, so one message says all of a command,
    // and a command that changes no lamp says nothing.
    std::vector<std::string> changes;
    for (const IndicatorLamp& each : lamps_) {
        const bool on = lit && each.circle == lit->circle;
        if (SetLook(each, on))
            changes.insert(on ? changes.begin() : changes.end(), each.text->AccessibleName());
    }
    std::string message;
    for (const std::string& change : changes)
        message += (message.empty() ? "" : ". ") + change;
    if (!message.empty())
        Announce(message);
}

void Tfs::FormCreate()
{
    WritePort(ConfiguredPortAddress(), 0);
}

void Tfs::FormClose(TCloseAction&)
{
    // The close action stays as given, so closing the window ends the console.
    WritePort(ConfiguredPortAddress(), 0);
}

void Tfs::SalirClick()
{
    // The all-off write is attempted first. Its failure has been shown to the operator, who is
    // told that the console ends, by the time GuardLastStep returns; the console still ends, but
    // never reports success then.
    const bool relaysOff = Application->GuardLastStep([] { WritePort(ConfiguredPortAddress(), 0); });
    std::exit(relaysOff ? EXIT_SUCCESS : EXIT_FAILURE);
}

void Tfs::TraccionDerechaClick() { ExecuteCommand(MachineCommand::TraccionDerecha); }
void Tfs::TraccionIzquierdaClick() { ExecuteCommand(MachineCommand::TraccionIzquierda); }
void Tfs::AdelanteClick() { ExecuteCommand(MachineCommand::Adelante); }
void Tfs::AtrasClick() { ExecuteCommand(MachineCommand::Atras); }
void Tfs::SubirBrazoClick() { ExecuteCommand(MachineCommand::SubirBrazo); }
void Tfs::BajarBrazoClick() { ExecuteCommand(MachineCommand::BajarBrazo); }
void Tfs::AbreGarraClick() { ExecuteCommand(MachineCommand::AbreGarra); }
void Tfs::CierraGarraClick() { ExecuteCommand(MachineCommand::CierraGarra); }
void Tfs::ParoClick() { ExecuteCommand(MachineCommand::Paro); }
