#pragma once

#include "toolkit/Controls.h"

#include <cstdint>
#include <vector>

// A button's glyph as every backend draws it, read from a bitmap of square images side by side:
// the enabled one, then the disabled one. As on the console's original platform, the colour of
// the bitmap's bottom-left pixel is transparent wherever it appears, in both images.
struct GlyphPicture {
    int side = 0;          // each image's width, a square's side
    int height = 0;
    std::uint32_t key = 0; // the transparent colour, 0x00RRGGBB
    // The enabled image and the disabled one (the enabled one again where the bitmap has only
    // one), top row first, each pixel 0xAARRGGBB: alpha 0 where transparent, 0xFF elsewhere.
    std::vector<std::uint32_t> images[2];
};

// The glyph of a bitmap of `numGlyphs` images. Raises an Exception when the bitmap cannot be
// read or does not split into that many squares.
GlyphPicture ReadGlyph(const EmbeddedFile& bitmap, int numGlyphs);

// The toolkit's own bitmap for the stock kind `kind`, the same picture on every platform;
// nullptr where the kind has none (bkCustom) or the backend draws it.
const EmbeddedFile* StockGlyphBitmap(TBitBtnKind kind);
