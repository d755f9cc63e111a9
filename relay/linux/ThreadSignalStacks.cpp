// Every thread of the program gets an alternate signal stack of its own as it starts, as the
// main thread has one from the safety net: a thread that overflows its stack (the toolkit's and
// its libraries' threads included) can then still run the crash handler, which puts 0 on the
// port, instead of being killed on the spot with the relays as they were. A thread does not
// inherit its creator's alternate stack, and the system has no hook for a thread's start, so
// the program's pthread_create stands in front of the system's and passes every call on.
// Linked into the console's executable itself (a program linked statically has no system
// pthread_create to pass on to, and goes without).

#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>

#include <csignal>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kStackSize = 64 * 1024;

using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct Start {
    void* (*routine)(void*);
    void* argument;
};

// Owns the thread's alternate stack: switched off and given back when the thread ends, however
// it ends (a return, pthread_exit, a cancellation).
struct SignalStack {
    void* memory = MAP_FAILED;
    ~SignalStack()
    {
        if (memory == MAP_FAILED)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(memory, kStackSize);
    }
};
thread_local SignalStack threadStack;

void* WithSignalStack(void* data)
{
    const Start start = *static_cast<Start*>(data);
    delete static_cast<Start*>(data);
    void* memory = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory != MAP_FAILED) {
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = kStackSize;
        if (sigaltstack(&stack, nullptr) == 0)
            threadStack.memory = memory;
        else
            munmap(memory, kStackSize);
    }
    return start.routine(start.argument);
}

CreateFunction SystemCreate()
{
    static const auto create = reinterpret_cast<CreateFunction>(dlsym(RTLD_NEXT, "pthread_create"));
    return create;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument)
{
    const CreateFunction create = SystemCreate();
    if (!create)
        std::abort(); // nothing could start a thread
    auto* start = new (std::nothrow) Start{routine, argument};
    if (!start)
        return create(thread, attributes, routine, argument);
    const int result = create(thread, attributes, WithSignalStack, start);
    if (result != 0)
        delete start;
    return result;
}
