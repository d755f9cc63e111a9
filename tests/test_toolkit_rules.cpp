// The rules the toolkit keeps once for every platform: where its message box stands beside the
// console's window, on the screens both backends meet, and how a glyph bitmap is read, its
// bottom-left colour transparent.

#include "toolkit/BmpFile.h"
#include "toolkit/BoxPlacement.h"
#include "toolkit/Exception.h"
#include "toolkit/GlyphPicture.h"
#include "toolkit/WindowPlacement.h"

#include "panel_embedded.h"

#include <QTest>

#include <cmath>
#include <functional>

Q_DECLARE_METATYPE(ScreenRect)

namespace {

// How each backend's box grows as its wrapped text narrows, in outer pixels, for a message of
// about 4200 pixels of text in lines 13 high: the Qt box of at least 420 wide (under Xvfb
// without a window manager, no frame), and the Win32 box of at least 428 (icon, margins and a
// 360-wide text) plus its frame of 8 x 30, as on Windows XP.
struct BoxModel {
    int minWidth;
    std::function<int(int width)> heightFor;
};

int Lines(int textWidth)
{
    return int(std::ceil(4200.0 / textWidth));
}

const BoxModel kQtBox{420, [](int width) { return 40 + Lines(width - 40) * 13 + 40; }};
const BoxModel kWin32Box{436, [](int width) {
                             const int textWidth = width - 8 - (12 + 32 + 12) - 12;
                             return 30 + 12 + std::max(32, Lines(textWidth) * 13) + 12 + 25 + 12;
                         }};

bool Intersect(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

bool Contains(const ScreenRect& outer, const ScreenRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
           inner.Bottom() <= outer.Bottom();
}

QByteArray Describe(const ScreenRect& box)
{
    return QByteArray::number(box.left) + "," + QByteArray::number(box.top) + " " + QByteArray::number(box.width) +
           "x" + QByteArray::number(box.height);
}

} // namespace

class ToolkitRules : public QObject {
    Q_OBJECT

private slots:
    void aWindowMovesOntoTheWorkAreaOnlyAsFarAsNeeded_data()
    {
        QTest::addColumn<ScreenRect>("area");
        QTest::addColumn<ScreenRect>("window");
        QTest::addColumn<ScreenRect>("placed");
        const ScreenRect console{167, 140, 704, 385};
        QTest::newRow("fits: stays") << ScreenRect{0, 0, 1024, 768} << console << console;
        QTest::newRow("800x600: left only") << ScreenRect{0, 0, 800, 600} << console << ScreenRect{96, 140, 704, 385};
        QTest::newRow("below a panel, above a taskbar")
            << ScreenRect{0, 160, 800, 410} << console << ScreenRect{96, 160, 704, 385};
        QTest::newRow("too tall: at the top edge")
            << ScreenRect{0, 0, 800, 600} << ScreenRect{160, 4, 704, 720} << ScreenRect{96, 0, 704, 720};
        QTest::newRow("too wide and off to the left: at the left edge")
            << ScreenRect{0, 0, 640, 480} << ScreenRect{-50, 20, 704, 385} << ScreenRect{0, 20, 704, 385};
        QTest::newRow("on a second screen at the right")
            << ScreenRect{1024, 0, 800, 600} << ScreenRect{1700, 100, 300, 200} << ScreenRect{1524, 100, 300, 200};
    }

    void aWindowMovesOntoTheWorkAreaOnlyAsFarAsNeeded()
    {
        QFETCH(ScreenRect, area);
        QFETCH(ScreenRect, window);
        QFETCH(ScreenRect, placed);
        const ScreenRect got = PlaceOnWorkArea(window, area);
        QVERIFY2(got == placed, Describe(got).constData());
    }

    void theBoxStandsBesideTheWindow_data()
    {
        QTest::addColumn<bool>("win32");
        QTest::addColumn<ScreenRect>("window");
        QTest::addColumn<ScreenRect>("screen");
        QTest::addColumn<QString>("side");
        // The console's window, outer, where its layout puts it on both platforms.
        const ScreenRect console{167, 140, 704, 385};
        // Linux: Xvfb's screens of the tests, a desktop's, and a second monitor.
        QTest::newRow("Qt, 1600x900: to the right") << false << console << ScreenRect{0, 0, 1600, 900} << "right";
        QTest::newRow("Qt, 1024x768: below, widened") << false << console << ScreenRect{0, 0, 1024, 768} << "below";
        QTest::newRow("Qt, window at the right edge: to the left")
            << false << ScreenRect{900, 100, 600, 700} << ScreenRect{0, 0, 1600, 900} << "left";
        QTest::newRow("Qt, window at the bottom: above")
            << false << ScreenRect{100, 500, 1400, 390} << ScreenRect{0, 0, 1600, 900} << "above";
        QTest::newRow("Qt, a second monitor") << false << ScreenRect{1700, 140, 704, 385}
                                              << ScreenRect{1600, 0, 1280, 1024} << "right";
        QTest::newRow("Qt, 800x600: covers the least") << false << console << ScreenRect{0, 0, 800, 600} << "over";
        // Windows: work areas above a taskbar of 30, Wine's whole Xvfb screen, and a monitor
        // left of the main one, whose coordinates are negative.
        QTest::newRow("Win32, 1600x870: to the right") << true << console << ScreenRect{0, 0, 1600, 870} << "right";
        QTest::newRow("Win32, XP 1024x738: below, widened")
            << true << console << ScreenRect{0, 0, 1024, 738} << "below";
        QTest::newRow("Win32, Wine 1024x768: below, widened")
            << true << console << ScreenRect{0, 0, 1024, 768} << "below";
        QTest::newRow("Win32, window at the bottom of 1280x994: above")
            << true << ScreenRect{300, 560, 704, 385} << ScreenRect{0, 0, 1280, 994} << "above";
        QTest::newRow("Win32, tall window on a monitor to the left: to the left")
            << true << ScreenRect{-750, 50, 704, 900} << ScreenRect{-1280, 0, 1280, 994} << "left";
        QTest::newRow("Win32, XP 800x570: covers the least") << true << console << ScreenRect{0, 0, 800, 570} << "over";
    }

    void theBoxStandsBesideTheWindow()
    {
        QFETCH(bool, win32);
        QFETCH(ScreenRect, window);
        QFETCH(ScreenRect, screen);
        QFETCH(QString, side);
        const BoxModel& model = win32 ? kWin32Box : kQtBox;
        const ScreenRect box = PlaceBoxBeside(window, screen, model.minWidth, model.heightFor);
        QVERIFY2(Contains(screen, box), Describe(box));
        QCOMPARE(box.height, std::min(screen.height, model.heightFor(box.width)));
        if (side == "over") {
            QVERIFY2(Intersect(box, window), Describe(box));
            return;
        }
        QVERIFY2(!Intersect(box, window), Describe(box));
        QVERIFY2(box.width >= model.minWidth, Describe(box));
        // Next to the window, and lined up with its edge where the room allows.
        if (side == "right")
            QVERIFY2(box.left == window.Right() + 8 && box.top == window.top, Describe(box));
        if (side == "left")
            QVERIFY2(box.Right() == window.left - 8 && box.top == window.top, Describe(box));
        if (side == "below")
            QVERIFY2(box.top == window.Bottom() + 8 && box.left == window.left && box.width > model.minWidth,
                     Describe(box));
        if (side == "above")
            QVERIFY2(box.Bottom() == window.top - 8 && box.left == window.left, Describe(box));
    }

    // The bottom-left colour is transparent in every image of the strip, wherever it appears;
    // every other pixel is opaque with its own colour.
    void aGlyphsBottomLeftColourIsTransparent_data()
    {
        QTest::addColumn<const EmbeddedFile*>("bitmap");
        QTest::addColumn<int>("numGlyphs");
        QTest::newRow("the stop buttons' glyph") << &images::StopGlyph << 2;
        QTest::newRow("the retry glyph") << StockGlyphBitmap(bkRetry) << 2;
        QTest::newRow("one image") << &images::StopGlyph << 1;
    }

    void aGlyphsBottomLeftColourIsTransparent()
    {
        QFETCH(const EmbeddedFile*, bitmap);
        QFETCH(int, numGlyphs);
        QVERIFY(bitmap);
        const BmpPixels whole = ReadBmp(bitmap->bytes, bitmap->size);
        QVERIFY(!whole.Empty());
        const GlyphPicture glyph = ReadGlyph(*bitmap, numGlyphs);
        QCOMPARE(glyph.side, whole.width / numGlyphs);
        QCOMPARE(glyph.height, whole.height);
        QCOMPARE(glyph.key, whole.At(0, whole.height - 1));
        for (int image = 0; image < 2; ++image) {
            const int from = numGlyphs > 1 ? image : 0;
            int transparent = 0;
            for (int y = 0; y < glyph.height; ++y)
                for (int x = 0; x < glyph.side; ++x) {
                    const std::uint32_t colour = whole.At(from * glyph.side + x, y);
                    const std::uint32_t pixel = glyph.images[image][std::size_t(y * glyph.side + x)];
                    QCOMPARE(pixel & 0xFFFFFFu, colour);
                    QCOMPARE(pixel >> 24, colour == glyph.key ? 0u : 0xFFu);
                    transparent += colour == glyph.key;
                }
            // A glyph is a figure on a transparent ground.
            QVERIFY(transparent > 0 && transparent < glyph.side * glyph.height);
        }
    }

    void aBitmapThatDoesNotSplitIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(Exception, ReadGlyph(images::StopGlyph, 5));
        QVERIFY_THROWS_EXCEPTION(Exception, ReadGlyph(images::StopGlyph, 0));
        const unsigned char notABitmap[] = "not a bitmap";
        QVERIFY_THROWS_EXCEPTION(Exception, ReadGlyph(EmbeddedFile{notABitmap, sizeof notABitmap}, 1));
    }
};

QTEST_APPLESS_MAIN(ToolkitRules)
#include "test_toolkit_rules.moc"
