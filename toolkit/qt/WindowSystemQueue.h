#pragma once

// Whether Qt still holds window-system events that it has taken from the display and not yet
// delivered (it queues input on its way from the display to the windows). Asked of Qt's own
// queue, through a function that Qt GUI exports for its platform plugins (its private API);
// where a Qt does not export it, the answer is always yes, so that nothing is taken for
// delivered that may not be.
bool WindowSystemEventsWaiting();
