/*
 * Answers device queries from SDL and the system's list of network interfaces, unless a
 * process-wide override is set; ClearOverrides drops all three.
 */
#include "platform/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <SDL.h>

namespace lr {
namespace {

int memoryOverride = 0;
std::string modelOverride;
bool offline = false;

}  // namespace

int Device::SystemMemoryMB() { return memoryOverride > 0 ? memoryOverride : SDL_GetSystemRAM(); }

// Zero and negative values both store 0, which SystemMemoryMB reads as no override.
void Device::OverrideSystemMemoryMB(int megabytes) { memoryOverride = megabytes > 0 ? megabytes : 0; }

std::string Device::Model() {
    if (!modelOverride.empty()) return modelOverride;
    const char* platform = SDL_GetPlatform();
    return platform ? platform : "unknown";
}

// An empty name brings back the platform's own.
void Device::OverrideModel(std::string_view name) { modelOverride.assign(name.data(), name.size()); }

// True when some non-loopback interface is up and running with an IPv4 or IPv6 address; no host is
// contacted.
bool Device::NetworkReachable() {
    if (offline) return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool reachable = false;
    for (const ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
        // getifaddrs may list an interface without an address.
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
