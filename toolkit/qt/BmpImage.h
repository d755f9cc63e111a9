#pragma once

#include <QImage>

#include <cstddef>

// A Windows bitmap read by the toolkit's own reader (toolkit/BmpFile.h) as an RGB32 image, with
// the colours Qt's BMP reader gives; a null image where that reader gives an empty picture.
// The toolkit's glyphs and icon are read this way rather than by QImage::loadFromData, whose
// first call loads every image-format plugin installed: milliseconds at start-up for nothing.
QImage DecodeBmp(const unsigned char* bytes, std::size_t size);
