#pragma once

#include <QImage>

#include <cstddef>

// Decodes an uncompressed Windows bitmap (BITMAPINFOHEADER or later, 1, 4, 8, 24 or 32 bits per
// pixel, bottom-up or top-down) as Qt's own BMP reader does: indexed bitmaps come out as
// Indexed8 with their colour table, the others as RGB32. Anything else gives a null image.
// The toolkit's glyphs and icon are decoded here rather than by QImage::loadFromData, whose
// first call loads every image-format plugin installed: milliseconds at start-up for nothing.
QImage DecodeBmp(const unsigned char* bytes, std::size_t size);
