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

// One image of a glyph made ready for drawing with two plain blits: `mask` is white where the
// image has its key colour and black elsewhere, `picture` the image with those pixels black.
// The destination ANDed with the mask, then ORed with the picture, shows what was under the
// key and the image's own colour everywhere else: what TransparentBlt draws, without the work
// bitmaps it makes at every call (most of a button's paint under Wine).
struct MaskedImage {
    HBITMAP mask = nullptr;
    HBITMAP picture = nullptr;
};

// The masked form of the top-left `side` x `side` pixels of `image`; `image` stays the caller's.
MaskedImage MaskImage(HBITMAP image, int side, COLORREF key);
void DeleteMaskedImage(MaskedImage& image);
// Draws `image`, `side` pixels square, at (x, y) on `dc`, `drawnSide` pixels square.
void DrawMaskedImage(HDC dc, int x, int y, int side, int drawnSide, const MaskedImage& image);
