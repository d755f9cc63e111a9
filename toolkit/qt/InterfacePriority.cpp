#include "toolkit/qt/InterfacePriority.h"

#include "toolkit/RealTimePriorities.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// What an interface thread may run at its priority without once waiting: far beyond any
// handler or repaint, and beyond the watchdog's bound for a loop that has not come round (2 s),
// so that the watchdog has put its 0 on the port and told why first. At the soft limit the
// system sends SIGXCPU, which the safety net answers with its 0 and the program's end; at the
// hard limit, one second later, it kills the program should SIGXCPU have been left ignored.
constexpr rlim_t kSpinLimitUs = 3'000'000;
constexpr rlim_t kSpinKillUs = 4'000'000;

// Qt's thread that reads the display connection, by the name Qt gives it.
constexpr char kDisplayReader[] = "QXcbEventQueue";

bool SetPolicy(pid_t thread, int priority)
{
    sched_param parameter{};
    parameter.sched_priority = priority;
    return sched_setscheduler(thread, SCHED_RR | SCHED_RESET_ON_FORK, &parameter) == 0;
}

void LimitSpinning()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return;
    // Never above a limit that the parent set lower.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kSpinKillUs)
        limit.rlim_max = kSpinKillUs;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kSpinLimitUs)
        limit.rlim_cur = kSpinLimitUs;
    if (limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_RTTIME, &limit);
}

bool IsDisplayReader(const char* task)
{
    char path[300];
    std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", task);
    FILE* file = std::fopen(path, "re");
    if (!file)
        return false;
    char name[32] = {};
    const bool read = std::fgets(name, sizeof name, file) != nullptr;
    std::fclose(file);
    name[std::strcspn(name, "\n")] = '\0';
    return read && std::strcmp(name, kDisplayReader) == 0;
}

void RaiseDisplayReader()
{
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.' || !IsDisplayReader(entry->d_name))
            continue;
        SetPolicy(static_cast<pid_t>(std::atoi(entry->d_name)), kInterfaceRealTimePriority);
    }
    closedir(tasks);
}

} // namespace

void RaiseInterfaceThreads()
{
    // Asked for the watchers' priority first: where it is refused, the watchers could not outrank
    // the interface, and the interface stays at the normal policy. Coming down from it to the
    // interface's own is always allowed.
    if (!SetPolicy(0, kWatcherRealTimePriority))
        return;
    LimitSpinning();
    if (!SetPolicy(0, kInterfaceRealTimePriority)) {
        sched_param normal{};
        sched_setscheduler(0, SCHED_OTHER | SCHED_RESET_ON_FORK, &normal);
        return;
    }
    RaiseDisplayReader();
}
