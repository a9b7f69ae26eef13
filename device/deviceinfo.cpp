/*
 * Turns the phone's memory and model name into a small tier number, then into a renderer quality
 * level. On creation the component measures or simulates the tier, stores it in a static that
 * outlives the component, and derives the quality level from that static, so the tier has to be
 * set first. The same rules also exist as pure functions of their inputs, and the two forms must
 * be changed together.
 */
#include "device/deviceinfo.h"

#include "platform/core/EventLog.h"
#include "platform/render/RenderQuality.h"
#include "platform/services/Device.h"

namespace lr {
namespace {

constexpr int kBadMemoryMB = 2500;  // below this a phone is weak whatever its model

// Plain substring search; an empty list matches nothing, which leaves memory alone to decide.
bool ListedModel(std::string_view model, const std::vector<std::string>& badDevices) {
    for (const std::string& fragment : badDevices) {
        if (model.find(fragment) != std::string_view::npos) return true;  // an empty fragment is found anywhere
    }
    return false;
}

// Upper bounds are inclusive and must agree with the isRam tests: 2000 gives 1, 2001 gives 2.
int MemoryBand(int memory) {
    if (memory <= 1400) return 0;
    if (memory <= 2000) return 1;
    if (memory <= 3000) return 2;
    if (memory <= 4000) return 3;
    return 4;
}

}  // namespace

int32_t deviceinfo::TierFor(int memoryMB, std::string_view model, const std::vector<std::string>& badDevices) {
    // The bar cuts through band 2: 2400 MB gives 1, 2600 MB gives 2 unless the model is listed.
    // Band 0 never gets out, as it lies wholly under the bar.
    const bool bad = memoryMB < kBadMemoryMB || ListedModel(model, badDevices);
    return bad ? 1 : MemoryBand(memoryMB);
}

int deviceinfo::QualityLevelFor(int32_t tier) {
    constexpr int kLevels[] = {0, 0, 3, 3, 5};
    // The bound 5 is the table's length; a new tier needs both changed.
    return tier >= 0 && tier < 5 ? kLevels[tier] : 5;
}

bool deviceinfo::IsBadDevice() const {
    // Memory first: a phone under the bar is weak without a look at the list.
    if (Device::SystemMemoryMB() < kBadMemoryMB) return true;
    return ListedModel(Device::Model(), BadDevices);
}

bool deviceinfo::isRam512() { return Device::SystemMemoryMB() <= 1400; }

bool deviceinfo::isRam1024() {
    const int memory = Device::SystemMemoryMB();
    return memory > 1400 && memory <= 2000;
}

bool deviceinfo::isRam2048() {
    const int memory = Device::SystemMemoryMB();
    return memory > 2000 && memory <= 3000;
}

bool deviceinfo::isRamOk() {
    const int memory = Device::SystemMemoryMB();
    return memory > 3000 && memory <= 4000;
}

bool deviceinfo::isRamUpto4gb() { return Device::SystemMemoryMB() > 4000; }

std::string deviceinfo::getSystemMemory() { return "System Memory: " + std::to_string(Device::SystemMemoryMB()); }

void deviceinfo::setdeviceLevel() {
    if (simulateAndTest) {
        deviceLevel = deviceLevelSimulation;
        // Leaves before the weak-phone check, so a simulated tier 0 stays 0.
        return;
    }
    if (isRam512()) {
        deviceLevel = 0;
    } else if (isRam1024()) {
        deviceLevel = 1;
    } else if (isRam2048()) {
        deviceLevel = 2;
    } else if (isRamOk()) {
        deviceLevel = 3;
    } else {
        deviceLevel = 4;
    }
    // Whatever the band: a weak phone is tier 1 (which also lifts a tier-0 phone, being under the bar).
    if (IsBadDevice()) deviceLevel = 1;
}

void deviceinfo::setQualityLevel() { QualitySettings::SetQualityLevel(QualityLevelFor(deviceLevel)); }

void deviceinfo::OnCreate() {
    instance = this;
    setdeviceLevel();
    setQualityLevel();
    if (EventLog::IsOpen()) {
        const std::string model = Device::Model();
        // "quality" is the level the tier asks for, "render" the one the renderer reports; a
        // pinned level makes them differ.
        EventLog::Emit("device", {{"tier", deviceLevel},
                                  {"quality", QualityLevelFor(deviceLevel)},
                                  {"render", QualitySettings::GetQualityLevel()},
                                  {"memory", Device::SystemMemoryMB()},
                                  {"model", model},
                                  {"simulated", simulateAndTest}});
    }
}

void deviceinfo::OnDestroyed() {
    // A newer component may already have taken the pointer, which must then stay.
    if (instance == this) instance = nullptr;
}

}  // namespace lr
