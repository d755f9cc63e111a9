#include "toolkit/qt/StartUpResources.h"

#include "toolkit/Exception.h"

#include <QSemaphore>
#include <QThreadPool>

#include <dirent.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace {

// What the window needs at most, with room to spare: measured with the safety net's threads, the
// display watch and two painting threads, under 20 descriptors and about 600 MB of address space
// (most of it thread stacks and the C library's per-thread heaps, reserved and never used).
constexpr int kDescriptorsNeeded = 64;
constexpr int kThreadsNeeded = 6;
constexpr std::size_t kAddressSpaceNeeded = std::size_t(1) << 30; // 1 GiB
// Painting threads kept for the life of the program.
constexpr int kPaintingThreads = 2;

const char* const kRemedyLimits =
    "Pida al técnico que revise los límites de recursos de la sesión del operador (ulimit -n, ulimit -u y "
    "ulimit -v, o los de su servicio) y que cierre los programas que sobren; después, vuelva a iniciar ";

Exception Short(const std::string& what, const std::string& called, const std::string& detail)
{
    return Exception(ErrorParts{"El equipo no tiene " + what + " que necesita la ventana.", "",
                                kRemedyLimits + called + ".", "", detail});
}

int OpenDescriptors()
{
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int count = 0;
    while (readdir(fds))
        ++count;
    closedir(fds);
    return count - 3; // ".", ".." and the directory's own descriptor
}

void* Nothing(void* wait)
{
    // Holds until released, so that all of them live at once.
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(wait));
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(wait));
    return nullptr;
}

} // namespace

void CheckStartUpResources(const std::string& called)
{
    rlimit files{};
    const int open = OpenDescriptors();
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && open >= 0 &&
        files.rlim_cur < rlim_t(open + kDescriptorsNeeded))
        throw Short("los descriptores de fichero libres", called,
                    "límite de descriptores (RLIMIT_NOFILE) " + std::to_string(files.rlim_cur) + ", abiertos " +
                        std::to_string(open) + ", necesarios " + std::to_string(kDescriptorsNeeded) + " más");

    rlimit space{};
    if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY && space.rlim_cur < kAddressSpaceNeeded)
        throw Short("la memoria", called,
                    "límite de memoria virtual (RLIMIT_AS) " + std::to_string(space.rlim_cur / (1024 * 1024)) +
                        " MB, necesarios " + std::to_string(kAddressSpaceNeeded / (1024 * 1024)) + " MB");

    pthread_mutex_t wait = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&wait);
    pthread_t threads[kThreadsNeeded];
    int started = 0;
    int error = 0;
    for (; started < kThreadsNeeded; ++started)
        if ((error = pthread_create(&threads[started], nullptr, Nothing, &wait)) != 0)
            break;
    pthread_mutex_unlock(&wait);
    for (int i = 0; i < started; ++i)
        pthread_join(threads[i], nullptr);
    if (started < kThreadsNeeded)
        throw Short("los hilos de ejecución", called,
                    "pthread_create: " + std::string(strerrorname_np(error) ? strerrorname_np(error) : "?") + " con " +
                        std::to_string(started) + " de " + std::to_string(kThreadsNeeded) + " hilos");
}

void KeepPaintingThreads(const std::string& called)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    // The painting of large areas is shared out to this pool's threads, and waits for them: they
    // never expire, and no more are ever asked for than those started here.
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(kPaintingThreads);
    QSemaphore arrived, released;
    for (int i = 0; i < kPaintingThreads; ++i)
        pool->start([&] {
            arrived.release();
            released.acquire();
        });
    // Each waits for the others, so that every one of them is a thread of its own.
    const bool all = arrived.tryAcquire(kPaintingThreads, 5000);
    released.release(kPaintingThreads);
    if (!all)
        throw Short("los hilos de ejecución", called, "QThreadPool: los hilos de dibujo no han arrancado");
    pool->waitForDone(5000);
}
