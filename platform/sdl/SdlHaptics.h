#pragma once
// SDL's haptic rumble as the device behind Haptics: the first haptic device SDL finds, if it can rumble.

#include "platform/services/Haptics.h"

struct _SDL_Haptic;

namespace lr {

class SdlHapticDevice final : public HapticDevice {
public:
    SdlHapticDevice() = default;
    ~SdlHapticDevice() override;
    SdlHapticDevice(const SdlHapticDevice&) = delete;
    SdlHapticDevice& operator=(const SdlHapticDevice&) = delete;

    bool Open() override;
    void Rumble(int milliseconds) override;

private:
    _SDL_Haptic* device = nullptr;
};

}  // namespace lr
