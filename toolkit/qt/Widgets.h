#pragma once

#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

class TShape;
class TBitBtn;
class TForm;

// Draws a TShape from its state alone.
class ShapeWidget : public QWidget {
public:
    ShapeWidget(const TShape& shape, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TShape& shape_;
};

// A group box that draws its frame once for each look and then copies it. Every repaint of a
// control inside repaints the box behind it, a lamp's on every click, and the style's frame is
// drawn from an image; the title is drawn as usual, and only when a repaint reaches it, for
// measuring and shaping it is what costs.
class GroupBoxWidget : public QGroupBox {
public:
    explicit GroupBoxWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the frame's drawing depends on.
    struct Look {
        QSize size;
        qreal ratio = 0;
        qint64 palette = 0;
        QFont font;
        QStyle::State state;
        QString title;
        friend bool operator==(const Look&, const Look&) = default;
    };

    Look look_;
    QImage frame_;
    QRect titleRect_;
};

// A push button that also clicks on Return and keypad Enter: outside a dialog Qt leaves those
// keys to the platform theme, and the operator expects them to work everywhere.
class BitBtnWidget : public QPushButton {
public:
    explicit BitBtnWidget(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A top-level window that asks its TForm before it closes.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm& form);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    TForm& form_;
};
