#pragma once

#include <QFont>
#include <QGroupBox>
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

// What the window tells a screen reader of a change the focus is not on. A screen reader presents
// a name change only for the object that has the focus, but a notification whenever one appears:
// so this is an object in the role of a notification, holding the last message and shown anew
// for each one. It takes no focus, no input and no room, and draws nothing; until the first
// message it stays hidden, so a tool's walk through the window does not meet an empty one.
class NotificationWidget : public QWidget {
public:
    explicit NotificationWidget(QWidget* parent);

    void Tell(const QString& message);
};

// A group box that draws its frame and its title only where a repaint reaches them: every
// repaint of a control inside repaints the box behind it, a lamp's on every click, and the title
// is the costly part to measure and shape.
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
    void GiveTitle();

    QString pendingTitle_;
    bool titleGiven_ = false;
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
    // Whether a late click of this button is not run: its press and release then cost no drawing.
    void SetDropsLate(std::function<bool()> dropsLate) { dropsLate_ = std::move(dropsLate); }

    // A mouse press on this button, seen by its window before Qt moves the focus to the button
    // and asks for the repaints that go with it: the press is acted on here, and not again when
    // Qt delivers it. `timestamp` is the display's time of the press, `position` where it fell
    // on the button; `fromDisplay` tells a press seen before Qt made an event of it.
    void PressBeforeFocus(quint64 timestamp, QPoint position, QPointF globalPosition, bool fromDisplay);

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

    // A click whose event is too old to run: its press is not shown, and its release only tells
    // the application, which drops it. A storm of clicks then drains at once.
    bool LateHere() const;

    std::function<void(Moment)> action_;
    std::function<bool()> dropsLate_;
    bool pressHeard_ = false;
    bool clickHeard_ = false;
};

// A top-level window that asks its TForm before it closes.
class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm& form);

    TForm& Form() const { return form_; }

    // A plain left press on this window, at `position` in it, as the display delivered it and
    // before Qt has seen it (DisplayPressFilter).
    void PressFromDisplay(quint64 timestamp, QPointF position);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Watches the window's own mouse presses, which come before Qt's dispatch to the button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Acts on a plain left press at `position` where it falls on a button that acts on the press
    // and Qt will deliver it to that button; returns whether the window is still there.
    bool PressFirst(quint64 timestamp, QPointF position, QPointF globalPosition, bool fromDisplay);

    TForm& form_;
    bool watchingPresses_ = false;
};
