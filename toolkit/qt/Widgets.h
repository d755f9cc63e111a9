#pragma once

#include <QPushButton>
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
