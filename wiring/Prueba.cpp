#include "wiring/Prueba.h"

#include "relay/PortSetting.h"
#include "relay/SafetyNet.h"
#include "relay/Unit2.h"
#include "toolkit/FormLayout.h"

#include <cstdio>
#include <cstdlib>

TPrueba* prueba = nullptr;

namespace {

std::string Hex(RelayPattern byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", unsigned(byte));
    return text;
}

constexpr const char* kWaitingSummary = "Al terminar el paso 8 aparecen aquí el mapa del cableado y lo que esté mal.";

} // namespace

TPrueba::TPrueba() : TForm("prueba")
{
    EventTable events;
    auto bind = [&](const char* name, void (TPrueba::*handler)()) {
        events.notify[name] = [this, handler] { (this->*handler)(); };
    };
    bind("FormCreate", &TPrueba::FormCreate);
    bind("SalirClick", &TPrueba::SalirClick);
    bind("ActivarClick", &TPrueba::ActivarClick);
    bind("AnteriorClick", &TPrueba::AnteriorClick);
    bind("RepetirClick", &TPrueba::RepetirClick);
    bind("ApagarClick", &TPrueba::ApagarClick);
    for (int relay = 1; relay <= kDataLines; ++relay)
        events.notify["RL" + std::to_string(relay) + "Click"] = [this, relay] { Answer(relay); };
    events.notify["NingunoClick"] = [this] { Answer(std::nullopt); };
    events.close["FormClose"] = [this](TCloseAction& action) { FormClose(action); };
    BuildForm(*this, TPruebaLayout(), events);
    Component<TLabel>("Resultado").SetText(kWaitingSummary);
    ShowStep();
    if (Application)
        Application->SetWatchdog({[this] { LoopBeat(); }, safety_net::DisplayAnswered, safety_net::EndRequested,
                                  safety_net::EndHandled});
}

void TPrueba::LoopBeat()
{
    const auto stall = safety_net::LoopCameRound();
    if (!stall)
        return;
    if (stall->zeroWritten && energised_) {
        energised_ = false;
        ShowStep("Línea apagada: la prueba ha estado bloqueada.");
    }
    safety_net::RaiseStall(*stall, Application->Called());
}

void TPrueba::FormCreate()
{
    WritePort(ConfiguredPortAddress(), 0);
}

void TPrueba::FormClose(TCloseAction&)
{
    WritePort(ConfiguredPortAddress(), 0);
}

void TPrueba::SalirClick()
{
    const bool relaysOff = Application->GuardLastStep([] { WritePort(ConfiguredPortAddress(), 0); });
    std::exit(relaysOff ? EXIT_SUCCESS : EXIT_FAILURE);
}

void TPrueba::ActivarClick()
{
    // Once per step: a second press while the line is on, or one after the last step, does nothing.
    if (energised_ || step_ >= kDataLines)
        return;
    WritePort(ConfiguredPortAddress(), LineBit(step_));
    energised_ = true;
    ShowStep();
}

void TPrueba::Answer(std::optional<int> relay)
{
    if (!energised_)
        return;
    // The line goes off before anything else: between two steps the port holds 0.
    WritePort(ConfiguredPortAddress(), 0);
    energised_ = false;
    answers_[step_] = relay;
    ++step_;
    if (step_ < kDataLines) {
        ShowStep();
        return;
    }
    const std::string summary = Summarize(answers_).Text();
    Component<TLabel>("Resultado").SetText(summary);
    ShowStep();
    // Also on standard output, for the commissioning record of whoever started the check there.
    std::printf("Prueba de cableado: resumen\n%s", summary.c_str());
    std::fflush(stdout);
}

void TPrueba::AnteriorClick()
{
    WritePort(ConfiguredPortAddress(), 0);
    energised_ = false;
    if (step_ > 0) {
        --step_;
        answers_[step_].reset();
    }
    Component<TLabel>("Resultado").SetText(kWaitingSummary);
    ShowStep();
}

void TPrueba::RepetirClick()
{
    WritePort(ConfiguredPortAddress(), 0);
    energised_ = false;
    ShowStep("Línea apagada para repetir el paso.");
}

void TPrueba::ApagarClick()
{
    WritePort(ConfiguredPortAddress(), 0);
    energised_ = false;
    step_ = 0;
    answers_ = {};
    Component<TLabel>("Resultado").SetText(kWaitingSummary);
    ShowStep("Prueba detenida: todos los relés apagados.");
}

void TPrueba::ShowStep(const std::string& note)
{
    const bool finished = step_ >= kDataLines;
    if (finished) {
        Component<TLabel>("Paso").SetText("Prueba terminada: todos los relés apagados.");
        Component<TLabel>("Estado").SetText(
            "El resumen está abajo. «Anterior» vuelve al paso 8; «Apagar» empieza otra vez por D0.");
    } else {
        const std::string line = LineName(step_);
        Component<TLabel>("Paso").SetText("Paso " + std::to_string(step_ + 1) + " de 8: línea " + line + ", byte " +
                                          Hex(LineBit(step_)));
        Component<TLabel>("Estado").SetText(
            energised_ ? line + " activada: pulse el botón del relé que se ha activado, o «Ninguno»."
                       : (note.empty() ? std::string("Todos los relés apagados.") : note) +
                             " Pulse «Activar» para activar sólo " + line + ".");
    }
    Component<TBitBtn>("Activar").SetEnabled(!energised_ && !finished);
    for (const char* name : kAnswerButtons)
        Component<TBitBtn>(name).SetEnabled(energised_);
    Component<TBitBtn>("Repetir").SetEnabled(energised_);
    Component<TBitBtn>("Anterior").SetEnabled(step_ > 0);
}
