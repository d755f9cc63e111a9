#include "toolkit/qt/FontConfigPreload.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

#include <system_error>

FontConfigPreload::FontConfigPreload()
{
    // The thread takes no signals: they stay with the event loop's thread.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &signals_);
    try {
        // fontconfig loads itself thread-safely: had Qt asked first, both would get one result.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt loads the fonts itself when it first needs them.
    }
    pthread_sigmask(SIG_SETMASK, &signals_, nullptr);
}

FontConfigPreload::~FontConfigPreload()
{
    if (!thread_.joinable())
        return;
    thread_.join();
    // The calling thread's mask once more, as it was: a library that wraps file calls and saves
    // the mask it restores in one global for every thread (the simulated board's preload does)
    // can leave a thread that made such calls meanwhile with every signal blocked.
    pthread_sigmask(SIG_SETMASK, &signals_, nullptr);
}
