#include "toolkit/qt/Widgets.h"

#include "toolkit/Backend.h"
#include "toolkit/Forms.h"
#include "toolkit/InputAge.h"
#include "toolkit/qt/Accessibility.h"
#include "toolkit/qt/KeyRepeat.h"
#include "toolkit/qt/Native.h"
#include "toolkit/qt/WindowSystemQueue.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>

ShapeWidget::ShapeWidget(const TShape& shape, QWidget* parent) : QWidget(parent), shape_(shape) {}

NotificationWidget::NotificationWidget(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleInterfaces();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

void NotificationWidget::Tell(const QString& message)
{
    // Told once the event at hand is done: a button that acts on its press (a stop) acts before
    // Qt gives it the focus, and a screen reader cuts what it says short for what comes next, so
    // told at once the message would be cut short by the button's own name. Renamed while hidden
    // (the tools keep a copy of each name, brought up to date by the name change), then shown
    // again, so that the tools hear it appear with the new message, also when it is the same.
    QTimer::singleShot(0, this, [this, message] {
        if (!backend::AnnouncementStillToTell())
            return;
        hide();
        setAccessibleName(message);
        show();
    });
}

namespace {

// The age of the input event a button is handling, for as long as it handles it.
InputClock inputClock;
unsigned handledInputAge = 0;

class HandlingInput {
public:
    explicit HandlingInput(const QInputEvent& event) : HandlingInput(event.timestamp()) {}
    explicit HandlingInput(quint64 timestamp) : previous_(handledInputAge)
    {
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
        // An event made by the program itself, or by a test, may bear no time: its age is unknown.
        handledInputAge = timestamp == 0 ? 0
                                         : inputClock.AgeOf(static_cast<std::uint32_t>(timestamp),
                                                            static_cast<std::uint32_t>(now.count()));
    }
    ~HandlingInput() { handledInputAge = previous_; }
    HandlingInput(const HandlingInput&) = delete;
    HandlingInput& operator=(const HandlingInput&) = delete;

private:
    unsigned previous_;
};

// The press that a button acted on before Qt delivered it (BitBtnWidget::PressBeforeFocus):
// the press's time and place, by which its delivery is known. Each press that
// reaches a window replaces it, so no stale record can swallow a later press. A press acted on
// as the display delivered it is known to the window's own event by its time alone (Qt works out
// the place on its own), and takes the event's place then.
struct EarlyPress {
    bool acted = false;
    quint64 timestamp = 0;
    QPointF globalPosition;
    bool fromDisplay = false;
};
EarlyPress earlyPress;

} // namespace

unsigned backend::InputAgeMs()
{
    return handledInputAge;
}

namespace {

// The focus ring of a button: its width and its distance from the button's edge.
constexpr int kFocusWidth = 2;
constexpr int kFocusInset = 3;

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

GroupBoxWidget::GroupBoxWidget(QWidget* parent) : QGroupBox(parent)
{
    // It paints every pixel itself, so what lies behind it never needs repainting with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GroupBoxWidget::SetTitle(const QString& title)
{
    if (titleGiven_) {
        setTitle(title);
        return;
    }
    pendingTitle_ = title;
    // What a screen reader reads meanwhile; QGroupBox's own title takes over at the paint.
    setAccessibleName(title);
    update();
}

QString GroupBoxWidget::Title() const
{
    return titleGiven_ ? title() : pendingTitle_;
}

void GroupBoxWidget::GiveTitle()
{
    // Painting is under way and draws the title anyway: the repaint QGroupBox asks for is not
    // wanted.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setTitle(pendingTitle_);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    setAccessibleName(QString());
    pendingTitle_.clear();
    titleGiven_ = true;
}

void GroupBoxWidget::paintEvent(QPaintEvent* event)
{
    if (!titleGiven_)
        GiveTitle();
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    // Drawn straight onto the window, only where the repaint reaches: no image of the whole box,
    // whose size would grow with the screen's scale and whose copy is shared out to threads.
    QStylePainter painter(this);
    painter.setClipRegion(event->region());
    // On the window's own background, which is what shows behind a group box.
    painter.fillRect(event->rect(), palette().window());
    QStyleOptionGroupBox frameOnly = option;
    frameOnly.subControls &= ~QStyle::SC_GroupBoxLabel;
    painter.drawComplexControl(QStyle::CC_GroupBox, frameOnly);
    const QRect titleRect = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    if ((option.subControls & QStyle::SC_GroupBoxLabel) && event->region().intersects(titleRect)) {
        option.subControls = QStyle::SC_GroupBoxLabel;
        painter.drawComplexControl(QStyle::CC_GroupBox, option);
    }
}

BitBtnWidget::BitBtnWidget(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    // The moments that come with no event of ours ahead of them: Return, Enter, click(), and
    // whatever else Qt takes for a press (another key of the platform's, an assistive tool).
    connect(this, &QPushButton::pressed, this, [this] {
        if (!pressHeard_)
            Act(Moment::Press);
    });
    connect(this, &QPushButton::clicked, this, [this] {
        if (!clickHeard_)
            Act(Moment::Click);
    });
}

void BitBtnWidget::Act(Moment moment)
{
    if (action_)
        action_(moment);
}

void BitBtnWidget::AheadOfQt(bool acts, Moment moment, const std::function<void()>& qtHandling)
{
    const QPointer<BitBtnWidget> alive(this);
    bool& heard = moment == Moment::Press ? pressHeard_ : clickHeard_;
    if (acts) {
        Act(moment);
        if (!alive)
            return;
        heard = true;
    }
    qtHandling();
    if (alive)
        heard = false;
}

// The conditions are Qt's own for a press and for a click, checked before Qt acts on them.
bool BitBtnWidget::LateHere() const
{
    return dropsLate_ && handledInputAge > kLateClickMs && dropsLate_();
}

void BitBtnWidget::PressBeforeFocus(quint64 timestamp, QPoint position, QPointF globalPosition, bool fromDisplay)
{
    // Qt's own conditions for a press that reaches the button, and the late rule, as
    // mousePressEvent checks them; anything else is left to Qt's delivery.
    const HandlingInput handling(timestamp);
    if (!isEnabled() || !isVisible() || isDown() || LateHere())
        return;
    if (!hitButton(position))
        return;
    earlyPress = {true, timestamp, globalPosition, fromDisplay};
    Act(Moment::Press);
}

void BitBtnWidget::mousePressEvent(QMouseEvent* event)
{
    const HandlingInput handling(*event);
    // A press acted on before Qt delivered it is not acted on again, on whichever button Qt
    // delivers it to: the action may have changed what lies under the pointer.
    const bool actedEarly = earlyPress.acted && event->button() == Qt::LeftButton && !earlyPress.fromDisplay &&
                            earlyPress.timestamp == event->timestamp() &&
                            earlyPress.globalPosition == event->globalPosition();
    earlyPress = {};
    if (actedEarly) {
        // Acted on already: Qt's handling only, with its `pressed` not heard.
        const QPointer<BitBtnWidget> alive(this);
        pressHeard_ = true;
        QPushButton::mousePressEvent(event);
        if (alive)
            pressHeard_ = false;
        return;
    }
    if (event->button() == Qt::LeftButton && !isDown() && LateHere()) {
        event->accept();
        return;
    }
    const bool press = event->button() == Qt::LeftButton && hitButton(event->position().toPoint());
    AheadOfQt(press, Moment::Press, [&] { QPushButton::mousePressEvent(event); });
}

void BitBtnWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const HandlingInput handling(*event);
    if (event->button() == Qt::LeftButton && !isDown() && LateHere()) {
        event->accept();
        if (hitButton(event->position().toPoint()))
            Act(Moment::Click);
        return;
    }
    const bool click = event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint());
    AheadOfQt(click, Moment::Click, [&] { QPushButton::mouseReleaseEvent(event); });
}

void BitBtnWidget::keyPressEvent(QKeyEvent* event)
{
    const HandlingInput handling(*event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!IsKeyRepeat(*event))
            click();
        event->accept();
        return;
    }
    const bool press = event->key() == Qt::Key_Space && !event->isAutoRepeat() && !isDown();
    AheadOfQt(press, Moment::Press, [&] { QPushButton::keyPressEvent(event); });
}

void BitBtnWidget::keyReleaseEvent(QKeyEvent* event)
{
    const HandlingInput handling(*event);
    const bool click = event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown();
    AheadOfQt(click, Moment::Click, [&] { QPushButton::keyReleaseEvent(event); });
}

void BitBtnWidget::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    // The focus is shown by a ring that can be seen: 2 pixels wide, 3 inside the edge, in the
    // button's text colour, which every theme sets apart from the face (a style's own frame can
    // be a single faint line).
    QPainter painter(this);
    const QColor ring = palette().color(QPalette::ButtonText);
    const QRect inside = rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset);
    painter.fillRect(inside.left(), inside.top(), inside.width(), kFocusWidth, ring);
    painter.fillRect(inside.left(), inside.bottom() - kFocusWidth + 1, inside.width(), kFocusWidth, ring);
    painter.fillRect(inside.left(), inside.top(), kFocusWidth, inside.height(), ring);
    painter.fillRect(inside.right() - kFocusWidth + 1, inside.top(), kFocusWidth, inside.height(), ring);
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

void FormWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!watchingPresses_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
        watchingPresses_ = true;
    }
}

void FormWidget::PressFromDisplay(quint64 timestamp, QPointF position)
{
    // One press, however many times the display reports it, is acted on once.
    if (earlyPress.fromDisplay && earlyPress.timestamp == timestamp)
        return;
    // Input comes to the windows in the order it was made. Qt queues what it takes from the
    // display and delivers it later: while anything is still waiting there (a motion's click
    // made before this press, say), the press waits its turn too, and is acted on as Qt
    // delivers it. Acted on here, ahead of them, a stop would reach the port before a motion
    // clicked before it, which would then start the machine again. A press acted on here whose
    // delivery is still to come keeps its record.
    if (WindowSystemEventsWaiting())
        return;
    earlyPress = {};
    // Qt has not yet applied a modal window's block: while one is open, the press is left to Qt's
    // delivery, which knows whether the block reaches this window.
    if (QGuiApplication::modalWindow())
        return;
    PressFirst(timestamp, position, mapToGlobal(position), true);
}

bool FormWidget::PressFirst(quint64 timestamp, QPointF position, QPointF globalPosition, bool fromDisplay)
{
    // Qt sends the press elsewhere while the mouse is grabbed or a popup is open.
    if (QWidget::mouseGrabber() || QApplication::activePopupWidget())
        return true;
    auto* button = dynamic_cast<BitBtnWidget*>(childAt(position.toPoint()));
    if (!button)
        return true;
    const QPointer<FormWidget> alive(this);
    button->PressBeforeFocus(timestamp, button->mapFrom(this, position.toPoint()), globalPosition, fromDisplay);
    return alive;
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Qt gives the focus to the pressed button, with its focus events and repaints, before the
    // button hears of the press: a stop that acts on the press acts here instead, first, unless
    // it did already as the display delivered the press. Only a plain left press that Qt will
    // deliver to the widget under it; a modal window's block is Qt's, before the press reaches
    // this window at all.
    if (event->type() == QEvent::MouseButtonPress && watched == windowHandle() && event->spontaneous()) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (earlyPress.fromDisplay && earlyPress.timestamp == press->timestamp()) {
            // Acted on already: the button knows Qt's delivery of it by the event's own place.
            earlyPress.fromDisplay = false;
            earlyPress.globalPosition = press->globalPosition();
            return QWidget::eventFilter(watched, event);
        }
        earlyPress = {};
        if (press->button() == Qt::LeftButton && press->buttons() == Qt::LeftButton &&
            !PressFirst(press->timestamp(), press->position(), press->globalPosition(), false))
            return true; // the action took the window away: nothing is left to deliver to
    }
    return QWidget::eventFilter(watched, event);
}
