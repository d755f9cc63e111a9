/*
 * Copies the picture that the toolkit's reader makes of BMP bytes into a QImage, pixel by pixel.
 */
#include "toolkit/qt/BmpImage.h"

#include "toolkit/BmpFile.h"

QImage DecodeBmp(const unsigned char* bytes, std::size_t size)
{
    const BmpPixels picture = ReadBmp(bytes, size);
    if (picture.Empty())
        return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Fills the unused top byte: 0x00102030 is stored as 0xFF102030.
        for (int x = 0; x < picture.width; ++x)
            line[x] = 0xFF000000u | picture.At(x, y);
    }
    return image;
}
