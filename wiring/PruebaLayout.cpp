// The wiring check's window as data, in the console's look: every control with its class,
// parent, position, size, caption, hint, tab order and click handler, in creation order.
// Positions are in pixels in the parent's client area, at 96 pixels per inch.

#include "wiring/Prueba.h"

#include "toolkit/FormLayout.h"
#include "wiring_embedded.h"

namespace {

const TFont kWindowFont{"MS Sans Serif", -11, clWindowText, DEFAULT_CHARSET};
const TFont kGroupFont{"MS Sans Serif", -13, clWindowText, DEFAULT_CHARSET};
// The warning stands out before anything can be switched.
const TFont kWarningFont{"MS Sans Serif", -13, clRed, DEFAULT_CHARSET};

const ControlStyle kGroupBox{.font = &kGroupFont};
const ControlStyle kWarning{.font = &kWarningFont};
const ControlStyle kText{};
const ControlStyle kStepButton{.cursor = crHandPoint};
// It energises a line: a click of it that waited more than a second for its turn is not run.
const ControlStyle kActivateButton{.cursor = crHandPoint, .dropsWhenLate = true};
const ControlStyle kAnswerButton{.cursor = crHandPoint};
// As the console's stops: it acts the moment it is pressed, and sliding off cannot cancel it.
const ControlStyle kStopButton{.glyph = &wiring_images::StopGlyph, .numGlyphs = 2, .cursor = crHandPoint, .actsOnPress = true};
const ControlStyle kExitButton{.kind = bkAbort, .cursor = crHandPoint};

const ControlSpec kControls[] = {
    {"Aviso", "TLabel", "", 16, 10, 664, 48, "Antes de activar nada: corte la alimentación de potencia de la máquina (motores y válvulas)\ny deje alimentada sólo la placa de relés. En esta prueba sólo deben sonar los relés.", "", -1, "", &kWarning},
    {"GroupBox1", "TGroupBox", "", 16, 66, 540, 150, "Paso", "", 0, "", &kGroupBox},
    {"Paso", "TLabel", "GroupBox1", 12, 24, 516, 16, "", "", -1, "", &kText},
    {"Estado", "TLabel", "GroupBox1", 12, 44, 516, 30, "", "", -1, "", &kText},
    {"Activar", "TBitBtn", "GroupBox1", 12, 78, 100, 25, "Activar", "Activa sólo la línea de este paso", 0, "ActivarClick", &kActivateButton},
    {"Anterior", "TBitBtn", "GroupBox1", 120, 78, 100, 25, "Anterior", "Vuelve al paso anterior", 1, "AnteriorClick", &kStepButton},
    {"Repetir", "TBitBtn", "GroupBox1", 228, 78, 100, 25, "Repetir", "Apaga la línea para repetir este paso", 2, "RepetirClick", &kStepButton},
    {"RL1", "TBitBtn", "GroupBox1", 12, 112, 52, 25, "RL1", "Se ha activado RL1", 3, "RL1Click", &kAnswerButton},
    {"RL2", "TBitBtn", "GroupBox1", 70, 112, 52, 25, "RL2", "Se ha activado RL2", 4, "RL2Click", &kAnswerButton},
    {"RL3", "TBitBtn", "GroupBox1", 128, 112, 52, 25, "RL3", "Se ha activado RL3", 5, "RL3Click", &kAnswerButton},
    {"RL4", "TBitBtn", "GroupBox1", 186, 112, 52, 25, "RL4", "Se ha activado RL4", 6, "RL4Click", &kAnswerButton},
    {"RL5", "TBitBtn", "GroupBox1", 244, 112, 52, 25, "RL5", "Se ha activado RL5", 7, "RL5Click", &kAnswerButton},
    {"RL6", "TBitBtn", "GroupBox1", 302, 112, 52, 25, "RL6", "Se ha activado RL6", 8, "RL6Click", &kAnswerButton},
    {"RL7", "TBitBtn", "GroupBox1", 360, 112, 52, 25, "RL7", "Se ha activado RL7", 9, "RL7Click", &kAnswerButton},
    {"RL8", "TBitBtn", "GroupBox1", 418, 112, 52, 25, "RL8", "Se ha activado RL8", 10, "RL8Click", &kAnswerButton},
    {"Ninguno", "TBitBtn", "GroupBox1", 476, 112, 56, 25, "Ninguno", "No se ha activado ningún relé", 11, "NingunoClick", &kAnswerButton},
    {"Apagar", "TBitBtn", "", 570, 72, 110, 144, "Apagar", "Apaga todos los relés y detiene la prueba", 1, "ApagarClick", &kStopButton},
    {"GroupBox2", "TGroupBox", "", 16, 226, 664, 420, "Resumen", "", 2, "", &kGroupBox},
    {"Resultado", "TLabel", "GroupBox2", 12, 22, 640, 392, "", "", -1, "", &kText},
    {"Salir", "TBitBtn", "", 605, 656, 75, 25, "Salir", "Salir", 3, "SalirClick", &kExitButton},
};

const FormSpec kWindow{
    .caption = "Prueba de cableado",
    .left = 160,
    .top = 4,
    .width = 704,
    .height = 720,
    .color = clBtnFace,
    .font = kWindowFont,
    .icon = &wiring_images::ApplicationIcon,
    .onCreate = "FormCreate",
    .onClose = "FormClose",
    .controls = kControls,
    // Suspended from its terminal, the check first switches its line off.
    .onSuspend = "ApagarClick",
    .onStopKey = "ApagarClick", .stopKeyDone = "Los relés están apagados ahora: la parada ha llegado a ellos.", // Pause
};

} // namespace

const FormSpec& TPruebaLayout()
{
    return kWindow;
}
