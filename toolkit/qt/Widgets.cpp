#include "toolkit/qt/Widgets.h"

#include "toolkit/Forms.h"
#include "toolkit/qt/Native.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

ShapeWidget::ShapeWidget(const TShape& shape, QWidget* parent) : QWidget(parent), shape_(shape) {}

namespace {

// Fills, row by row, the pixels whose centres lie inside a circle of `diameter` pixels whose box
// starts at `origin`. Drawn this way the figure is exactly `diameter` pixels across in both
// directions and symmetric, as the outline's width requires; the rasteriser's own ellipse can
// come out a pixel short in one direction.
void FillCircle(QPainter& painter, QPointF origin, double diameter, const QColor& color)
{
    const double radius = diameter / 2;
    const double cx = origin.x() + radius;
    const double cy = origin.y() + radius;
    for (int y = int(origin.y()); y < int(origin.y() + diameter + 0.5); ++y) {
        const double dy = y + 0.5 - cy;
        const double half = radius * radius - dy * dy;
        if (half < 0)
            continue;
        const double span = std::sqrt(half);
        const int left = int(std::ceil(cx - span - 0.5));
        const int right = int(std::floor(cx + span - 0.5));
        if (right >= left)
            painter.fillRect(left, y, right - left + 1, 1, color);
    }
}

} // namespace

void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int penWidth = shape_.Pen().Width();
    const QColor penColor = ToQColor(shape_.Pen().Color());
    const QColor brushColor = ToQColor(shape_.Brush().Color());
    // The outline is the outer figure in the pen colour with the inner figure in the brush
    // colour on top, so the outline is exactly penWidth pixels thick on every side.
    if (shape_.Shape() == stCircle) {
        // Centred in the control, sized by its smaller side.
        const int side = std::min(width(), height());
        const QPointF origin((width() - side) / 2, (height() - side) / 2);
        if (penWidth > 0)
            FillCircle(painter, origin, side, penColor);
        if (side > 2 * penWidth)
            FillCircle(painter, origin + QPointF(penWidth, penWidth), side - 2 * penWidth, brushColor);
        return;
    }
    const QRect outer = rect();
    const QRect inner = outer.adjusted(penWidth, penWidth, -penWidth, -penWidth);
    if (penWidth > 0)
        painter.fillRect(outer, penColor);
    if (inner.isValid())
        painter.fillRect(inner, brushColor);
}

GroupBoxWidget::GroupBoxWidget(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void GroupBoxWidget::SetTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    update();
}

void GroupBoxWidget::paintEvent(QPaintEvent*)
{
    // The options a plain, non-checkable group box hands its style.
    QStyleOptionGroupBox option;
    option.initFrom(this);
    option.text = title_;
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = Qt::AlignLeft;
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!title_.isEmpty())
        option.subControls |= QStyle::SC_GroupBoxLabel;
    option.textColor = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, this)));
    QStylePainter painter(this);
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

BitBtnWidget::BitBtnWidget(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
}

void BitBtnWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

FormWidget::FormWidget(TForm& form) : QWidget(nullptr), form_(form) {}

void FormWidget::closeEvent(QCloseEvent* event)
{
    if (form_.DoClose())
        event->accept();
    else
        event->ignore();
}

void FormWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    form_.FitOuterSize();
}
