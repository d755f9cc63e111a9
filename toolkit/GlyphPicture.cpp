/*
 * Cuts a strip of button images into separate ARGB pixel arrays, making one key colour
 * transparent, and picks the built-in bitmap for a stock button kind.
 */
#include "toolkit/GlyphPicture.h"

#include "toolkit/BmpFile.h"
#include "toolkit/Exception.h"

#include "toolkit_embedded.h"

GlyphPicture ReadGlyph(const EmbeddedFile& bitmap, int numGlyphs)
{
    const BmpPixels whole = ReadBmp(bitmap.bytes, bitmap.size);
    if (whole.Empty())
        throw Exception("No se puede leer una imagen de botón compilada en el programa.");
    // The test for less than 1 comes first, so the remainder is never taken by zero.
    if (numGlyphs < 1 || whole.width % numGlyphs != 0)
        throw Exception("Una imagen de botón compilada en el programa no tiene el tamaño esperado.");
    GlyphPicture glyph;
    glyph.side = whole.width / numGlyphs;
    glyph.height = whole.height;
    glyph.key = whole.At(0, whole.height - 1);
    // Images past the second (pressed, held down) are not drawn by this toolkit.
    const int drawn = numGlyphs > 1 ? 2 : 1;
    for (int i = 0; i < drawn; ++i) {
        std::vector<std::uint32_t>& image = glyph.images[i];
        image.reserve(std::size_t(glyph.side) * std::size_t(glyph.height));
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.side; ++x) {
                // Image i starts at column i * side: in a strip 32 wide with two images, the
                // second covers columns 16 to 31.
                const std::uint32_t colour = whole.At(i * glyph.side + x, y);
                // The key colour keeps its zero alpha byte; any other gets 0xFF, so black becomes
                // 0xFF000000 unless it is the key.
                image.push_back(colour == glyph.key ? colour : 0xFF000000u | colour);
            }
    }
    if (drawn == 1)
        glyph.images[1] = glyph.images[0];
    return glyph;
}

const EmbeddedFile* StockGlyphBitmap(TBitBtnKind kind)
{
    // Without a default label, a compiler that checks enum switches can report a kind added later.
    switch (kind) {
    case bkRetry:
        return &toolkit_images::RetryGlyph;
    case bkCustom:
    case bkAbort:
        break;
    }
    return nullptr;
}
