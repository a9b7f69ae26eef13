#include "app/Options.h"

#include <charconv>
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

}  // namespace

const char* UsageText() {
    return "usage: lanerunner [options]\n"
           "  --headless           run without a window (the default for now)\n"
           "  --seconds S          headless: run for S seconds of game frames (default 60)\n"
           "  --frame-time T       headless: seconds per frame (default 1/60)\n"
           "  --seed N             seed of the random source (default 1)\n"
           "  --profile-dir DIR    keep the player's profile in DIR (also: $LANERUNNER_PROFILE_DIR)\n"
           "  --autostart          start a run as soon as the game scene is up (no menus yet)\n"
           "  --help               show this text\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&](std::string_view& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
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
