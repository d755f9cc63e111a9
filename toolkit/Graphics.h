#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Colours are encoded as on the console's original platform: 0x00BBGGRR for a fixed colour, and
// 0xFF0000nn for the system colour with index nn, resolved by the backend when drawn.
using TColor = std::uint32_t;

constexpr TColor RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clOlive = RGBColor(128, 128, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);

constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clBtnFace = clSystemColor | 15;

struct TRGB {
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    friend bool operator==(const TRGB&, const TRGB&) = default;
};

// The colour that `color` is drawn in on this system.
TRGB ColorToRGB(TColor color);

enum TCursor { crDefault, crHandPoint };

enum TFontCharset { DEFAULT_CHARSET };

struct TFont {
    std::string name;
    int height; // negative: character height in pixels, as in the layouts made at 96 dpi
    TColor color;
    TFontCharset charset;
    // The layouts of this console use no font style; none is modelled.
};

// A pen or brush tells its owner when it changes, so the owner repaints.
class TPen {
public:
    TColor Color() const { return color_; }
    int Width() const { return width_; }
    void SetColor(TColor color);
    void SetWidth(int width);
    void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    TColor color_ = clBlack;
    int width_ = 1;
    std::function<void()> changed_;
};

class TBrush {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    TColor color_ = clWhite;
    std::function<void()> changed_;
};
