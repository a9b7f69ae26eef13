#include "platform/services/Device.h"

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include <atomic>

#ifdef __EMSCRIPTEN__
// The device's memory as the browser gives it (navigator.deviceMemory, offered by Chromium-based browsers: gigabytes
// rounded to a power of two, 0.25 to 8 on a phone), in megabytes; 0 where the browser does not say.
// clang-format off
EM_JS(int, lr_browser_device_memory_mb, (), {
    var gigabytes = navigator['deviceMemory'];
    return typeof gigabytes === 'number' && isFinite(gigabytes) && gigabytes > 0 ? Math.round(gigabytes * 1024) : 0;
});
// clang-format on
#endif

namespace lr {
namespace {

int memoryOverride = 0;
std::string modelOverride;
std::atomic<NetworkOverride> network{NetworkOverride::None};

}  // namespace

int Device::SystemMemoryMB() {
    if (memoryOverride > 0) return memoryOverride;
#ifdef __EMSCRIPTEN__
    // A page's own pages are only the memory it may grow to, not the device's: a browser that tells is believed,
    // the others fall through to the page's limit below.
    const int offered = lr_browser_device_memory_mb();
    if (offered > 0) return offered;
#endif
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
    switch (network.load()) {
        case NetworkOverride::Up: return true;
        case NetworkOverride::Down: return false;
        case NetworkOverride::None: break;
    }
#ifdef __EMSCRIPTEN__
    // A page has no interfaces to look at; the browser says whether it is online.
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
#else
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
#endif
}

void Device::SimulateOffline(bool value) { network = value ? NetworkOverride::Down : NetworkOverride::None; }

void Device::OverrideNetwork(NetworkOverride state) { network = state; }

NetworkOverride Device::NetworkOverridden() { return network.load(); }

void Device::ClearOverrides() {
    memoryOverride = 0;
    modelOverride.clear();
    network = NetworkOverride::None;
}

}  // namespace lr
