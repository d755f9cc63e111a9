// Notes the moment it runs, then becomes the program in its arguments: the harness's "exec"
// instant and the program's pid. Writes "PID MONOTONIC_NS" to the file named by BENCH_STAMP.

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* path = std::getenv("BENCH_STAMP")) {
        if (std::FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%d %lld\n", int(getpid()), (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
            std::fclose(file);
        }
    }
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
