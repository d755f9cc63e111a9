#pragma once

#include <signal.h>

#include <thread>

// Loads fontconfig's configuration and font caches on a thread of its own for as long as this
// object lives, and waits for it when destroyed. The window's first measured text needs them
// (a group box measures its title when it is given); started before Qt connects to the display,
// the loading overlaps that instead of following it.
class FontConfigPreload {
public:
    FontConfigPreload();
    ~FontConfigPreload();
    FontConfigPreload(const FontConfigPreload&) = delete;
    FontConfigPreload& operator=(const FontConfigPreload&) = delete;

private:
    sigset_t signals_; // the calling thread's signal mask
    std::thread thread_;
};
