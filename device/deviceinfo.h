#pragma once
// The device tier: sorts the phone by its memory and by a list of models known to be weak, once, when the game
// starts, and sets the renderer's quality level from the tier. The tier is static and holds for the rest of the
// process; the ad manager reads it to decide on adverts and on the capable-phone flag.
//
// Memory bands (megabytes, as the platform reports it, read afresh at each test):
//   <= 1400: 0   1401..2000: 1   2001..3000: 2   3001..4000: 3   > 4000: 4
// then any phone under 2500 MB, or whose model string contains an entry of BadDevices (exact, case-sensitive;
// an empty entry matches every model), is tier 1. So: up to 2499 MB -> 1, 2500..3000 -> 2, 3001..4000 -> 3,
// above 4000 -> 4, a listed model -> 1. With simulateAndTest the tier is deviceLevelSimulation, nothing measured.
//
// Quality level by tier: 0, 0, 3, 3, 5 for tiers 0 to 4; any other tier (5, negative) gives 5. Testers' `--quality`
// holds the renderer at its own level (QualitySettings::Pin) whatever the tier asks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace lr {

// What the scene gives the component (assets/scenes/loading.json, boot.deviceinfo), with its defaults.
struct DeviceInfoSettings {
    bool simulateAndTest = false;         // use deviceLevelSimulation instead of measuring
    int32_t deviceLevelSimulation = 5;    // the tier when simulating
    std::vector<std::string> BadDevices;  // model-name fragments of phones treated as weak (read by the scene)

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("simulateAndTest", simulateAndTest);
        field("deviceLevelSimulation", deviceLevelSimulation, 0, 5);
    }
};

class deviceinfo : public Component, public DeviceInfoSettings {
public:
    static inline deviceinfo* instance = nullptr;  // the live component
    static inline int32_t deviceLevel = 0;         // the device tier, 0..5

    // Memory below 2500 MB, or the device model contains an entry of BadDevices.
    bool IsBadDevice() const;
    // Sets the renderer's quality level from deviceLevel.
    static void setQualityLevel();
    static bool isRam512();      // memory <= 1400
    static bool isRam1024();     // 1400 < memory <= 2000
    static bool isRam2048();     // 2000 < memory <= 3000
    static bool isRamOk();       // 3000 < memory <= 4000
    static bool isRamUpto4gb();  // memory > 4000
    // "System Memory: " and the memory in megabytes.
    static std::string getSystemMemory();

    // The rules as functions of their inputs, for the component and for table tests.
    static int32_t TierFor(int memoryMB, std::string_view model, const std::vector<std::string>& badDevices);
    static int QualityLevelFor(int32_t tier);

    void OnCreate() override;
    void OnDestroyed() override;

private:
    void setdeviceLevel();
};

}  // namespace lr
