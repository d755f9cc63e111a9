/*
 * Turns an uncompressed BMP held in memory into 0xRRGGBB pixels, top row first. The header fields
 * and the extent of palette and pixels are checked against the buffer's size before the loops run,
 * so those read rows without bounds checks of their own. Input that is refused yields a default
 * BmpPixels, not a partly filled picture.
 */
#include "toolkit/BmpFile.h"

#include <cstdlib>

namespace {

// Starts from the last byte, the most significant one: 0x36 0x04 gives 0x0436. More than four
// bytes would lose the upper ones.
std::uint32_t Le(const unsigned char* at, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

std::uint32_t Rgb(unsigned char red, unsigned char green, unsigned char blue)
{
    return (std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | blue;
}

} // namespace

BmpPixels ReadBmp(const unsigned char* bytes, std::size_t size)
{
    constexpr std::size_t kFileHeader = 14;
    // The 54 bytes cover every fixed offset read below.
    if (size < kFileHeader + 40 || bytes[0] != 'B' || bytes[1] != 'M')
        return {};
    const unsigned char* info = bytes + kFileHeader;
    const std::uint32_t infoSize = Le(info, 4);
    const std::int32_t width = std::int32_t(Le(info + 4, 4));
    const std::int32_t rawHeight = std::int32_t(Le(info + 8, 4));
    const int bitsPerPixel = int(Le(info + 14, 2));
    const std::uint32_t compression = Le(info + 16, 4);
    std::uint32_t colours = Le(info + 32, 4);
    const std::uint32_t pixelsAt = Le(bytes + 10, 4);
    const bool indexed = bitsPerPixel <= 8;
    if (infoSize < 40 || width <= 0 || width > 4096 || rawHeight == 0 || std::abs(rawHeight) > 4096 ||
        compression != 0 /* BI_RGB */ ||
        (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return {};
    const int height = std::abs(rawHeight);
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, so 151 / 32 *
    // 4 = 16 bytes.
    const std::size_t stride = (std::size_t(width) * bitsPerPixel + 31) / 32 * 4;
    // A count of 0 stands for the full palette, 256 entries at 8 bits.
    if (colours == 0 && indexed)
        colours = 1u << bitsPerPixel;
    const std::size_t paletteAt = kFileHeader + infoSize;
    if (indexed && (colours > (1u << bitsPerPixel) || paletteAt + colours * 4 > size))
        return {};
    if (pixelsAt < paletteAt || pixelsAt + stride * std::size_t(height) > size)
        return {};

    std::vector<std::uint32_t> palette;
    for (std::uint32_t i = 0; indexed && i < colours; ++i) {
        const unsigned char* entry = bytes + paletteAt + i * 4; // blue, green, red, unused
        palette.push_back(Rgb(entry[2], entry[1], entry[0]));
    }
    BmpPixels picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.reserve(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // Bottom-up unless the height is negative.
        const unsigned char* row = bytes + pixelsAt + stride * std::size_t(rawHeight > 0 ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            if (indexed) {
                const int bit = x * bitsPerPixel;
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 gives shift 4 and
                // x = 3 shift 0, both in byte 1.
                const int shift = 8 - bitsPerPixel - bit % 8;
                const std::uint32_t index = (row[bit / 8] >> shift) & ((1u << bitsPerPixel) - 1);
                // A palette may hold fewer colours than the bits can number.
                if (index >= colours)
                    return {};
                picture.rgb.push_back(palette[index]);
            } else {
                const unsigned char* pixel = row + x * (bitsPerPixel / 8);
                picture.rgb.push_back(Rgb(pixel[2], pixel[1], pixel[0]));
            }
        }
    }
    return picture;
}
