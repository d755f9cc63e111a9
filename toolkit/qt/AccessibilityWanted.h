#pragma once

// Whether assistive tools (a screen reader, through AT-SPI) are to be served, decided from what
// is known without asking the session bus: asking it is what costs the connection, its thread
// and a round trip before the window shows.
struct AccessibilitySigns {
    bool qtAccessibility = false; // QT_ACCESSIBILITY=1, which the desktop session exports where
                                  // the accessibility core is installed
    bool alwaysOn = false;        // QT_LINUX_ACCESSIBILITY_ALWAYS_ON, Qt's own override
    bool busNamed = false;        // AT_SPI_BUS_ADDRESS names an accessibility bus
    bool busOnDisplay = false;    // the display's root window carries AT_SPI_BUS: an
                                  // accessibility bus runs for this display
};

bool AccessibilityWanted(const AccessibilitySigns& signs);

// The signs as the process finds them: its environment, and the display the application object
// has connected to (none on a platform without X).
AccessibilitySigns ReadAccessibilitySigns();
