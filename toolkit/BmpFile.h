#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture read from a Windows bitmap file: `width` x `height` pixels, the top row first, each
// 0x00RRGGBB. Empty when the file could not be read.
struct BmpPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;

    bool Empty() const { return rgb.empty(); }
    std::uint32_t At(int x, int y) const { return rgb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// Reads an uncompressed Windows bitmap (BITMAPINFOHEADER or later, 1, 4, 8, 24 or 32 bits per
// pixel, bottom-up or top-down), its colours as Windows and Qt show them; anything else, or a
// file cut short, gives an empty picture. The toolkit reads its glyphs itself, the same way on
// every platform, and needs no image library for it.
BmpPixels ReadBmp(const unsigned char* bytes, std::size_t size);
