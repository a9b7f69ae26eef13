#pragma once
// Where the player's profile lives.

#include <filesystem>
#include <string_view>

namespace lr {

// Environment variable that names another profile folder.
inline constexpr const char* kProfileDirVariable = "LANERUNNER_PROFILE_DIR";

// The profile folder: `commandLineFolder` if given, else $LANERUNNER_PROFILE_DIR if set, else the platform's
// per-user data folder (SDL's preference path). Empty if none can be had.
std::filesystem::path ProfileFolder(std::string_view commandLineFolder);

}  // namespace lr
