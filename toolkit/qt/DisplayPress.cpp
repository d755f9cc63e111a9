#include "toolkit/qt/DisplayPress.h"

#include "toolkit/qt/Widgets.h"
#include "toolkit/qt/XConnection.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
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
constexpr std::uint32_t kXIPointerEmulated = 1u << 16; // a press made up from a touch
constexpr std::uint32_t kLeftButton = 1;
// The core protocol's masks of buttons 1 to 5 held.
constexpr std::uint16_t kCoreButtonsHeld = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                           XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;

struct Press {
    std::uint32_t window;
    std::uint32_t time;
    double x; // in the window, in the display's pixels
    double y;
};

// A press of the left button alone, from the X Input extension; false for anything else.
bool FromXInput(const xcb_generic_event_t* event, std::uint8_t opcode, Press& press)
{
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    if (opcode == 0 || generic->extension != opcode || generic->event_type != kXIButtonPress)
        return false;
    const auto* device = reinterpret_cast<const XIDeviceEvent*>(event);
    // The server reports a press twice, from the physical device and from the pointer it moves
    // (whose source is that device); the pointer's is the one Qt delivers, at the pointer's place.
    if (device->detail != kLeftButton || device->deviceId == device->sourceId || (device->flags & kXIPointerEmulated))
        return false;
    // No other button held: the mask lies after the fixed part, within the event's length.
    const std::size_t maskBytes = std::size_t(device->buttonsLength) * 4;
    constexpr std::size_t kFixedOnWire = sizeof(XIDeviceEvent) - sizeof(device->fullSequence);
    if (kFixedOnWire + maskBytes > 32 + std::size_t(device->length) * 4)
        return false;
    const auto* mask = reinterpret_cast<const std::uint8_t*>(device + 1);
    for (std::size_t i = 0; i < maskBytes; ++i)
        if (mask[i] != 0)
            return false;
    press = {device->event, device->time, device->eventX / 65536.0, device->eventY / 65536.0};
    return true;
}

// The same from the core protocol, where the X Input extension is not used.
bool FromCore(const xcb_generic_event_t* event, Press& press)
{
    if ((event->response_type & 0x7f) != XCB_BUTTON_PRESS)
        return false;
    const auto* core = reinterpret_cast<const xcb_button_press_event_t*>(event);
    if (core->detail != kLeftButton || (core->state & kCoreButtonsHeld))
        return false;
    press = {core->event, core->time, double(core->event_x), double(core->event_y)};
    return true;
}

} // namespace

bool DisplayPressFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    Press press{};
    const bool generic = (event->response_type & 0x7f) == XCB_GE_GENERIC;
    if (!(generic ? FromXInput(event, xinputOpcode_, press) : FromCore(event, press)) || press.time == 0)
        return false;
    auto* window = dynamic_cast<FormWidget*>(QWidget::find(press.window));
    if (!window || !window->windowHandle())
        return false;
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    window->PressFromDisplay(press.time, QPointF(press.x / ratio, press.y / ratio));
    // Qt goes on with the press as ever; the window has noted what it did with it.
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
    xcb_connection_t* connection = ApplicationXConnection();
    if (installed || !connection)
        return;
    auto* application = QCoreApplication::instance();
    // Owned by the application, and gone with it: a next application gets its own.
    auto* filter = new InstalledFilter(application, XInputOpcode(connection));
    application->installNativeEventFilter(filter);
    installed = filter;
}
