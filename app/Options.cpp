#include "app/Options.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace lr {
namespace {

template <class T>
bool ParseNumber(std::string_view text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            out = static_cast<T>(std::stod(std::string(text), &used));
            return used == text.size();
        } catch (...) {
            return false;
        }
    } else {
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }
}

// The value that follows the option `argv[i]`, advancing `i` to it; false (with `error` set) when there is none.
bool TakeValue(int argc, char** argv, int& i, std::string_view& out, std::string& error) {
    if (i + 1 >= argc) {
        error = std::string(argv[i]) + " needs a value";
        return false;
    }
    out = argv[++i];
    return true;
}

// A file name that follows the option `argv[i]`, as TakeValue; an empty one is refused.
bool TakePath(int argc, char** argv, int& i, std::string& out, std::string& error) {
    const std::string_view arg = argv[i];
    std::string_view text;
    if (!TakeValue(argc, argv, i, text, error)) return false;
    if (text.empty()) {
        error = std::string(arg) + " needs a file name";
        return false;
    }
    out = text;
    return true;
}

// The window and rendering options. Returns 1 when `argv[i]` was one of them (advancing `i` past its value),
// 0 when it is not, -1 on a bad value (with `error` set).
int ParseRenderOption(int argc, char** argv, int& i, Options& options, std::string& error) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view& out) { return TakeValue(argc, argv, i, out, error); };
    std::string_view text;
    if (arg == "--render") {
        options.render = true;
    } else if (arg == "--fullscreen") {
        options.fullscreen = true;
    } else if (arg == "--size") {
        if (!value(text)) return -1;
        const size_t x = text.find('x');
        if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), options.width) ||
            !ParseNumber(text.substr(x + 1), options.height) || options.width < 16 || options.height < 16 ||
            options.width > 8192 || options.height > 8192) {
            error = "--size needs WIDTHxHEIGHT between 16 and 8192, like 540x960, not '" + std::string(text) + "'";
            return -1;
        }
    } else if (arg == "--quality") {
        if (!value(text)) return -1;
        if (!ParseNumber(text, options.quality) || options.quality < 0 || options.quality > 5) {
            error = "--quality needs a level from 0 (lightest) to 5 (richest), not '" + std::string(text) + "'";
            return -1;
        }
    } else if (arg == "--screenshot") {
        if (!TakePath(argc, argv, i, options.screenshot, error)) return -1;
    } else if (arg == "--at") {
        if (!value(text)) return -1;
        if (!ParseNumber(text, options.screenshotAt) || options.screenshotAt < 0) {
            error = "--at needs a number of seconds, not '" + std::string(text) + "'";
            return -1;
        }
    } else {
        return 0;
    }
    return 1;
}

// The testing options. Returns 1 when `argv[i]` was one of them (advancing `i` past its value), 0 when it is not,
// -1 on a bad value (with `error` set).
int ParseTestOption(int argc, char** argv, int& i, Options& options, std::string& error) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string_view& out) { return TakeValue(argc, argv, i, out, error); };
    auto path = [&](std::string& out) { return TakePath(argc, argv, i, out, error); };
    std::string_view text;
    if (arg == "--frames") {
        if (!value(text)) return -1;
        if (!ParseNumber(text, options.frames) || options.frames < 0) {
            error = "--frames needs a whole number of frames, not '" + std::string(text) + "'";
            return -1;
        }
    } else if (arg == "--autoplay") {
        options.autoplay = true;
    } else if (arg == "--autoplay-run") {
        if (!value(text)) return -1;
        if (!ParseNumber(text, options.autoplayRunSeconds) || options.autoplayRunSeconds < 0) {
            error = "--autoplay-run needs a number of seconds, not '" + std::string(text) + "'";
            return -1;
        }
    } else if (arg == "--replay") {
        if (!path(options.replay)) return -1;
    } else if (arg == "--events") {
        if (!path(options.events)) return -1;
    } else if (arg == "--audio-out") {
        if (!path(options.audioOut)) return -1;
    } else if (arg == "--report") {
        options.report = true;
    } else if (arg == "--device-memory") {
        if (!value(text)) return -1;
        if (!ParseNumber(text, options.deviceMemoryMB) || options.deviceMemoryMB <= 0) {
            error = "--device-memory needs a positive number of megabytes, not '" + std::string(text) + "'";
            return -1;
        }
    } else if (arg == "--device-model") {
        if (!value(text)) return -1;
        if (text.empty()) {
            error = "--device-model needs a model name";
            return -1;
        }
        options.deviceModel = text;
    } else if (arg == "--offline") {
        options.offline = true;
    } else if (arg == "--ads") {
        if (!value(text) || !ParseAdFaults(text, options.adFaults, error)) return -1;
    } else if (arg == "--pref") {
        if (!value(text)) return -1;
        Options::Pref pref;
        if (!ParsePref(text, pref, error)) return -1;
        options.prefs.push_back(std::move(pref));
    } else {
        return 0;
    }
    return 1;
}

}  // namespace

bool ParsePref(std::string_view text, Options::Pref& out, std::string& error) {
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        error = "--pref needs KEY=VALUE, not '" + std::string(text) + "'";
        return false;
    }
    out.key = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    if (!value.empty() && ParseNumber(value, out.i)) {
        out.kind = Options::Pref::Kind::Int;
    } else if (!value.empty() && value.find_first_of(".eE") != std::string_view::npos &&
               value.find_first_not_of("0123456789+-.eE") == std::string_view::npos && ParseNumber(value, out.f) &&
               std::isfinite(out.f)) {
        out.kind = Options::Pref::Kind::Float;
    } else {
        out.kind = Options::Pref::Kind::String;
        out.s = value;
    }
    return true;
}

const char* UsageText() {
    return "usage: lanerunner [options]\n"
           "  --headless           run without a window or audio, at a fixed frame time\n"
           "  --seconds S          headless: run for S seconds of game frames (default 60)\n"
           "  --frame-time T       headless: seconds per frame (default 1/60)\n"
           "  --seed N             seed of the random source (default 1)\n"
           "  --profile-dir DIR    keep the player's profile in DIR (also: $LANERUNNER_PROFILE_DIR)\n"
           "  --autostart          start a run as soon as the game scene is up, past the menus\n"
           "  --render             headless: draw every frame offscreen as well\n"
           "  --size WxH           window size (default 540x960), or the offscreen picture's\n"
           "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --quality N          draw at quality level N, 0 (lightest) to 5 (richest, the default)\n"
           "  --screenshot FILE    draw offscreen and write the frame at --at as a PNG, then stop\n"
           "  --at S               seconds of game time of the screenshot (default 0)\n"
           "  --frames N           headless: stop after N frames\n"
           "  --autoplay           the built-in player takes the menus and plays run after run\n"
           "  --autoplay-run S     it lets go after S seconds of each run, which then ends (default 240,\n"
           "                       0: never)\n"
           "  --replay FILE        play a timed input script (docs/testing.md)\n"
           "  --events FILE        write the event log, one JSON object a line (docs/events.md)\n"
           "  --audio-out FILE     write what the player hears, mixed, to a WAV file (headless: the same\n"
           "                       sound for the same seed)\n"
           "  --report             print one JSON line about the run at exit\n"
           "  --device-memory MB   pretend the phone has MB megabytes of memory\n"
           "  --device-model NAME  pretend to be this phone model\n"
           "  --offline            pretend the network is down\n"
           "  --ads FAULTS         faults of the simulated ad network, comma-separated: nofill, slow[=S],\n"
           "                       noshow, late[=S], twice, reload, offline[=S], closeearly, random[=SEED],\n"
           "                       each with :FORMAT to keep it to one (docs/command-line.md)\n"
           "  --pref KEY=VALUE     write a profile value before the game starts (repeatable)\n"
           "  --help               show this text\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) { return TakeValue(argc, argv, i, out, error); };
        if (const int taken = ParseTestOption(argc, argv, i, options, error); taken != 0) {
            if (taken < 0) return std::nullopt;
            continue;
        }
        if (const int taken = ParseRenderOption(argc, argv, i, options, error); taken != 0) {
            if (taken < 0) return std::nullopt;
            continue;
        }
        std::string_view text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--autostart") {
            options.autostart = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--seconds") {
            if (!value(text)) return std::nullopt;
            if (!ParseNumber(text, options.seconds) || options.seconds < 0) {
                error = "--seconds needs a number of seconds, not '" + std::string(text) + "'";
                return std::nullopt;
            }
        } else if (arg == "--frame-time") {
            if (!value(text)) return std::nullopt;
            if (!ParseNumber(text, options.frameTime) || options.frameTime <= 0) {
                error = "--frame-time needs a positive number of seconds, not '" + std::string(text) + "'";
                return std::nullopt;
            }
        } else if (arg == "--seed") {
            if (!value(text)) return std::nullopt;
            if (!ParseNumber(text, options.seed)) {
                error = "--seed needs a whole number, not '" + std::string(text) + "'";
                return std::nullopt;
            }
        } else if (arg == "--profile-dir") {
            if (!value(text)) return std::nullopt;
            options.profileDir = text;
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace lr
