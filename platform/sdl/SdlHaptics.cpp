/*
 * Holds at most one haptic device, opened on request; while the pointer is null, rumbles do
 * nothing and Open can be tried again.
 */
#include "platform/sdl/SdlHaptics.h"

#include <SDL.h>

namespace lr {

SdlHapticDevice::~SdlHapticDevice() {
    if (device) SDL_HapticClose(device);
}

bool SdlHapticDevice::Open() {
    if (device) return true;
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return false;
    if (SDL_NumHaptics() <= 0) return false;
    device = SDL_HapticOpen(0);
    // A device that cannot rumble is closed, so a kept pointer is ready to play.
    if (device && SDL_HapticRumbleInit(device) != 0) {
        SDL_HapticClose(device);
        device = nullptr;
    }
    return device != nullptr;
}

void SdlHapticDevice::Rumble(int milliseconds) {
    if (device) SDL_HapticRumblePlay(device, 0.75f, static_cast<Uint32>(milliseconds));
}

}  // namespace lr
