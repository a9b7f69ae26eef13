#include "platform/services/DataFolder.h"

#include <cstdlib>

#include <SDL.h>

#include "platform/core/Log.h"

namespace lr {

std::filesystem::path ProfileFolder(std::string_view commandLineFolder) {
    if (!commandLineFolder.empty()) return std::filesystem::path(commandLineFolder);
    if (const char* fromEnvironment = std::getenv(kProfileDirVariable); fromEnvironment && *fromEnvironment) {
        return std::filesystem::path(fromEnvironment);
    }
    // SDL_GetPrefPath needs no subsystem: it follows XDG_DATA_HOME on Linux and the app's data folder on Android.
    char* prefPath = SDL_GetPrefPath("LaneRunner", "LaneRunner");
    if (!prefPath) {
        LogError("no per-user data folder: %s", SDL_GetError());
        return {};
    }
    std::filesystem::path folder(prefPath);
    SDL_free(prefPath);
    return folder;
}

}  // namespace lr
