#include "toolkit/win32/Glyphs.h"

#include "toolkit/Exception.h"
#include "toolkit/GlyphPicture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kGlyphSide = 18;
// The background of the drawn glyphs, a colour they never use.
constexpr COLORREF kDrawnKey = RGB(255, 0, 255);

// A device context on a bitmap, released with its previous selection.
class BitmapDC {
public:
    explicit BitmapDC(HBITMAP bitmap) : dc_(CreateCompatibleDC(nullptr)), previous_(SelectObject(dc_, bitmap)) {}
    ~BitmapDC()
    {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;
    operator HDC() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

HBITMAP ScreenBitmap(int width, int height)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

// How 32-bit pixels lie in memory, top row first, 0x00RRGGBB each.
BITMAPINFO Layout32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A 32-bit bitmap whose pixels the program writes itself, top row first; `pixels` points at
// them, 0x00RRGGBB each.
HBITMAP Section32(int width, int height, std::uint32_t*& pixels)
{
    BITMAPINFO info = Layout32(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        throw Exception("No se puede preparar una imagen de botón (error de Windows " +
                        std::to_string(GetLastError()) + ").");
    pixels = static_cast<std::uint32_t*>(bits);
    return bitmap;
}

// One image of a glyph as a bitmap, its key colour where it is transparent.
HBITMAP BitmapOf(const GlyphPicture& glyph, int index)
{
    std::uint32_t* pixels = nullptr;
    HBITMAP bitmap = Section32(glyph.side, glyph.height, pixels);
    const std::vector<std::uint32_t>& image = glyph.images[index];
    for (std::size_t i = 0; i < image.size(); ++i)
        pixels[i] = image[i] & 0x00FFFFFFu;
    return bitmap;
}

COLORREF ColorRefOf(std::uint32_t rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

template <class Draw>
HBITMAP DrawGlyph(Draw draw)
{
    HBITMAP bitmap = ScreenBitmap(kGlyphSide, kGlyphSide);
    BitmapDC dc(bitmap);
    RECT all{0, 0, kGlyphSide, kGlyphSide};
    HBRUSH background = CreateSolidBrush(kDrawnKey);
    FillRect(dc, &all, background);
    DeleteObject(background);
    draw(HDC(dc));
    return bitmap;
}

// Selects a pen and a brush for one drawing and deletes them afterwards.
template <class Draw>
void WithPenAndBrush(HDC dc, HPEN pen, HBRUSH brush, Draw draw)
{
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    draw();
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// A red disc with a white cross.
HBITMAP DrawAbort(bool enabled)
{
    return DrawGlyph([&](HDC dc) {
        WithPenAndBrush(dc, CreatePen(PS_SOLID, 1, enabled ? RGB(128, 0, 0) : RGB(128, 128, 128)),
                        CreateSolidBrush(enabled ? RGB(220, 0, 0) : RGB(192, 192, 192)),
                        [&] { Ellipse(dc, 1, 1, 17, 17); });
        WithPenAndBrush(dc, CreatePen(PS_SOLID, 2, RGB(255, 255, 255)), HBRUSH(GetStockObject(NULL_BRUSH)), [&] {
            MoveToEx(dc, 6, 6, nullptr);
            LineTo(dc, 12, 12);
            MoveToEx(dc, 12, 6, nullptr);
            LineTo(dc, 6, 12);
        });
    });
}

} // namespace

Glyph GlyphFromBitmap(const EmbeddedFile& bitmap, int numGlyphs)
{
    const GlyphPicture picture = ReadGlyph(bitmap, numGlyphs);
    Glyph glyph;
    glyph.side = picture.side;
    glyph.key = ColorRefOf(picture.key);
    glyph.images[0] = BitmapOf(picture, 0);
    glyph.images[1] = BitmapOf(picture, 1);
    return glyph;
}

Glyph StockGlyph(TBitBtnKind kind)
{
    // The toolkit's own pictures first, the same as on every platform.
    if (const EmbeddedFile* bitmap = StockGlyphBitmap(kind))
        return GlyphFromBitmap(*bitmap, 2);
    if (kind != bkAbort)
        return {};
    Glyph glyph;
    glyph.side = kGlyphSide;
    glyph.key = kDrawnKey;
    glyph.images[0] = DrawAbort(true);
    glyph.images[1] = DrawAbort(false);
    return glyph;
}

namespace {

// One memory DC for every glyph of the process, made once.
HDC GlyphDC()
{
    static const HDC dc = CreateCompatibleDC(nullptr);
    return dc;
}


} // namespace

MaskedImage MaskImage(HBITMAP image, int side, COLORREF key)
{
    BITMAP shape{};
    GetObjectW(image, sizeof shape, &shape);
    const int width = int(shape.bmWidth), height = int(shape.bmHeight);
    // The whole image as 32-bit pixels, top row first: 0x00RRGGBB.
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    BITMAPINFO info = Layout32(width, height);
    // A memory DC, not the screen's: under Wine each DC of a window asks the server for its
    // visible region.
    const int read = GetDIBits(GlyphDC(), image, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    if (read != height)
        throw Exception("No se puede preparar una imagen de botón (error de Windows " +
                        std::to_string(GetLastError()) + ").");
    const std::uint32_t keyPixel = (std::uint32_t(GetRValue(key)) << 16) | (std::uint32_t(GetGValue(key)) << 8) |
                                   std::uint32_t(GetBValue(key));
    MaskedImage masked;
    std::uint32_t* maskPixels = nullptr;
    std::uint32_t* picturePixels = nullptr;
    masked.mask = Section32(side, side, maskPixels);
    try {
        masked.picture = Section32(side, side, picturePixels);
    } catch (...) {
        DeleteObject(masked.mask);
        throw;
    }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint32_t pixel =
                y < height && x < width ? pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] & 0x00FFFFFFu
                                        : keyPixel;
            const bool transparent = pixel == keyPixel;
            maskPixels[y * side + x] = transparent ? 0x00FFFFFFu : 0;
            picturePixels[y * side + x] = transparent ? 0 : pixel;
        }
    return masked;
}

void DeleteMaskedImage(MaskedImage& image)
{
    if (image.mask)
        DeleteObject(image.mask);
    if (image.picture)
        DeleteObject(image.picture);
    image = {};
}

void DrawMaskedImage(HDC dc, int x, int y, int side, int drawnSide, const MaskedImage& image)
{
    const HDC source = GlyphDC();
    HGDIOBJ previous = SelectObject(source, image.mask);
    if (drawnSide == side) {
        BitBlt(dc, x, y, side, side, source, 0, 0, SRCAND);
        SelectObject(source, image.picture);
        BitBlt(dc, x, y, side, side, source, 0, 0, SRCPAINT);
    } else {
        // Whole pixels, each one repeated: mask and picture stay in step, with no blended edge.
        const int mode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, x, y, drawnSide, drawnSide, source, 0, 0, side, side, SRCAND);
        SelectObject(source, image.picture);
        StretchBlt(dc, x, y, drawnSide, drawnSide, source, 0, 0, side, side, SRCPAINT);
        SetStretchBltMode(dc, mode);
    }
    SelectObject(source, previous);
}
