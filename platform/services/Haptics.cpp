#include "platform/services/Haptics.h"

#include "platform/core/EventLog.h"

namespace lr {
namespace {

struct HapticState {
    HapticDevice* device = nullptr;
    bool opened = false;  // Init found a rumble on the installed device
    bool tried = false;
    bool enabled = true;
    int pulses = 0;
    int lastMilliseconds = 0;
};

HapticState& State() {
    static HapticState state;
    return state;
}

}  // namespace

HapticDevice* Haptics::SetDevice(HapticDevice* device) {
    HapticState& state = State();
    HapticDevice* previous = state.device;
    state.device = device;
    state.opened = false;
    state.tried = false;
    return previous;
}

void Haptics::Init() {
    HapticState& state = State();
    if (state.tried) return;
    state.tried = true;
    // Without a device (a desktop without rumble, the headless driver) the pulses are only counted.
    state.opened = state.device && state.device->Open();
}

void Haptics::Pulse(int milliseconds) {
    HapticState& state = State();
    if (!state.enabled || milliseconds <= 0) return;
    ++state.pulses;
    state.lastMilliseconds = milliseconds;
    EventLog::Emit("haptic", {{"ms", milliseconds}});
    if (state.opened) state.device->Rumble(milliseconds);
}

void Haptics::SetEnabled(bool value) { State().enabled = value; }
bool Haptics::Enabled() { return State().enabled; }
int Haptics::PulseCount() { return State().pulses; }
int Haptics::LastPulseMilliseconds() { return State().lastMilliseconds; }

void Haptics::ResetCounts() {
    State().pulses = 0;
    State().lastMilliseconds = 0;
}

}  // namespace lr
