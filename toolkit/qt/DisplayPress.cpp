#include "toolkit/qt/DisplayPress.h"

#include "toolkit/qt/Widgets.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// The X Input 2 device event as xcb hands it over: the wire's layout, with the full sequence
// number that xcb inserts after the first 32 bytes of every generic event. Coordinates are 16.16
// fixed point; the mask of the buttons held before the event follows the fixed part.
struct XIDeviceEvent {
    std::uint8_t responseType;
    std::uint8_t extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType;
    std::uint16_t deviceId;
    std::uint32_t time;
    std::uint32_t detail;
    std::uint32_t root;
    std::uint32_t event;
    std::uint32_t child;
    std::uint32_t fullSequence;
    std::int32_t rootX;
    std::int32_t rootY;
    std::int32_t eventX;
    std::int32_t eventY;
    std::uint16_t buttonsLength; // in 4-byte units
    std::uint16_t valuatorsLength;
    std::uint16_t sourceId;
    std::uint16_t pad;
    std::uint32_t flags;
    std::uint32_t modifiers[4];
    std::uint8_t group[4];
};
static_assert(sizeof(XIDeviceEvent) == 84);

constexpr std::uint16_t kXIButtonPress = 4;
constexpr std::uint16_t kXIButtonRelease = 5;
constexpr std::uint32_t kXIPointerEmulated = 1u << 16; // made up from a touch
constexpr std::uint32_t kLeftButton = 1;
// The core protocol's masks of buttons 1 to 5 held.
constexpr std::uint16_t kCoreButtonsHeld = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                           XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;

// A press or a release of the left button with no other button held: before a press none is
// held, before a release only the left one.
struct LeftButton {
    bool release;
    std::uint32_t window;
    std::uint32_t time;
    double x; // in the window, in the display's pixels
    double y;
};

bool FromXInput(const xcb_generic_event_t* event, std::uint8_t opcode, LeftButton& left)
{
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (opcode == 0 || generic->extension != opcode ||
        (generic->event_type != kXIButtonPress && generic->event_type != kXIButtonRelease))
        return false;
    const auto* device = reinterpret_cast<const XIDeviceEvent*>(event);
    // The server reports each event twice, from the physical device and from the pointer it
    // moves (whose source is that device); the pointer's is the one Qt delivers, at the pointer's
    // place.
    if (device->detail != kLeftButton || device->deviceId == device->sourceId || (device->flags & kXIPointerEmulated))
        return false;
    // The buttons held before the event: a mask after the fixed part, within the event's length.
    const std::size_t maskBytes = std::size_t(device->buttonsLength) * 4;
    constexpr std::size_t kFixedOnWire = sizeof(XIDeviceEvent) - sizeof(device->fullSequence);
    if (kFixedOnWire + maskBytes > 32 + std::size_t(device->length) * 4)
        return false;
    const bool release = generic->event_type == kXIButtonRelease;
    const auto* mask = reinterpret_cast<const std::uint8_t*>(device + 1);
    for (std::size_t i = 0; i < maskBytes; ++i)
        if (mask[i] != (i == 0 && release ? 1u << kLeftButton : 0u))
            return false;
    left = {release, device->event, device->time, device->eventX / 65536.0, device->eventY / 65536.0};
    return true;
}

// The same from the core protocol, where the X Input extension is not used.
bool FromCore(const xcb_generic_event_t* event, LeftButton& left)
{
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_BUTTON_PRESS && type != XCB_BUTTON_RELEASE)
        return false;
    // A release's event has the press's layout.
    const auto* core = reinterpret_cast<const xcb_button_press_event_t*>(event);
    const bool release = type == XCB_BUTTON_RELEASE;
    if (core->detail != kLeftButton || (core->state & kCoreButtonsHeld) != (release ? XCB_BUTTON_MASK_1 : 0))
        return false;
    left = {release, core->event, core->time, double(core->event_x), double(core->event_y)};
    return true;
}

} // namespace

bool DisplayPressFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    LeftButton left{};
    const bool generic = (event->response_type & 0x7f) == XCB_GE_GENERIC;
    if (!(generic ? FromXInput(event, xinputOpcode_, left) : FromCore(event, left)) || left.time == 0)
        return false;
    auto* window = dynamic_cast<FormWidget*>(QWidget::find(left.window));
    if (!window || !window->windowHandle())
        return false;
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    const QPointF position(left.x / ratio, left.y / ratio);
    if (left.release)
        window->ReleaseFromDisplay(left.time, position);
    else
        window->PressFromDisplay(left.time, position);
    // Qt goes on with the event as ever; the window has noted what it did with it.
    return false;
}

namespace {

class InstalledFilter : public QObject, public DisplayPressFilter {
public:
    InstalledFilter(QObject* application, std::uint8_t opcode) : QObject(application), DisplayPressFilter(opcode) {}
};

std::uint8_t XInputOpcode(xcb_connection_t* connection)
{
    static constexpr char kName[] = "XInputExtension";
    const xcb_query_extension_cookie_t cookie = xcb_query_extension(connection, std::strlen(kName), kName);
    xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
    const std::uint8_t opcode = reply && reply->present ? reply->major_opcode : 0;
    std::free(reply);
    return opcode;
}

} // namespace

void WatchDisplayPresses()
{
    static QPointer<QObject> installed;
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (installed || !application)
        return;
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    // Owned by the application, and gone with it: a next application gets its own.
    auto* filter = new InstalledFilter(application, XInputOpcode(x11->connection()));
    application->installNativeEventFilter(filter);
    installed = filter;
}
