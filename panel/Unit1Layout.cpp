// The console's window as data: every control with its class, parent, position, size, caption,
// hint, tab order and click handler, in the order the controls are created. Positions are in
// pixels in the parent's client area; the layout was made at 96 pixels per inch.

#include "panel/Unit1.h"

#include "panel/MotionControls.h"

#include "panel_embedded.h"
#include "toolkit/FormLayout.h"

namespace {

const TFont kWindowFont{"MS Sans Serif", -11, clWindowText, DEFAULT_CHARSET};
const TFont kGroupFont{"MS Sans Serif", -13, clWindowText, DEFAULT_CHARSET};

const ControlStyle kGroupBox{.font = &kGroupFont};
// A lamp's circle: 20 pixels across, a 5-pixel black outline, dark until its motion runs.
const ControlStyle kLampCircle{.shape = stCircle, .penWidth = 5, .penColor = clBlack, .brushColor = clAppWorkSpace};
const ControlStyle kLampText{};
// A motion's click that waited more than a second for its turn is not run.
const ControlStyle kMotionButton{.kind = bkRetry, .cursor = crHandPoint, .dropsWhenLate = true};
// A stop acts the moment it is pressed: a panicked press that slides off the button still stops
// the machine. Motions act on release, so the operator can slide off to cancel one.
// A stop still works while the message of a failed last all-off is open, and that message says
// so. Once a stop has gone through, it says what the port holds: the console cannot see the
// relays.
constexpr std::string_view kStopDone = "El PARO ha llegado al puerto: ahora tiene 0x00, el byte que no activa ningún "
                                       "relé. Si aun así la máquina se mueve, pulse la parada de emergencia.";
const ControlStyle kStopButton{
    .glyph = &images::StopGlyph,
    .numGlyphs = 2,
    .cursor = crHandPoint,
    .actsOnPress = true,
    .doneWhileEnding = kStopDone,
    .stillWorksWhileEnding =
        "Los botones PARO siguen funcionando mientras este mensaje está abierto; los demás están desactivados."};
const ControlStyle kExitButton{.kind = bkAbort, .cursor = crHandPoint};

// A motion's rows take their names, texts and handler from the motion's rows in CommandTable and
// MotionControlTable; only the place and the tab order are the layout's own.
ControlSpec MotionButton(MachineCommand motion, int left, int top, int width, int height, int tabOrder)
{
    const CommandEntry& command = EntryOf(motion);
    const MotionControls& controls = ControlsOf(motion);
    return {command.name, "TBitBtn", controls.group, left, top, width, height, command.caption, controls.hint,
            tabOrder, controls.handler, &kMotionButton, command.spoken};
}

ControlSpec LampCircle(MachineCommand motion, int left, int top, int width, int height)
{
    const MotionControls& controls = ControlsOf(motion);
    return {controls.circle, "TShape", controls.group, left, top, width, height, "", "", -1, "", &kLampCircle};
}

// Every lamp is dark when the window opens.
ControlSpec LampText(MachineCommand motion, int left, int top, int width, int height)
{
    const MotionControls& controls = ControlsOf(motion);
    return {controls.text, "TLabel", controls.group, left, top, width, height, "OFF", "", -1, "", &kLampText};
}

// Texts are the console's own. "Tracciòn" is spelt with U+00F2, as it has always been shown.
const ControlSpec kControls[] = {
    // name                 class        parent       left top width height caption              hint         tab handler                   style   name to a screen reader
    {"GroupBox1",           "TGroupBox", "",           25,  39, 273, 273, "Tracci\u00F2n",      "",          0, "",                       &kGroupBox},
    LampCircle(MachineCommand::TraccionDerecha, 212, 30, 20, 25),
    LampText(MachineCommand::TraccionDerecha, 239, 35, 26, 16),
    LampText(MachineCommand::TraccionIzquierda, 239, 93, 26, 16),
    LampCircle(MachineCommand::TraccionIzquierda, 212, 69, 20, 65),
    LampCircle(MachineCommand::Adelante, 213, 128, 20, 65),
    LampCircle(MachineCommand::Atras, 213, 202, 20, 33),
    LampText(MachineCommand::Atras, 240, 208, 26, 16),
    LampText(MachineCommand::Adelante, 240, 153, 26, 16),
    MotionButton(MachineCommand::TraccionDerecha, 59, 29, 145, 25, 0),
    MotionButton(MachineCommand::TraccionIzquierda, 58, 88, 145, 25, 1),
    MotionButton(MachineCommand::Adelante, 59, 147, 145, 25, 2),
    MotionButton(MachineCommand::Atras, 58, 205, 145, 25, 3),
    {"BitBtn2",             "TBitBtn",   "GroupBox1",  22,  29,  33, 202, "",                   "PARO",      4, "ParoClick",              &kStopButton, "Paro, tracción"},
    {"BitBtn3",             "TBitBtn",   "GroupBox1",  59, 177, 145,  22, "",                   "PARO",      5, "ParoClick",              &kStopButton, "Paro, tracción"},
    {"BitBtn4",             "TBitBtn",   "GroupBox1",  59,  61, 145,  22, "",                   "PARO",      6, "ParoClick",              &kStopButton, "Paro, tracción"},
    {"Paro",                "TBitBtn",   "GroupBox1",  59, 119, 145,  22, "",                   "PARO",      7, "ParoClick",              &kStopButton, "Paro, tracción"},

    {"Salir",               "TBitBtn",   "",          310, 288,  75,  25, "Salir",              "Salir",     1, "SalirClick",             &kExitButton},

    {"GroupBox2",           "TGroupBox", "",          394,  39, 273, 273, "Piston Neumatico",   "",          2, "",                       &kGroupBox},
    LampCircle(MachineCommand::SubirBrazo, 209, 15, 20, 65),
    LampCircle(MachineCommand::BajarBrazo, 211, 94, 20, 25),
    LampText(MachineCommand::BajarBrazo, 239, 96, 26, 16),
    LampText(MachineCommand::SubirBrazo, 237, 38, 26, 16),
    LampText(MachineCommand::AbreGarra, 240, 154, 26, 16),
    LampCircle(MachineCommand::AbreGarra, 212, 130, 20, 65),
    LampText(MachineCommand::CierraGarra, 241, 213, 26, 16),
    LampCircle(MachineCommand::CierraGarra, 212, 188, 20, 65),
    MotionButton(MachineCommand::SubirBrazo, 57, 33, 145, 25, 0),
    MotionButton(MachineCommand::BajarBrazo, 57, 92, 145, 25, 1),
    MotionButton(MachineCommand::AbreGarra, 57, 150, 145, 25, 2),
    MotionButton(MachineCommand::CierraGarra, 57, 208, 145, 25, 3),
    {"BitBtn1",             "TBitBtn",   "GroupBox2",  19,  33,  33, 201, "",                   "PARO",      4, "ParoClick",              &kStopButton, "Paro, pistón neumático"},
    {"BitBtn5",             "TBitBtn",   "GroupBox2",  57, 180, 145,  22, "",                   "PARO",      5, "ParoClick",              &kStopButton, "Paro, pistón neumático"},
    {"BitBtn6",             "TBitBtn",   "GroupBox2",  58, 122, 145,  22, "",                   "PARO",      6, "ParoClick",              &kStopButton, "Paro, pistón neumático"},
    {"BitBtn7",             "TBitBtn",   "GroupBox2",  57,  64, 145,  22, "",                   "PARO",      7, "ParoClick",              &kStopButton, "Paro, pistón neumático"},
};

const FormSpec kWindow{
    .caption = "Control de Grua Excavadora",
    .left = 167,
    .top = 140,
    .width = 704,
    .height = 385,
    .color = clBtnFace,
    .font = kWindowFont,
    .icon = &images::ApplicationIcon,
    .onCreate = "FormCreate",
    .onClose = "FormClose",
    .controls = kControls,
    // Suspended from its terminal, the console first stops the machine: a frozen console never
    // leaves a motion running.
    .onSuspend = "ParoClick",
    // Pause stops from anywhere in the window, whatever has the focus, as a stop button does.
    .onStopKey = "ParoClick",
    .stopKeyDone = kStopDone,
};

} // namespace

const FormSpec& TfsLayout()
{
    return kWindow;
}
