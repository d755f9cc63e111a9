#include "toolkit/qt/Widgets.h"

#include "toolkit/Forms.h"
#include "toolkit/qt/Native.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

ShapeWidget::ShapeWidget(const TShape& shape, QWidget* parent) : QWidget(parent), shape_(shape) {}

void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int penWidth = shape_.Pen().Width();
    QRect outer = rect();
    if (shape_.Shape() == stCircle) {
        const int side = std::min(width(), height());
        outer = QRect((width() - side) / 2, (height() - side) / 2, side, side);
    }
    // The outline is drawn as the outer figure in the pen colour with the filled inner figure on
    // top, so the ring is exactly penWidth pixels thick on every side, without antialiasing
    // blurring the edge between outline and fill.
    const QRect inner = outer.adjusted(penWidth, penWidth, -penWidth, -penWidth);
    painter.setPen(Qt::NoPen);
    auto drawFigure = [&](const QRect& area, const QColor& color) {
        painter.setBrush(color);
        if (shape_.Shape() == stCircle)
            painter.drawEllipse(area);
        else
            painter.drawRect(area);
    };
    if (penWidth > 0)
        drawFigure(outer, ToQColor(shape_.Pen().Color()));
    if (inner.isValid())
        drawFigure(inner, ToQColor(shape_.Brush().Color()));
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
