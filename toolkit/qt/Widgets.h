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

// A titled frame drawn by the style, as a group box is. Unlike QGroupBox, which measures its
// title as soon as it is set (and so loads the whole font database before the window can be
// shown), it measures nothing until it paints. Its controls are placed by coordinates, so the
// margins QGroupBox keeps for a layout have no use here.
class GroupBoxWidget : public QWidget {
public:
    explicit GroupBoxWidget(QWidget* parent);

    QString Title() const { return title_; }
    void SetTitle(const QString& title);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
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
