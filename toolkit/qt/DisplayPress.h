#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <cstdint>

// Sees the display's mouse presses and releases as the X connection delivers them, before Qt
// turns them into its own events and dispatches them (their queueing, Qt's mouse bookkeeping, the
// delivery through the application's filters): a plain left press or release in one of the
// program's windows goes to that window at once (FormWidget::PressFromDisplay and
// ReleaseFromDisplay), which acts on it where a button acts on that moment, a stop on the press
// and a motion on the release, and otherwise leaves it to Qt. It never takes an event away from
// Qt: Qt still delivers it, and then moves the focus and draws the button pressed or released.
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
