// A press as the X connection delivers it, before Qt makes its own event of it: a button that
// acts on the press (a stop) acts there, once, before the focus moves; nothing else acts early,
// and Qt's delivery of the same press that follows never acts a second time.

#include "support/ConsoleTestMain.h"
#include "toolkit/FormLayout.h"
#include "toolkit/qt/DisplayPress.h"
#include "toolkit/qt/ErrorBox.h"
#include "toolkit/qt/Native.h"
#include "toolkit/qt/WindowSystemQueue.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>

#include <cstring>
#include <vector>

// Qt's own way in for a window system's mouse event (what QTest's mouse functions call): the
// event then goes through Qt's whole handling, a modal window's block included.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {

constexpr std::uint8_t kXInputOpcode = 131;

template <typename T>
void Put(std::vector<std::uint8_t>& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// An X Input 2 button press as xcb hands it over: the wire's 32-byte head, the full sequence xcb
// inserts after it, the rest of the device event, and one 4-byte mask of the buttons held.
std::vector<std::uint8_t> XInputPress(std::uint32_t window, std::uint32_t time, QPoint at, std::uint32_t button,
                                      std::uint8_t buttonsHeld, std::uint16_t device, std::uint16_t source)
{
    std::vector<std::uint8_t> bytes(88, 0);
    bytes[0] = 35; // GenericEvent
    bytes[1] = kXInputOpcode;
    Put<std::uint32_t>(bytes, 4, (88 - 4 - 32) / 4); // length after the head, on the wire
    Put<std::uint16_t>(bytes, 8, 4);                 // XI_ButtonPress
    Put<std::uint16_t>(bytes, 10, device);
    Put<std::uint32_t>(bytes, 12, time);
    Put<std::uint32_t>(bytes, 16, button);
    Put<std::uint32_t>(bytes, 24, window);
    Put<std::int32_t>(bytes, 36, at.x() << 16); // root x, 16.16
    Put<std::int32_t>(bytes, 40, at.y() << 16);
    Put<std::int32_t>(bytes, 44, at.x() << 16); // in the window
    Put<std::int32_t>(bytes, 48, at.y() << 16);
    Put<std::uint16_t>(bytes, 52, 1); // the mask's length, in 4-byte units
    Put<std::uint16_t>(bytes, 56, source);
    bytes[84] = buttonsHeld;
    return bytes;
}

// A core protocol ButtonPress, where the X Input extension is not used.
std::vector<std::uint8_t> CorePress(std::uint32_t window, std::uint32_t time, QPoint at)
{
    std::vector<std::uint8_t> bytes(36, 0);
    bytes[0] = 4; // ButtonPress
    bytes[1] = 1; // the left button
    Put<std::uint32_t>(bytes, 4, time);
    Put<std::uint32_t>(bytes, 12, window);
    Put<std::int16_t>(bytes, 24, std::int16_t(at.x()));
    Put<std::int16_t>(bytes, 26, std::int16_t(at.y()));
    bytes[30] = 1; // same screen
    return bytes;
}

enum class Report { Pointer, DeviceAndPointer, DeviceAlone, Core, RightButton, OtherButtonHeld, Touch };
enum class Around { Nothing, ModalBox, ErrorBox, Popup, Grab, Disabled, StillQueued };

} // namespace

class DisplayPressTest : public QObject {
    Q_OBJECT

private slots:
    void aPressActsOnceAsTheDisplayDeliversIt_data()
    {
        QTest::addColumn<bool>("onStop");
        QTest::addColumn<bool>("onButton");
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("around");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("earlyRuns"); // before Qt has seen the presses
        QTest::addColumn<int>("runs");      // once Qt has delivered them, press and release; -1: not delivered
        const auto row = [](const char* name, bool onStop, bool onButton, Report report, Around around, int presses,
                            int earlyRuns, int runs) {
            QTest::newRow(name) << onStop << onButton << int(report) << int(around) << presses << earlyRuns << runs;
        };
        row("stop", true, true, Report::Pointer, Around::Nothing, 1, 1, 1);
        row("stop, reported by the device and by the pointer", true, true, Report::DeviceAndPointer, Around::Nothing, 1, 1, 1);
        // A device that moves no pointer of its own reports where it is, not where the pointer is.
        row("stop, reported by a device alone", true, true, Report::DeviceAlone, Around::Nothing, 1, 0, -1);
        row("stop, core protocol", true, true, Report::Core, Around::Nothing, 1, 1, 1);
        row("stop, double click", true, true, Report::Pointer, Around::Nothing, 2, 2, 2);
        row("stop, error box beside the window", true, true, Report::Pointer, Around::ErrorBox, 1, 1, 1);
        // Behind input that Qt has taken from the display and not yet delivered, a press waits
        // its turn: acted on as Qt delivers it, after what came before it.
        row("stop, behind events Qt has still to deliver", true, true, Report::Pointer, Around::StillQueued, 1, 0, 1);
        row("motion", false, true, Report::Pointer, Around::Nothing, 1, 0, 1);
        row("outside any button", true, false, Report::Pointer, Around::Nothing, 1, 0, 0);
        row("right button", true, true, Report::RightButton, Around::Nothing, 1, 0, 0);
        row("made up from a touch", true, true, Report::Touch, Around::Nothing, 1, 0, -1);
        // Left to Qt's own path, which acts on it as ever.
        row("another button held", true, true, Report::OtherButtonHeld, Around::Nothing, 1, 0, 1);
        row("modal box open", true, true, Report::Pointer, Around::ModalBox, 1, 0, 0);
        row("disabled stop", true, true, Report::Pointer, Around::Disabled, 1, 0, 0);
        row("popup open", true, true, Report::Pointer, Around::Popup, 1, 0, -1);
        row("mouse grabbed", true, true, Report::Pointer, Around::Grab, 1, 0, -1);
    }

    void aPressActsOnceAsTheDisplayDeliversIt()
    {
        QFETCH(bool, onStop);
        QFETCH(bool, onButton);
        QFETCH(int, report);
        QFETCH(int, around);
        QFETCH(int, presses);
        QFETCH(int, earlyRuns);
        QFETCH(int, runs);
        const ControlStyle stop{.actsOnPress = true};
        const ControlStyle motion{.dropsWhenLate = true};
        const ControlSpec rows[] = {{"Otro", "TBitBtn", "", 1, 1, 50, 20, "B", "", 0, "Other", &motion},
                                    {"Boton", "TBitBtn", "", 1, 40, 50, 20, "A", "", 1, "Click", onStop ? &stop : &motion}};
        TForm form;
        int clicks = 0, others = 0;
        QWidget* focusWhenRun = nullptr;
        EventTable events;
        events.notify["Click"] = [&] {
            ++clicks;
            focusWhenRun = QApplication::focusWidget();
        };
        events.notify["Other"] = [&] { ++others; };
        BuildForm(form, {"Prueba", 0, 0, 200, 100, clBtnFace, {"MS Sans Serif", -11, clWindowText, DEFAULT_CHARSET},
                         nullptr, "", "", rows},
                  events);
        form.Show();
        QWidget* window = WidgetOf(form);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* other = WidgetOf(*form.FindComponent("Otro"));
        QWidget* button = WidgetOf(*form.FindComponent("Boton"));
        other->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), other);
        const QPoint at = onButton ? button->mapTo(window, button->rect().center()) : QPoint(150, 80);

        QDialog modal;
        QWidget queued;
        QMenu popup;
        popup.addAction("Uno");
        switch (Around(around)) {
        case Around::Nothing: break;
        case Around::ModalBox:
            modal.setWindowModality(Qt::ApplicationModal);
            modal.show();
            QTRY_VERIFY(QGuiApplication::modalWindow());
            break;
        case Around::ErrorBox:
            ErrorBox::Show(window, "Prueba", "Mensaje");
            // Delivered, as they would be before an operator's next press.
            QTRY_VERIFY(!WindowSystemEventsWaiting());
            break;
        case Around::StillQueued:
            // A window shown tells Qt of itself through events that wait in Qt's queue.
            queued.show();
            QVERIFY(WindowSystemEventsWaiting());
            break;
        case Around::Popup:
            popup.popup(window->mapToGlobal(QPoint(150, 10)));
            QTRY_VERIFY(QApplication::activePopupWidget());
            break;
        case Around::Grab: other->grabMouse(); break;
        case Around::Disabled: button->setEnabled(false); break;
        }

        DisplayPressFilter filter(kXInputOpcode);
        const auto see = [&](std::vector<std::uint8_t> bytes) {
            QVERIFY(!filter.nativeEventFilter("xcb_generic_event_t", bytes.data(), nullptr)); // never taken from Qt
        };
        const auto id = std::uint32_t(window->winId());
        const Qt::MouseButton qtButton = Report(report) == Report::RightButton ? Qt::RightButton : Qt::LeftButton;
        const Qt::MouseButtons held = Report(report) == Report::OtherButtonHeld ? Qt::RightButton : Qt::NoButton;
        for (int press = 0; press < presses; ++press) {
            // On the clock of QTest's own events, so that no later one seems late; a second press
            // follows soon enough to make a double click.
            QTest::lastMouseTimestamp += press == 0 ? 10000 : 100;
            const auto time = std::uint32_t(QTest::lastMouseTimestamp);
            switch (Report(report)) {
            case Report::Pointer: see(XInputPress(id, time, at, 1, 0, 2, 4)); break;
            case Report::DeviceAndPointer:
                see(XInputPress(id, time, at, 1, 0, 4, 4));
                see(XInputPress(id, time, at, 1, 0, 2, 4));
                break;
            case Report::DeviceAlone: see(XInputPress(id, time, at, 1, 0, 4, 4)); break;
            case Report::Core: see(CorePress(id, time, at)); break;
            case Report::RightButton: see(XInputPress(id, time, at, 3, 0, 2, 4)); break;
            case Report::OtherButtonHeld: see(XInputPress(id, time, at, 1, 1 << 3, 2, 4)); break;
            case Report::Touch: {
                auto bytes = XInputPress(id, time, at, 1, 0, 2, 4);
                Put<std::uint32_t>(bytes, 60, 1u << 16);
                see(bytes);
                break;
            }
            }
            QCOMPARE(clicks, earlyRuns * (press + 1) / presses);
            if (earlyRuns > 0 && press == 0)
                QCOMPARE(focusWhenRun, other); // before Qt moved the focus
            if (runs < 0)
                continue;
            const QPointF global = window->mapToGlobal(QPointF(at));
            qt_handleMouseEvent(window->windowHandle(), at, global, held | qtButton, qtButton,
                                QEvent::MouseButtonPress, {}, int(time));
            qt_handleMouseEvent(window->windowHandle(), at, global, held, qtButton, QEvent::MouseButtonRelease, {},
                                int(time) + 1);
            if (held != Qt::NoButton)
                qt_handleMouseEvent(window->windowHandle(), at, global, Qt::NoButton, Qt::RightButton,
                                    QEvent::MouseButtonRelease, {}, int(time) + 2);
        }
        if (runs >= 0) {
            QCOMPARE(clicks, runs);
            if (earlyRuns > 0)
                QCOMPARE(QApplication::focusWidget(), button); // the click still takes the focus
        }
        QCOMPARE(others, 0);
        popup.close();
        other->releaseMouse();
        ErrorBox::CloseOpen();
    }
};

CONSOLE_TEST_MAIN(DisplayPressTest)
#include "test_display_press.moc"
