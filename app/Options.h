#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>

namespace lr {

struct Options {
    bool headless = false;      // no window and no audio; fixed frame time
    double seconds = 60.0;      // headless: real seconds to run
    double frameTime = 1.0 / 60.0;
    uint32_t seed = 1;
    std::string profileDir;     // empty: $LANERUNNER_PROFILE_DIR, else the per-user data folder
    bool autostart = false;     // presses the play control as soon as the game scene is up
    bool help = false;

    // Window and rendering.
    bool render = false;              // headless: draw every frame offscreen too
    int width = 540;                  // window (points) or offscreen picture (pixels); portrait by default
    int height = 960;
    bool fullscreen = false;
    std::string screenshot;           // offscreen: write a PNG of the frame at `screenshotAt` and stop
    double screenshotAt = 0.0;        // seconds of game time
};

// Whether the options ask for the renderer: a window, or offscreen drawing.
inline bool WantsRenderer(const Options& options) {
    return !options.headless || options.render || !options.screenshot.empty();
}

// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace lr
