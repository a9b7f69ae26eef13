#include "platform/services/Haptics.h"

#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"

namespace lr {
namespace {

// The machine's rumble, as the backend installed it.
struct HapticDeviceSlot {
    HapticDevice* device = nullptr;
    bool opened = false;  // Init found a rumble on the installed device
    bool tried = false;
};

HapticDeviceSlot deviceSlot;

// What the game asked of it, for each engine.
struct HapticState {
    bool enabled = true;
    int pulses = 0;
    int lastMilliseconds = 0;
};

HapticState* State() { return Engine::HasCurrent() ? &Engine::Current().Extension<HapticState>() : nullptr; }

}  // namespace

HapticDevice* Haptics::SetDevice(HapticDevice* device) {
    HapticDevice* previous = deviceSlot.device;
    deviceSlot.device = device;
    deviceSlot.opened = false;
    deviceSlot.tried = false;
    return previous;
}

void Haptics::Init() {
    if (deviceSlot.tried) return;
    deviceSlot.tried = true;
    // Without a device (a desktop without rumble, the headless driver) the pulses are only counted.
    deviceSlot.opened = deviceSlot.device && deviceSlot.device->Open();
}

void Haptics::Pulse(int milliseconds) {
    HapticState* state = State();
    if (!state || !state->enabled || milliseconds <= 0) return;
    ++state->pulses;
    state->lastMilliseconds = milliseconds;
    EventLog::Emit("haptic", {{"ms", milliseconds}});
    if (deviceSlot.opened) deviceSlot.device->Rumble(milliseconds);
}

void Haptics::SetEnabled(bool value) {
    if (HapticState* state = State()) state->enabled = value;
}

bool Haptics::Enabled() {
    const HapticState* state = State();
    return !state || state->enabled;
}

int Haptics::PulseCount() {
    const HapticState* state = State();
    return state ? state->pulses : 0;
}

int Haptics::LastPulseMilliseconds() {
    const HapticState* state = State();
    return state ? state->lastMilliseconds : 0;
}

void Haptics::ResetCounts() {
    if (HapticState* state = State()) {
        state->pulses = 0;
        state->lastMilliseconds = 0;
    }
}

}  // namespace lr
