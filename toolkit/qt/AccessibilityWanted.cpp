#include "toolkit/qt/AccessibilityWanted.h"

#include "toolkit/qt/XConnection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

bool Set(const char* name)
{
    return std::getenv(name) != nullptr;
}

bool NonEmpty(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// "1" (or any other value but "0"): accessibility asked for.
bool Asked(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value && std::strcmp(value, "0") != 0;
}

// Whether the root window of the default screen carries the property at-spi-bus-launcher sets
// when it starts the accessibility bus for this display. One round trip where the atom was never
// made (no launcher has run on this display), two where it was.
bool RootHasAtSpiBus(xcb_connection_t* connection)
{
    static constexpr char name[] = "AT_SPI_BUS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber))
        std::free(host);
    else
        screenNumber = 0;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem > 1; ++i)
        xcb_screen_next(&screen);
    if (!screen.data)
        return false;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screen.data->root, atom->atom, XCB_ATOM_ANY, 0, 0),
                               nullptr),
        &std::free);
    return property && property->type != XCB_ATOM_NONE;
}

} // namespace

bool AccessibilityWanted(const AccessibilitySigns& signs)
{
    return signs.qtAccessibility || signs.alwaysOn || signs.busNamed || signs.busOnDisplay;
}

AccessibilitySigns ReadAccessibilitySigns()
{
    AccessibilitySigns signs;
    signs.qtAccessibility = Asked("QT_ACCESSIBILITY");
    // As Qt reads them: the override counts when set at all, the address when it names one.
    signs.alwaysOn = Set("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    signs.busNamed = NonEmpty("AT_SPI_BUS_ADDRESS");
    if (xcb_connection_t* connection = ApplicationXConnection())
        signs.busOnDisplay = RootHasAtSpiBus(connection);
    return signs;
}
