#include "relay/PortErrors.h"

#include <windows.h>

#include <cstdio>

// Windows's error codes in the operator's words. The system's own texts would come in the
// language of the installation (and in English under Wine); the code goes with them for whoever
// looks it up.
std::string SystemErrorText(int error)
{
    const char* text = nullptr;
    const char* name = nullptr;
    switch (static_cast<unsigned long>(error)) {
    case ERROR_ACCESS_DENIED: text = "Acceso denegado"; name = "ERROR_ACCESS_DENIED"; break;
    case ERROR_ALREADY_EXISTS: text = "Ya existe"; name = "ERROR_ALREADY_EXISTS"; break;
    case ERROR_MOD_NOT_FOUND: text = "No se encuentra el módulo"; name = "ERROR_MOD_NOT_FOUND"; break;
    case ERROR_PROC_NOT_FOUND: text = "No se encuentra la función"; name = "ERROR_PROC_NOT_FOUND"; break;
    case ERROR_BAD_EXE_FORMAT: text = "No es una biblioteca de 32 bits válida"; name = "ERROR_BAD_EXE_FORMAT"; break;
    case ERROR_DLL_INIT_FAILED: text = "La biblioteca no se ha podido iniciar"; name = "ERROR_DLL_INIT_FAILED"; break;
    case EXCEPTION_PRIV_INSTRUCTION: text = "Instrucción privilegiada"; name = "EXCEPTION_PRIV_INSTRUCTION"; break;
    case EXCEPTION_ACCESS_VIOLATION: text = "Acceso no permitido a la memoria"; name = "EXCEPTION_ACCESS_VIOLATION"; break;
    default: text = "Error de Windows"; break;
    }
    char code[40];
    if (name)
        std::snprintf(code, sizeof code, "%s, 0x%lX", name, static_cast<unsigned long>(error));
    else
        std::snprintf(code, sizeof code, "código %lu, 0x%lX", static_cast<unsigned long>(error),
                      static_cast<unsigned long>(error));
    return std::string(text) + " (" + code + ")";
}
