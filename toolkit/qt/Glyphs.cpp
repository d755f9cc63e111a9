#include "toolkit/qt/Glyphs.h"

#include "toolkit/Exception.h"
#include "toolkit/qt/BmpImage.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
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

QPixmap DrawRetry(bool enabled)
{
    QPixmap pixmap(kGlyphSide, kGlyphSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = enabled ? QColor(0, 128, 0) : QColor(128, 128, 128);
    // A circular arrow turning clockwise: an open ring with a head at its upper end.
    painter.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::FlatCap));
    painter.drawArc(QRectF(3, 3, 12, 12), 120 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(1.5, 2.5);
    head.lineTo(8.5, 2.0);
    head.lineTo(4.0, 8.5);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(head);
    return pixmap;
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

QPixmap TransparentPart(const QImage& image, int index, int side, QRgb key)
{
    QPixmap part = QPixmap::fromImage(image.copy(index * side, 0, side, image.height())
                                          .convertToFormat(QImage::Format_ARGB32));
    part.setMask(part.createMaskFromColor(QColor::fromRgb(key), Qt::MaskInColor));
    return part;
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
    QIcon icon;
    switch (kind) {
    case bkCustom:
        break;
    case bkRetry:
        icon.addPixmap(DrawRetry(true), QIcon::Normal);
        icon.addPixmap(DrawRetry(false), QIcon::Disabled);
        break;
    case bkAbort:
        icon.addPixmap(DrawAbort(true), QIcon::Normal);
        icon.addPixmap(DrawAbort(false), QIcon::Disabled);
        break;
    }
    return icon;
}

QIcon DecodeGlyph(const EmbeddedFile& bitmap, int numGlyphs)
{
    const QImage image = LoadBitmap(bitmap);
    if (numGlyphs < 1 || image.width() % numGlyphs != 0)
        throw Exception("Una imagen de botón compilada en el programa no tiene el tamaño esperado.");
    const int side = image.width() / numGlyphs;
    const QRgb key = image.pixel(0, image.height() - 1);
    QIcon icon;
    icon.addPixmap(TransparentPart(image, 0, side, key), QIcon::Normal);
    if (numGlyphs > 1)
        icon.addPixmap(TransparentPart(image, 1, side, key), QIcon::Disabled);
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
