#pragma once

#include <cstddef>

// A file compiled into the program (see cmake/EmbedFile.cmake): glyphs and icons travel inside
// the executable, so nothing can go missing beside it.
struct EmbeddedFile {
    const unsigned char* bytes;
    std::size_t size;
};
