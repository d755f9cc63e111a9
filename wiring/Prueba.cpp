/*
 * Walks a technician through the data lines one by one and turns the answers into a wiring summary
 * that is shown, filed and printed. Button events change a few shared fields (the step, the line's
 * state, the ticks, the answers), and ShowStep redraws the window from them. One round runs from
 * ActivarClick, which puts a line's bit on the port, through Answer to Commit, which writes 0,
 * stores the reply and moves on; after the last line Finish makes the record. Handlers that leave
 * a step write 0 to the port before they touch the fields, so the window does not show a line as
 * off before that write.
 */
#include "wiring/Prueba.h"

#include "relay/PortSetting.h"
#include "relay/SafetyNet.h"
#include "relay/Unit2.h"
#include "toolkit/FormLayout.h"
#include "toolkit/System.h"

#include <cstdio>
#include <cstdlib>

TPrueba* prueba = nullptr;

namespace {

// `digits` is a minimum width, padded with zeros: 0x378 with 3 digits gives "0x378", and 5 with 2
// digits gives "0x05". The buffer has room for five hex digits after the prefix; snprintf cuts off
// anything longer.
std::string Hex(unsigned value, int digits)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

constexpr const char* kWaitingSummary = "Al terminar el paso 8 aparece aquí el resumen: primero el veredicto, "
                                        "después los fallos, lo que harían los botones de la consola y el mapa "
                                        "del cableado. La prueba lo guarda también en un archivo.";

std::string RelayCaption(int relay, bool ticked)
{
    return "RL" + std::to_string(relay) + (ticked ? " sí" : "");
}

} // namespace

TPrueba::TPrueba() : TForm("prueba")
{
    EventTable events;
    // The stored closure copies `this` and the member pointer, not the local table, so it stays
    // usable after the constructor returns. It must not be called once the form is gone.
    auto bind = [&](const char* name, void (TPrueba::*handler)()) {
        events.notify[name] = [this, handler] { (this->*handler)(); };
    };
    bind("FormCreate", &TPrueba::FormCreate);
    bind("SalirClick", &TPrueba::SalirClick);
    bind("ActivarClick", &TPrueba::ActivarClick);
    bind("AnteriorClick", &TPrueba::AnteriorClick);
    bind("RepetirClick", &TPrueba::RepetirClick);
    bind("ApagarClick", &TPrueba::ApagarClick);
    bind("ReiniciarClick", &TPrueba::ReiniciarClick);
    bind("SinCableClick", &TPrueba::SinCableClick);
    bind("VariosClick", &TPrueba::VariosClick);
    bind("ConfirmarClick", &TPrueba::ConfirmarClick);
    bind("CopiarClick", &TPrueba::CopiarClick);
    // `relay` is captured by value, so each button keeps its own number after the loop has moved
    // on.
    for (int relay = 1; relay <= kDataLines; ++relay)
        events.notify["RL" + std::to_string(relay) + "Click"] = [this, relay] { Answer(relay); };
    events.notify["NingunoClick"] = [this] { Answer(std::nullopt); };
    events.close["FormClose"] = [this](TCloseAction& action) { FormClose(action); };
    // The event table has to be full before this call, and the controls named below can only be
    // looked up after it.
    BuildForm(*this, TPruebaLayout(), events);
    Component<TMemo>("Resultado").SetText(kWaitingSummary);
    ShowStep();
    if (Application)
        Application->SetWatchdog({[this] { LoopBeat(); }, safety_net::DisplayAnswered, safety_net::EndRequested,
                                  safety_net::EndHandled});
}

void TPrueba::LoopBeat()
{
    // Called on each beat, stall or not, since this call is also what reports that the loop is
    // running.
    const auto stall = safety_net::LoopCameRound();
    if (!stall)
        return;
    // The port is already at 0 here, so only the field has to follow. The step and its stored
    // answers stay, and the same line can be switched on again.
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
    // The result of the last write becomes the exit status, so whoever started the check can tell
    // whether the relays were switched off. It has to come first because std::exit does not return
    // to the event loop.
    const bool relaysOff = Application->GuardLastStep([] { WritePort(ConfiguredPortAddress(), 0); });
    std::exit(relaysOff ? EXIT_SUCCESS : EXIT_FAILURE);
}

void TPrueba::ActivarClick()
{
    // Once per step: a second press while the line is on, or one after the last step, does nothing.
    if (energised_ || askingCableOut_ || step_ >= kDataLines)
        return;
    // The byte written holds this line's bit alone, so it replaces the whole register and no other
    // line stays on.
    WritePort(ConfiguredPortAddress(), LineBit(step_));
    energised_ = true;
    ShowStep();
    // The answers take the keyboard now: Activar is out of use until one is given.
    Component<TBitBtn>("RL1").SetFocus();
}

void TPrueba::Answer(std::optional<int> relay)
{
    if (!Asking())
        return;
    // Outside ticking, one press is the complete answer, and "Ninguno" is stored as the empty set
    // 0.
    if (!ticking_) {
        Commit(relay ? RelayBit(*relay) : RelaySet(0));
        return;
    }
    // Ticking one by one: a relay's button marks it or takes its mark back.
    if (!relay)
        return;
    // XOR flips one mark: pressing RL2, RL5 and RL2 again leaves only RL5 ticked.
    ticked_ ^= RelayBit(*relay);
    ShowStep();
}

void TPrueba::VariosClick()
{
    if (!Asking() || ticking_)
        return;
    ticking_ = true;
    ticked_ = 0;
    ShowStep();
    Component<TBitBtn>("RL1").SetFocus();
}

void TPrueba::ConfirmarClick()
{
    // An empty set is not accepted here; "none" is answered with "Ninguno", which is out of use
    // while ticking.
    if (ticking_ && ticked_)
        Commit(ticked_);
}

void TPrueba::Commit(RelaySet relays)
{
    // The line goes off before anything else: between two steps the port holds 0.
    WritePort(ConfiguredPortAddress(), 0);
    const std::time_t now = CurrentRecordSource().now();
    ticking_ = false;
    ticked_ = 0;
    // The cable-out answer leaves step_ alone, so the walk resumes where it was. An answer of none
    // is stored as a set optional holding 0, which still gets its line in the record, unlike a
    // question never asked.
    if (askingCableOut_) {
        askingCableOut_ = false;
        cableOut_ = relays;
        cableOutAt_ = now;
        // A summary already made takes the new answer in; else the summary will.
        if (step_ >= kDataLines)
            Finish();
        ShowStep("Vuelva a conectar el cable.");
    } else {
        energised_ = false;
        answers_[step_] = relays;
        answeredAt_[step_] = now;
        ++step_;
        // Answering D7 takes step_ from 7 to 8 and ends the walk. Finish runs before ShowStep
        // because it sets recordMadeAt_, which ShowStep reads to enable "Copiar".
        if (step_ >= kDataLines)
            Finish();
        ShowStep();
    }
    // The focus moves after ShowStep, which has just enabled the button that receives it.
    Component<TBitBtn>(step_ < kDataLines ? "Activar" : "Copiar").SetFocus();
}

// Can run several times in one walk: after the last step, after that step is redone, and after a
// cable-out answer given once the walk is over.
void TPrueba::Finish()
{
    const RecordSource& source = CurrentRecordSource();
    const WiringSummary summary = Summarize(answers_, cableOut_);
    RecordFacts facts;
    facts.at = source.now();
    facts.host = source.host();
    facts.user = source.user();
    const std::string device = RelayPortDevice();
    facts.port = Hex(ConfiguredPortAddress(), 3) + (device.empty() ? "" : ", " + device);
    // Holds the time of this walk's previous summary, or nothing for the first; it must be read
    // before recordMadeAt_ is overwritten below.
    facts.replaces = recordMadeAt_;
    std::vector<RecordedAnswer> answers;
    for (int line = 0; line < kDataLines; ++line)
        answers.push_back({answeredAt_[line], LineName(line) + ": " + RelayNames(answers_[line])});
    if (cableOut_)
        answers.push_back({cableOutAt_, "Con el cable quitado: " + RelayNames(*cableOut_)});
    const std::string text = RecordText(summary, facts, answers);

    // One file per walk: a later summary of the same walk replaces it under the same name.
    const std::string folder = source.folder();
    // The name comes from the first summary's time and is then kept: one made at 10:00 and remade
    // at 10:05 goes to the same file. If the folder was unknown, the path stays empty and the next
    // summary tries again.
    if (recordPath_.empty() && !folder.empty())
        recordPath_ = PathIn(folder, RecordFileName(facts.at));
    const std::string error = recordPath_.empty() ? std::string("no se conoce la carpeta de documentos del usuario")
                                                  : WriteTextFile(recordPath_, text);
    // Set even when saving failed, so that "Copiar" becomes available and the summary can be kept
    // by hand.
    recordMadeAt_ = facts.at;
    // A reference to the member: what is assigned through it is what CopiarClick later shows
    // again.
    std::string& where = recordWhere_;
    std::string shown = text;
    if (error.empty()) {
        where = "Registro guardado en " + recordPath_;
    } else {
        const std::string message =
            "No se ha guardado el registro de la prueba. Las respuestas siguen en pantalla: pulse «Copiar» y guarde "
            "el resumen a mano, o deje escribir en la carpeta y repita el paso 8 («Anterior»). Detalle: " + error + ".";
        where = "No se ha guardado el registro de la prueba: pulse «Copiar» y guarde el resumen a mano.\n"
                "El motivo está al final del resumen.";
        shown += "\n" + message + "\n";
        std::fprintf(stderr, "%s: %s\n", Application ? Application->ProgramName().c_str() : "control-grua-prueba",
                     message.c_str());
        std::fflush(stderr);
    }
    Component<TMemo>("Resultado").SetText(shown);
    Component<TLabel>("Registro").SetText(where);
    // Also on standard output, for whoever started the check there.
    std::printf("%s\n%s\n", shown.c_str(), error.empty() ? where.c_str() : "No se ha guardado el registro de la prueba.");
    std::fflush(stdout);
}

void TPrueba::AnteriorClick()
{
    WritePort(ConfiguredPortAddress(), 0);
    energised_ = false;
    askingCableOut_ = false;
    ticking_ = false;
    // From the finished state this goes from 8 to 7, so D7 is asked again. The dropped answer
    // reads 0 until Commit stores a new one with its time; the cable-out answer is kept.
    if (step_ > 0) {
        --step_;
        answers_[step_] = 0;
    }
    if (recordMadeAt_)
        Component<TMemo>("Resultado")
            .SetText(std::string(kWaitingSummary) + "\n\nEl resumen nuevo sustituirá al anterior, en el mismo archivo.");
    ShowStep();
}

void TPrueba::RepetirClick()
{
    // Nothing was stored for this step yet, as only Commit does that, so switching off is enough
    // to ask it afresh.
    WritePort(ConfiguredPortAddress(), 0);
    energised_ = false;
    ticking_ = false;
    ShowStep("Línea apagada para repetir el paso.");
}

void TPrueba::ApagarClick()
{
    // The stop keeps the walk: the step and every answer stay, only the line goes off.
    WritePort(ConfiguredPortAddress(), 0);
    energised_ = false;
    askingCableOut_ = false;
    ticking_ = false;
    ShowStep("Apagado: el puerto está a 0; la prueba sigue en este paso.");
}

void TPrueba::ReiniciarClick()
{
    WritePort(ConfiguredPortAddress(), 0);
    energised_ = false;
    askingCableOut_ = false;
    ticking_ = false;
    step_ = 0;
    answers_ = {};
    answeredAt_ = {};
    // cableOutAt_ can keep its old value, because it is read only when cableOut_ is set.
    cableOut_.reset();
    // A new walk gets a record file of its own.
    recordPath_.clear();
    // With no summary time, "Copiar" goes out of use and the new walk's first record replaces
    // none.
    recordMadeAt_.reset();
    recordWhere_.clear();
    Component<TMemo>("Resultado").SetText(kWaitingSummary);
    Component<TLabel>("Registro").SetText("");
    ShowStep("Prueba reiniciada desde D0.");
}

void TPrueba::SinCableClick()
{
    // With the port at 0, no data line is being driven while the question is asked. Clearing
    // energised_ also keeps the two questions apart: a line on and the cable-out question are
    // never both pending.
    WritePort(ConfiguredPortAddress(), 0);
    energised_ = false;
    ticking_ = false;
    askingCableOut_ = true;
    ShowStep();
    Component<TBitBtn>("RL1").SetFocus();
}

void TPrueba::CopiarClick()
{
    const bool copied = CopyToClipboard(Component<TMemo>("Resultado").Text());
    // Only the first line of recordWhere_ is kept; without a line break, find gives npos and
    // substr takes it all. The member itself is not changed, so repeated presses do not pile up
    // messages.
    Component<TLabel>("Registro").SetText(recordWhere_.substr(0, recordWhere_.find('\n')) + (copied ? "\nResumen copiado al portapapeles."
                                                                 : "\nNo se ha copiado el resumen: el sistema no "
                                                                   "ha dado el portapapeles."));
}

void TPrueba::ShowStep(const std::string& note)
{
    const bool finished = step_ >= kDataLines;
    const std::string line = finished ? std::string() : LineName(step_);
    std::string paso;
    std::string estado;
    // Tested before `finished`, since the cable-out question can also be asked after the last
    // step.
    if (askingCableOut_) {
        paso = "Paso aparte: con el cable quitado (el puerto está a 0)";
        estado = ticking_ ? "Marque uno a uno los relés que se han activado y pulse «Confirmar»."
                          : "Quite el cable de la placa de relés. ¿Se ha activado algún relé con el cable quitado?\n"
                            "Pulse el relé, «Varios» si son más de uno, o «Ninguno».";
    } else if (finished) {
        paso = "Prueba terminada: el puerto está a 0.";
        estado = (note.empty() ? std::string() : note + " ") +
                 "El resumen está abajo.\n«Anterior» vuelve al paso 8; «Reiniciar» empieza otra vez por D0.";
    } else {
        paso = "Paso " + std::to_string(step_ + 1) + " de 8: línea " + line + ", byte " + Hex(LineBit(step_), 2);
        if (ticking_)
            estado = line + " activada: marque uno a uno los relés que se han activado\ny pulse «Confirmar».";
        else if (energised_)
            estado = line + " activada: pulse el relé que se ha activado,\n«Varios» si son más de uno, o «Ninguno».";
        else
            estado = (note.empty() ? std::string("El puerto está a 0.") : note) + "\nPulse «Activar» para activar solo " +
                     line + ".";
    }
    Component<TLabel>("Paso").SetText(paso);
    Component<TLabel>("Estado").SetText(estado);
    // The answer buttons need Asking() and this one needs its opposite, so a line cannot be
    // switched on while an answer is due.
    Component<TBitBtn>("Activar").SetEnabled(!Asking() && !finished);
    for (int relay = 1; relay <= kDataLines; ++relay) {
        auto& button = Component<TBitBtn>("RL" + std::to_string(relay));
        button.SetEnabled(Asking());
        // ticked_ may still hold marks from a ticking that was broken off, so they show only while
        // ticking_ is set; VariosClick clears them before the next one.
        button.SetText(RelayCaption(relay, ticking_ && (ticked_ & RelayBit(relay))));
    }
    Component<TBitBtn>("Ninguno").SetEnabled(Asking() && !ticking_);
    Component<TBitBtn>("Varios").SetEnabled(Asking() && !ticking_);
    Component<TBitBtn>("Confirmar").SetEnabled(ticking_ && ticked_);
    Component<TBitBtn>("Repetir").SetEnabled(energised_);
    Component<TBitBtn>("Anterior").SetEnabled(step_ > 0);
    Component<TBitBtn>("Copiar").SetEnabled(recordMadeAt_.has_value());
}
