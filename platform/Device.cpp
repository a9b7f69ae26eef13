#include "platform/Device.h"

#include <SDL.h>

namespace lr {
namespace {
int memoryOverride = 0;
}  // namespace

int Device::SystemMemoryMB() { return memoryOverride > 0 ? memoryOverride : SDL_GetSystemRAM(); }

void Device::OverrideSystemMemoryMB(int megabytes) { memoryOverride = megabytes > 0 ? megabytes : 0; }

std::string Device::Model() {
    const char* platform = SDL_GetPlatform();
    return platform ? platform : "unknown";
}

}  // namespace lr
