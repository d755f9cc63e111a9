#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <cstdint>

// Sees the display's mouse presses as the X connection delivers them, before Qt turns them into
// its own events and dispatches them (the press's queueing, Qt's mouse bookkeeping, its delivery
// through the application's filters): a plain left press on a button of one of the program's
// windows goes to that window at once (FormWidget::PressFromDisplay), which acts on it where the
// button acts on the press and otherwise leaves it to Qt. It never takes an event away from Qt:
// Qt still delivers the press, which then moves the focus and draws the button pressed.
class DisplayPressFilter : public QAbstractNativeEventFilter {
public:
    // `xinputOpcode` is the X Input extension's major opcode on the connection, 0 where it is not
    // known: then only the core protocol's presses are seen.
    explicit DisplayPressFilter(std::uint8_t xinputOpcode) : xinputOpcode_(xinputOpcode) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint8_t xinputOpcode_;
};

// Installs the filter once per application, on the application's X connection; where the
// platform is not X, nothing.
void WatchDisplayPresses();
