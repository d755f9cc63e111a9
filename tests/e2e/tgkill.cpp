// tgkill PID TID SIGNAL: sends SIGNAL (a number) to the one thread TID of process PID, as a
// fault on that thread would raise it there.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tgkill PID TID SIGNAL\n");
        return 2;
    }
    if (syscall(SYS_tgkill, std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3])) != 0) {
        std::perror("tgkill");
        return 1;
    }
    return 0;
}
