#pragma once

#include <string>

// Checks, before the toolkit's platform starts, that the process has what the window needs for
// as long as it runs: free file descriptors (the display, the toolkit's own pipes, fonts), new
// threads (the safety net's, the display watch, the toolkit's painting threads) and address
// space. A process short of them would crash at start or show a window that answers nothing;
// this raises an Exception that says so instead. `called` names the program within a sentence.
void CheckStartUpResources(const std::string& called);

// Starts the toolkit's painting threads now, while the process can start threads, and keeps
// them for the life of the program: no repaint waits for a thread that cannot be started any
// more. Raises an Exception when they cannot be started.
void KeepPaintingThreads(const std::string& called);
