#pragma once

#include "toolkit/Controls.h"

#include <QIcon>

// The toolkit's own glyphs for the stock button kinds, drawn at 18 x 18.
QIcon StockGlyph(TBitBtnKind kind);

// A glyph bitmap of `numGlyphs` square images side by side (enabled, disabled), its
// bottom-left colour transparent. Raises an Exception when the bitmap cannot be read.
QIcon GlyphFromBitmap(const EmbeddedFile& bitmap, int numGlyphs);

// A bitmap as a window icon, drawn opaque.
QIcon IconFromBitmap(const EmbeddedFile& bitmap);
