#include "platform/sdl/RasterThreads.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>
#endif

namespace lr {

#if defined(__linux__)
int PlaceRasterThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return 0;
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &allowed)) cores.push_back(core);
    }
    if (cores.size() < 2) return 0;

    // The rasteriser's threads by their number, from the names the driver gives them.
    constexpr std::string_view kPrefix = "llvmpipe-";
    std::vector<std::pair<int, pid_t>> threads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
        try {
            threads.emplace_back(std::stoi(name.substr(kPrefix.size())),
                                 static_cast<pid_t>(std::stol(entry.path().filename().string())));
        } catch (const std::exception&) {
            // not a thread of the pool after all
        }
    }
    std::sort(threads.begin(), threads.end());
    int placed = 0;
    for (size_t i = 0; i < threads.size(); ++i) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cores[i % cores.size()], &one);
        if (sched_setaffinity(threads[i].second, sizeof(one), &one) == 0) ++placed;
    }
    return placed;
}
#else
int PlaceRasterThreads() { return 0; }
#endif

}  // namespace lr
