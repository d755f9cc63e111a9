#include "toolkit/qt/Glyphs.h"

#include "toolkit/Exception.h"
#include "toolkit/GlyphPicture.h"
#include "toolkit/qt/BmpImage.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <map>
#include <utility>

namespace {

constexpr int kGlyphSide = 18;

QImage LoadBitmap(const EmbeddedFile& bitmap)
{
    const QImage image = DecodeBmp(bitmap.bytes, bitmap.size);
    if (image.isNull())
        throw Exception("No se puede leer una imagen de botón compilada en el programa.");
    return image;
}

QPixmap DrawAbort(bool enabled)
{
    QPixmap pixmap(kGlyphSide, kGlyphSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A red disc with a white cross.
    painter.setPen(QPen(enabled ? QColor(128, 0, 0) : QColor(128, 128, 128), 1));
    painter.setBrush(enabled ? QColor(220, 0, 0) : QColor(192, 192, 192));
    painter.drawEllipse(QRectF(1.5, 1.5, 15, 15));
    painter.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(6, 6), QPointF(12, 12));
    painter.drawLine(QPointF(12, 6), QPointF(6, 12));
    return pixmap;
}

// One image of a glyph, its transparent pixels already marked by the shared reader.
QPixmap PixmapOf(const GlyphPicture& glyph, int index)
{
    const std::vector<std::uint32_t>& pixels = glyph.images[index];
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), glyph.side, glyph.height,
                       glyph.side * int(sizeof(std::uint32_t)), QImage::Format_ARGB32);
    return QPixmap::fromImage(image.copy());
}

QIcon DecodeGlyph(const EmbeddedFile& bitmap, int numGlyphs)
{
    const GlyphPicture glyph = ReadGlyph(bitmap, numGlyphs);
    QIcon icon;
    icon.addPixmap(PixmapOf(glyph, 0), QIcon::Normal);
    // With one image, Qt draws the disabled button's glyph greyed by itself.
    if (numGlyphs > 1)
        icon.addPixmap(PixmapOf(glyph, 1), QIcon::Disabled);
    return icon;
}

// Every button of a kind, or with the same bitmap, shows the same glyph: it is drawn or decoded
// once and shared, as QIcon shares its pixmaps. The glyphs go with the application object.
template <class Key>
std::map<Key, QIcon>& GlyphCache()
{
    static std::map<Key, QIcon> cache;
    static const bool registered = [] {
        qAddPostRoutine([] { cache.clear(); });
        return true;
    }();
    (void)registered;
    return cache;
}

QIcon DrawStockGlyph(TBitBtnKind kind)
{
    // The toolkit's own pictures first, the same as on every platform.
    if (const EmbeddedFile* bitmap = StockGlyphBitmap(kind))
        return DecodeGlyph(*bitmap, 2);
    QIcon icon;
    if (kind == bkAbort) {
        icon.addPixmap(DrawAbort(true), QIcon::Normal);
        icon.addPixmap(DrawAbort(false), QIcon::Disabled);
    }
    return icon;
}

} // namespace

QIcon StockGlyph(TBitBtnKind kind)
{
    auto& cache = GlyphCache<TBitBtnKind>();
    auto found = cache.find(kind);
    if (found == cache.end())
        found = cache.emplace(kind, DrawStockGlyph(kind)).first;
    return found->second;
}

QIcon GlyphFromBitmap(const EmbeddedFile& bitmap, int numGlyphs)
{
    auto& cache = GlyphCache<std::pair<const unsigned char*, int>>();
    const std::pair key{bitmap.bytes, numGlyphs};
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, DecodeGlyph(bitmap, numGlyphs)).first;
    return found->second;
}

QIcon IconFromBitmap(const EmbeddedFile& bitmap)
{
    return QIcon(QPixmap::fromImage(LoadBitmap(bitmap)));
}
