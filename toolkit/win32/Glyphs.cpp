#include "toolkit/win32/Glyphs.h"

#include "toolkit/Exception.h"

#include <cstring>
#include <string>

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

[[noreturn]] void Unreadable()
{
    throw Exception("No se puede leer una imagen de botón compilada en el programa.");
}

// The BMP file as a bitmap of the screen's format.
HBITMAP ReadBitmap(const EmbeddedFile& file, int& width, int& height)
{
    if (file.size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) || file.bytes[0] != 'B' || file.bytes[1] != 'M')
        Unreadable();
    BITMAPFILEHEADER header;
    std::memcpy(&header, file.bytes, sizeof header);
    if (header.bfOffBits >= file.size)
        Unreadable();
    const auto* info = reinterpret_cast<const BITMAPINFO*>(file.bytes + sizeof(BITMAPFILEHEADER));
    width = info->bmiHeader.biWidth;
    height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, file.bytes + header.bfOffBits, info,
                                    DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (!bitmap)
        Unreadable();
    return bitmap;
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

// A circular arrow turning clockwise: an open ring with a head at its upper end.
HBITMAP DrawRetry(bool enabled)
{
    const COLORREF color = enabled ? RGB(0, 128, 0) : RGB(128, 128, 128);
    return DrawGlyph([&](HDC dc) {
        WithPenAndBrush(dc, CreatePen(PS_SOLID, 3, color), HBRUSH(GetStockObject(NULL_BRUSH)),
                        [&] { Arc(dc, 3, 3, 16, 16, 4, 1, 16, 2); });
        const POINT head[] = {{1, 2}, {9, 2}, {4, 9}};
        WithPenAndBrush(dc, CreatePen(PS_SOLID, 1, color), CreateSolidBrush(color), [&] { Polygon(dc, head, 3); });
    });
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

Glyph StockGlyph(TBitBtnKind kind)
{
    Glyph glyph;
    glyph.side = kGlyphSide;
    glyph.key = kDrawnKey;
    switch (kind) {
    case bkCustom:
        return {};
    case bkRetry:
        glyph.images[0] = DrawRetry(true);
        glyph.images[1] = DrawRetry(false);
        break;
    case bkAbort:
        glyph.images[0] = DrawAbort(true);
        glyph.images[1] = DrawAbort(false);
        break;
    }
    return glyph;
}

Glyph GlyphFromBitmap(const EmbeddedFile& bitmap, int numGlyphs)
{
    int width = 0;
    int height = 0;
    HBITMAP whole = ReadBitmap(bitmap, width, height);
    if (numGlyphs < 1 || width % numGlyphs != 0) {
        DeleteObject(whole);
        throw Exception("Una imagen de botón compilada en el programa no tiene el tamaño esperado.");
    }
    Glyph glyph;
    glyph.side = width / numGlyphs;
    {
        BitmapDC source(whole);
        glyph.key = GetPixel(source, 0, height - 1);
        for (int i = 0; i < (numGlyphs > 1 ? 2 : 1); ++i) {
            glyph.images[i] = ScreenBitmap(glyph.side, height);
            BitmapDC part(glyph.images[i]);
            BitBlt(part, 0, 0, glyph.side, height, source, i * glyph.side, 0, SRCCOPY);
        }
    }
    DeleteObject(whole);
    return glyph;
}
