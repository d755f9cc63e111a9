#pragma once

#include "relay/CommandTable.h"

#include <string_view>

// How the console's window names each motion on its button, so that the technician reads the
// wiring check's findings in the words of the buttons (double spaces of the captions left out).
constexpr std::string_view MotionCaption(MachineCommand motion)
{
    switch (motion) {
    case MachineCommand::TraccionDerecha: return "Traccion Der.";
    case MachineCommand::TraccionIzquierda: return "Traccion Izq.";
    case MachineCommand::Adelante: return "Avance Adel.";
    case MachineCommand::Atras: return "Avance Atrs.";
    case MachineCommand::SubirBrazo: return "Arriba Brazo";
    case MachineCommand::BajarBrazo: return "Abajo Brazo";
    case MachineCommand::AbreGarra: return "Abrir Garra";
    case MachineCommand::CierraGarra: return "CierraGarra";
    case MachineCommand::Paro: return "Paro";
    }
    return "";
}
