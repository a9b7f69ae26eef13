#pragma once
// Device and application queries: memory, the device model, network reachability.
//
// Testers can make the game believe it runs on another phone (`--device-memory`, `--device-model`, `--offline`):
// every reader goes through these queries, so the device tier, the speed ramp and the advertising side all see the
// same simulated device.
//
// The network answer may be read from any thread (the advertising network's own reads it); the other queries and
// every override belong to the main thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace lr {

// What the network query answers instead of looking: nothing (the real answer), always up, always down.
enum class NetworkOverride : uint8_t { None, Up, Down };

class Device {
public:
    // The device's memory in megabytes (physical memory, as SDL_GetSystemRAM counts it). In a browser: the
    // browser's own figure where it gives one (navigator.deviceMemory), else the memory the page may grow to.
    static int SystemMemoryMB();
    // Tests and the headless driver can pretend to be another phone; 0 restores the real value. Returns the
    // override it replaces (0: none), so a caller can put it back.
    static int OverrideSystemMemoryMB(int megabytes);

    // The device-model string ("Linux" on a desktop; the phone's model name on a phone).
    static std::string Model();
    // Pretends to be a phone of this model; an empty name restores the real one.
    static void OverrideModel(std::string_view name);

    // Whether the network is reachable now: some interface other than the loopback is up with an address.
    static bool NetworkReachable();
    // Pretends the network is down (airplane mode); false restores the real answer.
    static void SimulateOffline(bool offline);
    // The network answer pinned up or down (the headless driver pins it up, so a run does not depend on the
    // machine's network), or left to the real one.
    static void OverrideNetwork(NetworkOverride state);
    static NetworkOverride NetworkOverridden();

    // Drops every override (memory, model, network).
    static void ClearOverrides();
};

}  // namespace lr
