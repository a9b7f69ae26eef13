#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>

namespace lr {

struct Options {
    bool headless = true;       // no window build yet: the game runs headless
    double seconds = 60.0;      // headless: real seconds to run
    double frameTime = 1.0 / 60.0;
    uint32_t seed = 1;
    std::string profileDir;     // empty: $LANERUNNER_PROFILE_DIR, else the per-user data folder
    bool autostart = false;     // presses the play control as soon as the game scene is up
    bool help = false;
};

// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace lr
