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

// The window fits a screen of 800 x 600 with its taskbar: its outer frame ends at 792 x 528,
// which leaves room below it for the simulated board on 1024 x 768.
const ControlSpec kControls[] = {
    {"Aviso", "TLabel", "", 12, 6, 754, 34, "Antes de activar nada: corte la alimentación de potencia de la máquina (motores y válvulas)\ny deje alimentada solo la placa de relés. En esta prueba solo deben sonar los relés.", "", -1, "", &kWarning},
    {"GroupBox1", "TGroupBox", "", 12, 44, 642, 140, "Paso", "", 0, "", &kGroupBox},
    {"Paso", "TLabel", "GroupBox1", 10, 18, 622, 16, "", "", -1, "", &kText},
    {"Estado", "TLabel", "GroupBox1", 10, 36, 622, 36, "", "", -1, "", &kText},
    {"Activar", "TBitBtn", "GroupBox1", 10, 76, 90, 25, "Activar", "Activa solo la línea de este paso", 0, "ActivarClick", &kActivateButton},
    {"Repetir", "TBitBtn", "GroupBox1", 106, 76, 90, 25, "Repetir", "Apaga la línea para repetir este paso", 12, "RepetirClick", &kStepButton},
    {"Anterior", "TBitBtn", "GroupBox1", 202, 76, 90, 25, "Anterior", "Vuelve al paso anterior", 13, "AnteriorClick", &kStepButton},
    {"SinCable", "TBitBtn", "GroupBox1", 298, 76, 110, 25, "Sin cable", "Paso aparte: con el cable quitado, ¿se activa algún relé?", 14, "SinCableClick", &kStepButton},
    {"Reiniciar", "TBitBtn", "GroupBox1", 522, 76, 110, 25, "Reiniciar", "Borra las respuestas y empieza otra vez por D0", 15, "ReiniciarClick", &kStepButton},
    {"RL1", "TBitBtn", "GroupBox1", 10, 108, 50, 25, "RL1", "Se ha activado RL1", 1, "RL1Click", &kAnswerButton},
    {"RL2", "TBitBtn", "GroupBox1", 64, 108, 50, 25, "RL2", "Se ha activado RL2", 2, "RL2Click", &kAnswerButton},
    {"RL3", "TBitBtn", "GroupBox1", 118, 108, 50, 25, "RL3", "Se ha activado RL3", 3, "RL3Click", &kAnswerButton},
    {"RL4", "TBitBtn", "GroupBox1", 172, 108, 50, 25, "RL4", "Se ha activado RL4", 4, "RL4Click", &kAnswerButton},
    {"RL5", "TBitBtn", "GroupBox1", 226, 108, 50, 25, "RL5", "Se ha activado RL5", 5, "RL5Click", &kAnswerButton},
    {"RL6", "TBitBtn", "GroupBox1", 280, 108, 50, 25, "RL6", "Se ha activado RL6", 6, "RL6Click", &kAnswerButton},
    {"RL7", "TBitBtn", "GroupBox1", 334, 108, 50, 25, "RL7", "Se ha activado RL7", 7, "RL7Click", &kAnswerButton},
    {"RL8", "TBitBtn", "GroupBox1", 388, 108, 50, 25, "RL8", "Se ha activado RL8", 8, "RL8Click", &kAnswerButton},
    {"Ninguno", "TBitBtn", "GroupBox1", 442, 108, 58, 25, "Ninguno", "No se ha activado ningún relé", 9, "NingunoClick", &kAnswerButton},
    {"Varios", "TBitBtn", "GroupBox1", 504, 108, 52, 25, "Varios", "Se ha activado más de un relé: márquelos uno a uno", 10, "VariosClick", &kAnswerButton},
    {"Confirmar", "TBitBtn", "GroupBox1", 560, 108, 72, 25, "Confirmar", "Da por buenos los relés marcados", 11, "ConfirmarClick", &kAnswerButton},
    {"Apagar", "TBitBtn", "", 664, 50, 102, 134, "Apagar", "Pone el puerto a 0; la prueba sigue en su paso", 1, "ApagarClick", &kStopButton},
    {"GroupBox2", "TGroupBox", "", 12, 190, 754, 258, "Resumen", "", 2, "", &kGroupBox},
    {"Resultado", "TMemo", "GroupBox2", 10, 20, 734, 230, "", "", -1, "", &kText},
    {"Registro", "TLabel", "", 12, 453, 566, 40, "", "", -1, "", &kText},
    {"Copiar", "TBitBtn", "", 590, 458, 90, 25, "Copiar", "Copia el resumen al portapapeles", 3, "CopiarClick", &kStepButton},
    {"Salir", "TBitBtn", "", 690, 458, 76, 25, "Salir", "Salir", 4, "SalirClick", &kExitButton},
};

const FormSpec kWindow{
    .caption = "Prueba de cableado",
    .left = 8,
    .top = 8,
    .width = 784,
    .height = 520,
    .color = clBtnFace,
    .font = kWindowFont,
    .icon = &wiring_images::ApplicationIcon,
    .onCreate = "FormCreate",
    .onClose = "FormClose",
    .controls = kControls,
    // Suspended from its terminal, the check first switches its line off.
    .onSuspend = "ApagarClick",
    .onStopKey = "ApagarClick", .stopKeyDone = "El 0 ha llegado al puerto: ahora tiene 0x00, el byte que no activa ningún relé. Si aun así la máquina se mueve, pulse la parada de emergencia.", // Pause
};

} // namespace

const FormSpec& TPruebaLayout()
{
    return kWindow;
}
