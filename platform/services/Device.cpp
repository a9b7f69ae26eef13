#include "platform/services/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lr {
namespace {

int memoryOverride = 0;
std::string modelOverride;
bool offline = false;

}  // namespace

int Device::SystemMemoryMB() {
    if (memoryOverride > 0) return memoryOverride;
    // The same reckoning as SDL_GetSystemRAM on Linux and Android: physical pages times the page size.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int Device::OverrideSystemMemoryMB(int megabytes) {
    const int previous = memoryOverride;
    memoryOverride = megabytes > 0 ? megabytes : 0;
    return previous;
}

std::string Device::Model() {
    if (!modelOverride.empty()) return modelOverride;
        // The platform's name, as SDL_GetPlatform gives it; a phone build names the model instead.
#if defined(__ANDROID__)
    return "Android";
#elif defined(__linux__)
    return "Linux";
#else
    return "unknown";
#endif
}

void Device::OverrideModel(std::string_view name) { modelOverride.assign(name.data(), name.size()); }

bool Device::NetworkReachable() {
    if (offline) return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (const ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        reachable = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                    !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

void Device::SimulateOffline(bool value) { offline = value; }

void Device::ClearOverrides() {
    memoryOverride = 0;
    modelOverride.clear();
    offline = false;
}

}  // namespace lr
