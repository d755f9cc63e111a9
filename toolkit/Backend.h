#pragma once

// What the toolkit's shared part asks of the platform's backend, which defines these. Only the
// toolkit's own sources include this.
namespace backend {

// Said first in the last message before the console ends, since its window then goes.
inline constexpr const char* kEndingNotice = "La consola termina ahora.\n";

// Closes the error box that is open, if any: the window it belongs to is going.
void CloseErrorBox();

} // namespace backend
