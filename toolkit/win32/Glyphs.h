#pragma once

#include "toolkit/Controls.h"

#include <windows.h>

// A button's images: the first for the enabled button, the second (or the first again) for the
// disabled one, each `side` pixels square, drawn with `key` transparent.
struct Glyph {
    HBITMAP images[2] = {};
    int side = 0;
    COLORREF key = 0;
};

// The toolkit's own glyphs for the stock button kinds, drawn at 18 x 18.
Glyph StockGlyph(TBitBtnKind kind);

// A glyph bitmap of `numGlyphs` square images side by side, its bottom-left colour transparent.
// Raises an Exception when the bitmap cannot be read.
Glyph GlyphFromBitmap(const EmbeddedFile& bitmap, int numGlyphs);
