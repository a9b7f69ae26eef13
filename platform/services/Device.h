#pragma once
// Device and application queries: memory, the device model, network reachability.
//
// Testers can make the game believe it runs on another phone (`--device-memory`, `--device-model`, `--offline`):
// every reader goes through these queries, so the device tier, the speed ramp and the advertising side all see the
// same simulated device.

#include <string>
#include <string_view>

namespace lr {

class Device {
public:
    // The device's memory in megabytes (physical memory, as SDL_GetSystemRAM counts it).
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

    // Drops every override (memory, model, network).
    static void ClearOverrides();
};

}  // namespace lr
