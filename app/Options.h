#pragma once
// The game's command line (docs/command-line.md): parsing, the range of every number, and the checks of the files
// it names.
//
// Every option that takes a number takes it in plain decimal within a stated range: no NaN or infinity, no hex, no
// leading spaces or trailing junk. A bad option or value is one line of refusal and exit status 2, before anything
// runs.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ads/AdFaults.h"

namespace lr {

struct Options {
    bool headless = false;  // no window and no audio; fixed frame time
    double seconds = 60.0;  // headless: seconds of frames to run
    double frameTime = 1.0 / 60.0;
    uint32_t seed = 1;
    std::string profileDir;  // empty: $LANERUNNER_PROFILE_DIR, else as the run decides (ProfileFolderFor)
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
    int64_t frames = -1;                // stop after this many frames (-1: no limit of its own)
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

    // A profile value to write before the game starts (`--pref KEY=VALUE`), of the key's own kind.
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

// The ranges of the number options, as --help and the refusals state them.
namespace limits {
inline constexpr double kMaxSeconds = 86400.0;        // --seconds, --autoplay-run: a day
inline constexpr double kMinFrameTime = 0.001;        // --frame-time: a thousand frames a second
inline constexpr double kMaxFrameTime = 1.0 / 3.0;    // the longest frame the game is told about
inline constexpr double kMaxScreenshotAt = 3600.0;    // --at: an hour of game time
inline constexpr int64_t kMaxFrames = 1'000'000'000;  // --frames
inline constexpr int kMaxDeviceMemoryMB = 1 << 20;    // --device-memory: a terabyte
inline constexpr size_t kMaxDeviceModelBytes = 64;    // --device-model
}  // namespace limits

// A number as the command line and replays take one: decimal digits with an optional minus, point and exponent
// ("12", "-0.5", ".25", "1e3"). No spaces, plus sign, hex, "nan" or "inf", nothing after it; finite, and not so
// small that it reads as 0. False otherwise.
bool ParsePlainNumber(std::string_view text, double& out);

// Whether the options ask for the renderer: a window, or offscreen drawing.
inline bool WantsRenderer(const Options& options) {
    return !options.headless || options.render || !options.screenshot.empty();
}

// Whether a player plays this run: a window without a screenshot. Runs nobody plays (headless, --screenshot) use a
// fresh temporary profile unless a profile folder is named.
inline bool IsPlayed(const Options& options) { return !options.headless && options.screenshot.empty(); }

// The most frames the run may take before it stops: --frames, and for runs nobody plays the frames that --seconds
// (headless) or the screenshot's wait take at the frame time, so every such run ends whatever the game does. -1:
// no limit (a window that a player closes).
int64_t FrameLimit(const Options& options);

// The longest a screenshot run waits, in seconds of frames, for game time to reach --at (the game's clock stands
// still while it is paused).
double ScreenshotWaitLimit(const Options& options);

// Reads `KEY=VALUE` for a known profile key (game/ProfileKeys.h), the value of the key's kind and within its range.
// Returns false with `error` set otherwise.
bool ParsePref(std::string_view text, Options::Pref& out, std::string& error);

// Parses argv; on a bad option returns nothing and sets `error` (one line).
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// Makes every path option absolute against the directory the command was run in, and checks that each names the
// right kind of file: a replay an existing file that is not a folder; the event log, the screenshot and the sound
// a file (not a folder) in a folder that exists; the profile folder a folder, or nothing yet. False with `error`
// set.
bool ResolvePaths(Options& options, std::string& error);

// The checks of ResolvePaths, for any option that reads or writes one file (`option` names it in the message).
bool CheckInputFile(std::string_view option, const std::filesystem::path& path, std::string& error);
bool CheckOutputFile(std::string_view option, const std::filesystem::path& path, std::string& error);

const char* UsageText();

}  // namespace lr
