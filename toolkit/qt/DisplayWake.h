#pragma once

// Qt's xcb platform reads the X connection on a thread of its own, which wakes the interface
// thread once it has read and queued an event: two wake-ups, one after the other, before the
// interface can act on a press. Here the interface thread also waits on the connection itself,
// so that both wake as the data arrives and the interface is awake by the time the event is
// queued. It never reads the connection (that stays Qt's reading thread's alone). Once per
// application, on the xcb platform only; elsewhere nothing.
void WakeWithTheDisplay();
