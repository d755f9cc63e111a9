/*
 * Builds the text for an error number from a Spanish phrase and the symbol in brackets, so EBUSY
 * gives "Dispositivo o recurso ocupado (EBUSY)".
 */
#include "relay/PortErrors.h"

#include <cerrno>
#include <cstring>

// The kernel's error numbers in the operator's words: the C library answers in English.
std::string SystemErrorText(int error)
{
    const char* text = nullptr;
    switch (error) {
    case EACCES: text = "Permiso denegado"; break;
    case EPERM: text = "Operación no permitida"; break;
    case ENOENT: text = "No existe el fichero o el directorio"; break;
    case ENODEV: text = "No existe el dispositivo"; break;
    case ENXIO: text = "No existe el dispositivo o la dirección"; break;
    case EBUSY: text = "Dispositivo o recurso ocupado"; break;
    case EIO: text = "Error de entrada/salida"; break;
    case ENOSYS: text = "Función no implementada en este núcleo"; break;
    case EINVAL: text = "Argumento no válido"; break;
    case EFAULT: text = "Dirección incorrecta"; break;
    case EINTR: text = "Llamada al sistema interrumpida"; break;
    case ENOTTY: text = "Operación no apropiada para el dispositivo"; break;
    case ETIMEDOUT: text = "Tiempo de espera agotado"; break;
    case EMFILE: text = "Demasiados ficheros abiertos"; break;
    // Numbers without a phrase above keep the C library's text. strerror may reuse its buffer on a
    // later call, so the pointer is only good until it is copied into the returned string.
    default: text = std::strerror(error); break;
    }
    // This GNU extension returns null for a number it does not know; 9999 is then shown as "errno
    // 9999".
    const char* name = strerrorname_np(error);
    const std::string symbol = name ? std::string(name) : "errno " + std::to_string(error);
    return std::string(text) + " (" + symbol + ")";
}
