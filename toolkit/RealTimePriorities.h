#pragma once

// The real-time priorities of the program's threads, where the system grants them. The
// interface's threads (and the thread that reads the display for them) take the lowest: above
// every thread of the normal policy, below anything the system itself runs in real time (its
// interrupt threads, at 50; sound servers). The safety net's watchers take the one above, so that
// an interface that spins at its priority cannot keep them from putting 0 on the port; the
// interface is raised only where the watchers' priority is granted as well.
inline constexpr int kInterfaceRealTimePriority = 1;
inline constexpr int kWatcherRealTimePriority = 2;
