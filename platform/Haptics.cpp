/*
 * Plays rumble pulses through SDL's first haptic device and counts them in one shared state, even
 * when no device was opened. Init must run before a pulse can be felt.
 */
#include "platform/Haptics.h"

#include <SDL.h>

namespace lr {
namespace {

struct HapticState {
    SDL_Haptic* device = nullptr;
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

void Haptics::Init() {
    HapticState& state = State();
    if (state.tried) return;
    // Set before the attempt, so a failed one is not repeated.
    state.tried = true;
    // Without a haptic subsystem (a desktop, the headless driver) the pulses are only counted.
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    if (SDL_NumHaptics() <= 0) return;
    state.device = SDL_HapticOpen(0);
    // A device that cannot rumble is closed, leaving null, the mark for counting only.
    if (state.device && SDL_HapticRumbleInit(state.device) != 0) {
        SDL_HapticClose(state.device);
        state.device = nullptr;
    }
}

void Haptics::Pulse(int milliseconds) {
    HapticState& state = State();
    // Pulses asked for while disabled, or with no length, are not counted either.
    if (!state.enabled || milliseconds <= 0) return;
    ++state.pulses;
    state.lastMilliseconds = milliseconds;
    if (state.device) SDL_HapticRumblePlay(state.device, 0.75f, static_cast<Uint32>(milliseconds));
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
