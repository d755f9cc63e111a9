#pragma once

#include <QFont>
#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <functional>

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
//
// Its title reaches QGroupBox only when the box first paints: QGroupBox measures a title as soon
// as it is given, for the margins of a layout, and that first measurement loads the whole font
// database before the window can map. The controls inside are placed by coordinates, so those
// margins serve nothing before then; the title is measured when it is first drawn, as every
// other text of the window is.
class GroupBoxWidget : public QGroupBox {
public:
    explicit GroupBoxWidget(QWidget* parent);

    QString Title() const;
    void SetTitle(const QString& title);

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

    void GiveTitle();

    QString pendingTitle_;
    bool titleGiven_ = false;
    Look look_;
    QImage frame_;
    QRect titleRect_;
};

// A push button that acts before it is drawn pressed or released: Qt redraws a button, and
// sends what it drew to the display, before it tells of the press or the click, so a command
// would wait for that drawing on its way to the port. It also clicks on Return and keypad Enter:
// outside a dialog Qt leaves those keys to the platform theme, and the operator expects them to
// work everywhere.
class BitBtnWidget : public QPushButton {
public:
    // A press (mouse or Space down on the button) or a click (released on the button). Return,
    // Enter and click() make both at once.
    enum class Moment { Press, Click };

    explicit BitBtnWidget(QWidget* parent);

    void SetAction(std::function<void(Moment)> action) { action_ = std::move(action); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Runs Qt's own handling of an event, and first, where the event `acts`, the action for
    // `moment`: Qt then tells of the moment again and is not heard. Nothing of Qt's runs once the
    // action has taken the button away.
    void AheadOfQt(bool acts, Moment moment, const std::function<void()>& qtHandling);
    void Act(Moment moment);

    std::function<void(Moment)> action_;
    bool pressHeard_ = false;
    bool clickHeard_ = false;
};

// A top-level window that asks its TForm before it closes.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm& form);

    TForm& Form() const { return form_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    TForm& form_;
};
