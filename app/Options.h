#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ads/AdFaults.h"

namespace lr {

struct Options {
    bool headless = false;  // no window and no audio; fixed frame time
    double seconds = 60.0;  // headless: real seconds to run
    double frameTime = 1.0 / 60.0;
    uint32_t seed = 1;
    std::string profileDir;  // empty: $LANERUNNER_PROFILE_DIR, else the per-user data folder
    bool autostart = false;  // presses the play control as soon as the game scene is up
    bool help = false;

    // Window and rendering.
    bool render = false;  // headless: draw every frame offscreen too
    int width = 540;      // window (points) or offscreen picture (pixels); portrait by default
    int height = 960;
    bool fullscreen = false;
    int quality = -1;           // the renderer's quality level, 0..5 (-1: as the device sets it)
    std::string screenshot;     // offscreen: write a PNG of the frame at `screenshotAt` and stop
    double screenshotAt = 0.0;  // seconds of game time

    // Testing and benchmarking.
    int64_t frames = -1;                // headless: stop after this many frames (-1: no limit)
    bool autoplay = false;              // the built-in players take the menus and play run after run
    double autoplayRunSeconds = 240.0;  // live game seconds of each autoplayed run before it lets go (0: never)
    std::string replay;                 // a timed input script to play (docs/testing.md)
    std::string events;                 // write the event log here, one JSON object a line
    std::string audioOut;               // write what the player hears here, a 16-bit stereo WAV file
    bool report = false;                // print one JSON line about the run at exit
    int deviceMemoryMB = 0;             // pretend the phone has this much memory (0: the real amount)
    std::string deviceModel;            // pretend to be this phone model (empty: the real one)
    bool offline = false;               // pretend the network is down
    AdFaultPlan adFaults;               // what the simulated ad network gets wrong (`--ads`, AdFaults.h)

    // A profile value to write before the game starts (`--pref KEY=VALUE`).
    struct Pref {
        enum class Kind { Int, Float, String };
        std::string key;
        Kind kind = Kind::String;
        int32_t i = 0;
        float f = 0.0f;
        std::string s;
    };
    std::vector<Pref> prefs;
};

// Whether the options ask for the renderer: a window, or offscreen drawing.
inline bool WantsRenderer(const Options& options) {
    return !options.headless || options.render || !options.screenshot.empty();
}

// Reads `KEY=VALUE`: a whole number is an int, a number with a point or an exponent a float, anything else a
// string. Returns false with `error` set when there is no key.
bool ParsePref(std::string_view text, Options::Pref& out, std::string& error);

// Parses argv; on a bad option returns nothing and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* UsageText();

}  // namespace lr
