#include "platform/sdl/RasterThreads.h"

#if defined(__linux__)
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#endif

namespace lr {

#if defined(__linux__)
namespace {

// The name a rasterising thread is given, followed by its number.
constexpr char kPrefix[] = "llvmpipe-";

}  // namespace

// Read with the plain system calls: the leak checker of the sanitiser builds, which stops every thread at exit, was
// seen to crash after the C++ stream and filesystem classes had read these files.
std::vector<RasterThread> RasterThreads() {
    std::vector<RasterThread> threads;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return threads;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        char path[320];
        std::snprintf(path, sizeof(path), "/proc/self/task/%s/comm", entry->d_name);
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char name[32] = {};
        const ssize_t length = read(fd, name, sizeof(name) - 1);
        close(fd);
        if (length <= 0 || std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0) continue;
        threads.push_back({std::atoi(name + sizeof(kPrefix) - 1), static_cast<pid_t>(std::atol(entry->d_name))});
    }
    closedir(dir);
    std::sort(threads.begin(), threads.end(),
              [](const RasterThread& a, const RasterThread& b) { return a.number < b.number; });
    return threads;
}

int PlaceRasterThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return 0;
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &allowed)) cores.push_back(core);
    }
    if (cores.size() < 2) return 0;
    const std::vector<RasterThread> threads = RasterThreads();
    int placed = 0;
    for (size_t i = 0; i < threads.size(); ++i) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cores[i % cores.size()], &one);
        if (sched_setaffinity(threads[i].id, sizeof(one), &one) == 0) ++placed;
    }
    return placed;
}
#else
std::vector<RasterThread> RasterThreads() { return {}; }
int PlaceRasterThreads() { return 0; }
#endif

}  // namespace lr
