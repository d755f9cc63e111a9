#pragma once

// A press on the window passes through two threads before any code of the program sees it: Qt's
// thread that reads the display connection, and the interface thread. On a machine busy with
// other programs each of them waits for a core like any other thread, and a stop waits with
// them. Where the system grants it (the process's real-time priority limit, or the right to
// raise priorities), both run at the lowest real-time priority instead, so that the stop no
// longer waits behind programs of the normal policy.
//
// The console's watchers (the safety net's watchdog and its writer) must keep running when an
// interface thread at that priority spins: they run one real-time priority higher. The
// interface's threads are raised only where that higher priority is granted too; nothing they
// start inherits the priority; and an interface thread that spins at it without ever waiting
// meets the system's limit on real-time CPU time, whose signal ends the program through its
// safety net, as a crash does (a one-core machine would otherwise have no time left for the
// display server, the operator's terminal or anything else). Without a grant nothing changes,
// and nothing is said.
//
// Called on the interface thread once the application object has connected to the display.
void RaiseInterfaceThreads();
