// A library to preload into the console: from the moment the file named by NO_THREADS_FILE
// exists, no thread can be started any more, as when the user's process limit has been reached.

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const char* file = std::getenv("NO_THREADS_FILE");
    if (file && access(file, F_OK) == 0)
        return EAGAIN;
    return create(thread, attributes, routine, argument);
}
