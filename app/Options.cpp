/*
 * Turns the command line into an Options value, and holds the path checks, the frame limit and the
 * help text that go with it. ParseOptions walks the arguments once, offering each to the testing
 * group, then to the rendering group, then to its own few cases; a group that takes an option also
 * moves the shared index past its value. Numbers go through range-checked helpers, and a refusal
 * travels up as a return value with its message in the caller's `error`. Parsing leaves the output
 * paths unchecked: ResolvePaths is a separate step on the finished options, which makes paths
 * absolute before it tests them.
 */
#include "app/Options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "game/ProfileKeys.h"
#include "platform/core/Input.h"
#include "platform/core/Quote.h"

namespace lr {
namespace {

namespace fs = std::filesystem;

}  // namespace

// Accepts forms such as "-2.5e3" (-2500) and "1e+3" (1000), but no leading plus and no spaces.
// `out` is written only on success, so a caller's default survives a refusal.
bool ParsePlainNumber(std::string_view text, double& out) {
    if (text.empty() || text.size() > 64 || text.find_first_not_of("0123456789.eE-+") != std::string_view::npos ||
        text[0] == '+') {
        return false;
    }
    // strtod on a copy with its terminator: the characters are checked above, so no locale, hex or "inf" form can
    // reach it, and the C locale (the game never sets another) reads the point. Floating std::from_chars would
    // do, but the browser build's library lacks it.
    char copy[65];
    // string_view::copy adds no terminator, hence the next line. The limit of 64 characters above
    // is what keeps that write inside the 65 bytes; change the two together.
    text.copy(copy, text.size());
    copy[text.size()] = '\0';
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy, &end);
    // The whole text has to be used: "1.2.3" stops after 1.2 and "--5" converts nothing, so both
    // fail. errno is cleared before the call because strtod sets it on overflow, as for "1e999",
    // but does not reset it on success.
    if (end != copy + text.size() || errno == ERANGE || !std::isfinite(value)) return false;
    out = value;
    return true;
}

namespace {

bool ParseReal(std::string_view text, double& out) { return ParsePlainNumber(text, out); }

// A whole number in plain decimal, as ParseReal, that fits `T`.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    if (text.empty() || text[0] == '+') return false;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" stops at the x and is refused, as is a number too large for `T`, which from_chars
    // reports as out of range instead of wrapping.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

// Ten significant digits keep limits short in messages: 60 prints as "60" and a third as
// "0.3333333333", which can be typed back.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
}

// `text` as a number from `min` to `max` into `out`; otherwise `error` says what `option` needs.
bool RealIn(std::string_view option, std::string_view text, double min, double max, const char* what, double& out,
            std::string& error) {
    double value = 0.0;
    // A little above the top, so that the longest frame (1/3 s) can be typed as 0.3333333333.
    if (!ParseReal(text, value) || value < min || value > max + max * 1e-9) {
        error = std::string(option) + " needs " + what + " from " + Number(min) + " to " + Number(max) + ", not " +
                QuoteShort(text);
        return false;
    }
    // The slack only widens what is accepted. With a top of 60, 60.00000006 passes the test but is
    // stored as 60, so later code never sees a value above `max`.
    out = std::min(value, max);
    return true;
}

// Parses into 64 bits first, so a number too large for `T` is compared with the range and not
// wrapped: a seed of 4294967296 is refused, not turned into 0. The final cast keeps the value only
// if `min` and `max` both fit `T`, which is up to the caller.
template <class T>
bool WholeIn(std::string_view option, std::string_view text, int64_t min, int64_t max, const char* what, T& out,
             std::string& error) {
    int64_t value = 0;
    if (!ParseWhole(text, value) || value < min || value > max) {
        error = std::string(option) + " needs " + what + " from " + std::to_string(min) + " to " + std::to_string(max) +
                ", not " + QuoteShort(text);
        return false;
    }
    out = static_cast<T>(value);
    return true;
}

// The value that follows the option `argv[i]`, advancing `i` to it; false (with `error` set) when there is none.
bool TakeValue(int argc, char** argv, int& i, std::string_view& out, std::string& error) {
    if (i + 1 >= argc) {
        error = std::string(argv[i]) + " needs a value";
        return false;
    }
    // Whatever comes next is the value, even if it looks like an option: in "--seed --report" the
    // number parser gets "--report" and refuses it. The view points into argv, so no copy is made.
    out = argv[++i];
    return true;
}

// A file or folder name that follows the option `argv[i]`, as TakeValue; an empty one is refused.
bool TakePath(int argc, char** argv, int& i, std::string& out, std::string& error) {
    // Kept before TakeValue moves `i`, so that the message names the option and not its value.
    const std::string_view arg = argv[i];
    std::string_view text;
    if (!TakeValue(argc, argv, i, text, error)) return false;
    if (text.empty()) {
        error = std::string(arg) + (arg == "--profile-dir" ? " needs a folder name" : " needs a file name");
        return false;
    }
    out = text;
    return true;
}

// The window and rendering options. Returns 1 when `argv[i]` was one of them (advancing `i` past its value),
// 0 when it is not, -1 on a bad value (with `error` set).
int ParseRenderOption(int argc, char** argv, int& i, Options& options, std::string& error) {
    const std::string_view arg = argv[i];
    std::string_view text;
    // Shares `i`, `text` and `error` by reference: a successful call leaves the value in `text`
    // and `i` on it, ready for the loop in ParseOptions to step on.
    auto value = [&] { return TakeValue(argc, argv, i, text, error); };
    if (arg == "--render") {
        options.render = true;
    } else if (arg == "--fullscreen") {
        options.fullscreen = true;
    } else if (arg == "--size") {
        if (!value()) return -1;
        // Splits at the first x: "540x960" gives "540" and "960", while "540x960x2" leaves
        // "960x2", which is no whole number. The sizes are written before the range is tested,
        // which does no harm because ParseOptions drops the options on -1.
        const size_t x = text.find('x');
        if (x == std::string_view::npos || !ParseWhole(text.substr(0, x), options.width) ||
            !ParseWhole(text.substr(x + 1), options.height) || options.width < 16 || options.height < 16 ||
            options.width > 8192 || options.height > 8192) {
            error = "--size needs WIDTHxHEIGHT from 16 to 8192 each, like 540x960, not " + QuoteShort(text);
            return -1;
        }
    } else if (arg == "--quality") {
        if (!value()) return -1;
        if (!ParseWhole(text, options.quality) || options.quality < 0 || options.quality > 5) {
            error = "--quality needs a level from 0 (lightest) to 5 (richest), not " + QuoteShort(text);
            return -1;
        }
    } else if (arg == "--screenshot") {
        if (!TakePath(argc, argv, i, options.screenshot, error)) return -1;
    } else if (arg == "--at") {
        if (!value() ||
            !RealIn(arg, text, 0.0, limits::kMaxScreenshotAt, "seconds of game time", options.screenshotAt, error)) {
            return -1;
        }
    } else {
        return 0;
    }
    return 1;
}

// The testing and device options. Returns 1 when `argv[i]` was one of them (advancing `i` past its value), 0 when
// it is not, -1 on a bad value (with `error` set).
int ParseTestOption(int argc, char** argv, int& i, Options& options, std::string& error) {
    const std::string_view arg = argv[i];
    std::string_view text;
    auto value = [&] { return TakeValue(argc, argv, i, text, error); };
    auto path = [&](std::string& out) { return TakePath(argc, argv, i, out, error); };
    if (arg == "--headless") {
        options.headless = true;
    } else if (arg == "--seconds") {
        // The order around || matters here and in the branches below: value() fills `text` and
        // must succeed before the range check reads it.
        if (!value() || !RealIn(arg, text, 0.0, limits::kMaxSeconds, "seconds", options.seconds, error)) return -1;
    } else if (arg == "--frame-time") {
        if (!value() || !RealIn(arg, text, limits::kMinFrameTime, limits::kMaxFrameTime, "seconds a frame",
                                options.frameTime, error)) {
            return -1;
        }
    } else if (arg == "--seed") {
        if (!value() || !WholeIn(arg, text, 0, UINT32_MAX, "a whole number", options.seed, error)) return -1;
    } else if (arg == "--frames") {
        // 0 is a real limit, not "no limit". FrameLimit reads a negative number as no limit, and
        // that cannot be typed here.
        if (!value() || !WholeIn(arg, text, 0, limits::kMaxFrames, "a whole number of frames", options.frames, error)) {
            return -1;
        }
    } else if (arg == "--autostart") {
        options.autostart = true;
    } else if (arg == "--autoplay") {
        options.autoplay = true;
    } else if (arg == "--autoplay-run") {
        if (!value() || !RealIn(arg, text, 0.0, limits::kMaxSeconds, "seconds", options.autoplayRunSeconds, error)) {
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
    } else if (arg == "--pref") {
        if (!value()) return -1;
        // Built aside and added only once key and value have both passed. Repeated options add up
        // in the order given.
        Options::Pref pref;
        if (!ParsePref(text, pref, error)) return -1;
        options.prefs.push_back(std::move(pref));
    } else if (arg == "--device-memory") {
        if (!value() ||
            !WholeIn(arg, text, 1, limits::kMaxDeviceMemoryMB, "megabytes", options.deviceMemoryMB, error)) {
            return -1;
        }
    } else if (arg == "--device-model") {
        if (!value()) return -1;
        // Refuses the control bytes 1 to 31 and 127. Bytes from 128 up pass, so UTF-8 names are
        // accepted; a zero byte cannot occur inside an argument. The size limit below counts
        // bytes, so accented letters use it up faster.
        const bool printable =
            text.find_first_of(
                "\x01\x02\x03\x04\x05\x06\x07\x08\t\n\x0b\x0c\r\x0e\x0f\x10\x11"
                "\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f") == std::string_view::npos;
        if (text.empty() || text.size() > limits::kMaxDeviceModelBytes || !printable) {
            error = "--device-model needs a model name of 1 to " + std::to_string(limits::kMaxDeviceModelBytes) +
                    " printable characters, not " + QuoteShort(text);
            return -1;
        }
        options.deviceModel = text;
    } else if (arg == "--offline") {
        options.offline = true;
    } else if (arg == "--ads") {
        if (!value() || !ParseAdFaults(text, options.adFaults, error)) return -1;
    } else {
        return 0;
    }
    return 1;
}

// Sets the message and yields false in one expression, so that a check can end with `return
// Refuse(...)`.
bool Refuse(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

}  // namespace

// The number of frames after which the run stops, negative for no limit. A played run has only the
// limit from --frames; any other also gets one from its time span, and the smaller wins. For 2 s
// at 0.25 s a frame that is ceil(8) + 1 = 9 frames, or 5 if --frames 5 was given.
int64_t FrameLimit(const Options& options) {
    int64_t limit = options.frames;
    if (!IsPlayed(options)) {
        // A screenshot run is bounded by how long it may wait for its picture, not by --seconds.
        const double span = options.screenshot.empty() ? options.seconds : ScreenshotWaitLimit(options);
        const auto byTime = static_cast<int64_t>(std::ceil(span / options.frameTime)) + 1;
        // The negative case is picked out first, since std::min would otherwise keep the "no
        // limit" value and the run would not end by time.
        limit = limit < 0 ? byTime : std::min(limit, byTime);
    }
    return limit;
}

// Always longer than the requested moment: a picture at 10 s may take up to 70 s, and one at 0 s
// still has 30 s.
double ScreenshotWaitLimit(const Options& options) { return options.screenshotAt * 4.0 + 30.0; }

// The key's rule decides the stored type and the values allowed, so an unknown key is refused
// before its value is looked at. `out` may be partly filled when this returns false; the caller
// has to discard it, as --pref does.
bool ParsePref(std::string_view text, Options::Pref& out, std::string& error) {
    // Only the first equals sign separates, so "a=b=c" is key "a" with value "b=c". The value may
    // be empty; the key may not.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        return Refuse(error, "--pref needs KEY=VALUE, not " + QuoteShort(text));
    }
    const std::string_view key = text.substr(0, equals);
    const std::string_view value = text.substr(equals + 1);
    const keys::Rule* rule = keys::FindRule(key);
    if (!rule) {
        return Refuse(error, "--pref: " + QuoteShort(key) + " is not a profile key (docs/command-line.md lists them)");
    }
    out.key = key;
    const std::string option = "--pref " + std::string(key);
    switch (rule->kind) {
        case keys::Rule::Kind::Int:
            out.kind = Options::Pref::Kind::Int;
            return WholeIn(option, value, static_cast<int64_t>(rule->min), static_cast<int64_t>(rule->max),
                           "a whole number", out.i, error);
        case keys::Rule::Kind::Float: {
            out.kind = Options::Pref::Kind::Float;
            double number = 0.0;
            if (!RealIn(option, value, rule->min, rule->max, "a number", number, error)) return false;
            // The range was tested in double precision, before this narrowing.
            out.f = static_cast<float>(number);
            return true;
        }
        case keys::Rule::Kind::String:
            out.kind = Options::Pref::Kind::String;
            // For text, the rule's `max` is the greatest length in bytes, and its `min` is not
            // used.
            if (value.size() > static_cast<size_t>(rule->max)) {
                return Refuse(error, option + " needs at most " + Number(rule->max) + " bytes, not " +
                                         std::to_string(value.size()));
            }
            out.s = value;
            return true;
        case keys::Rule::Kind::Either: {
            out.kind = Options::Pref::Kind::Int;
            // Here `min` and `max` are the only two values allowed, not the ends of a range: with
            // 0 and 5, a 3 is refused. The result is stored as an ordinary Int.
            const auto first = static_cast<int64_t>(rule->min), second = static_cast<int64_t>(rule->max);
            if (!ParseWhole(value, out.i) || (out.i != first && out.i != second)) {
                return Refuse(error, option + " needs " + std::to_string(first) + " or " + std::to_string(second) +
                                         ", not " + QuoteShort(value));
            }
            return true;
        }
        case keys::Rule::Kind::KeyName:
            out.kind = Options::Pref::Kind::String;
            // The name is checked against the input layer's own lookup but stored as text. An
            // empty value skips the lookup and is stored as it is.
            if (!value.empty() && !KeyFromName(value)) {
                return Refuse(error, option + " needs a key's name (A, Left, Space ... docs/testing.md lists them) " +
                                         "or nothing, not " + QuoteShort(value));
            }
            out.s = value;
            return true;
    }
    // Every case above returns, so only a kind outside them would get here.
    return false;
}

// Stops at the first bad argument and returns nothing, with `error` set, so a caller never
// receives half-read options. A repeated --seed or --size keeps the last value, while --pref
// collects.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options options;
    // Starts at 1, past the program's name. The helpers leave `i` on the value they took: for
    // "--seed 7 --report", `i` goes from 1 to 2 inside the helper, and the loop then moves to 3.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // 0 means "not one of mine", so the argument goes on to the next group; a negative result
        // already has its message in `error`.
        if (const int taken = ParseTestOption(argc, argv, i, options, error); taken != 0) {
            if (taken < 0) return std::nullopt;
            continue;
        }
        if (const int taken = ParseRenderOption(argc, argv, i, options, error); taken != 0) {
            if (taken < 0) return std::nullopt;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            // Only noted, so the remaining arguments are still parsed and a bad one after --help
            // still fails.
            options.help = true;
        } else if (arg == "--profile-dir") {
            if (!TakePath(argc, argv, i, options.profileDir, error)) return std::nullopt;
        } else {
            error = "unknown option " + QuoteShort(arg) + " (lanerunner --help lists the options)";
            return std::nullopt;
        }
    }
    return options;
}

// Uses the error_code form of status, so a file system failure does not throw. Symbolic links are
// followed, so a link to a folder counts as a folder. This tests existence only; opening the file
// can still fail later.
bool CheckInputFile(std::string_view option, const fs::path& path, std::string& error) {
    std::error_code failure;
    const fs::file_status status = fs::status(path, failure);
    if (!fs::exists(status)) {
        return Refuse(error, std::string(option) + ": there is no file " + path.string());
    }
    if (fs::is_directory(status)) {
        return Refuse(error, std::string(option) + ": " + path.string() + " is a folder, not a file");
    }
    return true;
}

// The file itself need not exist, and one that does is accepted; what must exist is the folder it
// goes into. Nothing is created here.
bool CheckOutputFile(std::string_view option, const fs::path& path, std::string& error) {
    std::error_code failure;
    if (fs::is_directory(path, failure)) {
        return Refuse(error, std::string(option) + ": " + path.string() + " is a folder, not a file");
    }
    const fs::path folder = path.parent_path();
    // A bare name such as "out.wav" has an empty parent, which is no folder by this test, so it is
    // let through without the check.
    if (!folder.empty() && !fs::is_directory(folder, failure)) {
        return Refuse(error, std::string(option) + ": there is no folder " + folder.string() + " to write " +
                                 path.filename().string() + " in");
    }
    return true;
}

bool ResolvePaths(Options& options, std::string& error) {
    // Relative to the directory the command was run in, fixed now: nothing later can move them.
    auto resolve = [](std::string& path) {
        // Empty means the option was not given, and has to stay empty for the checks below to skip
        // it.
        if (path.empty()) return;
        std::error_code failure;
        const fs::path absolute = fs::absolute(path, failure);
        // The clean-up works on the text alone, so it also serves files that do not exist yet:
        // "/home/a/../out.json" becomes "/home/out.json". If no absolute path can be formed, the
        // path stays as typed.
        if (!failure) path = absolute.lexically_normal().string();
    };
    resolve(options.replay);
    resolve(options.events);
    resolve(options.screenshot);
    resolve(options.audioOut);
    resolve(options.profileDir);
    // Runs after all paths are resolved, so messages show the full path. The first failure ends
    // the checks, leaving the options already changed to absolute paths.
    if (!options.replay.empty() && !CheckInputFile("--replay", options.replay, error)) return false;
    if (!options.events.empty() && !CheckOutputFile("--events", options.events, error)) return false;
    if (!options.screenshot.empty() && !CheckOutputFile("--screenshot", options.screenshot, error)) return false;
    if (!options.audioOut.empty() && !CheckOutputFile("--audio-out", options.audioOut, error)) return false;
    std::error_code failure;
    // A folder that does not exist yet is accepted; only an existing path of another kind is
    // refused.
    if (!options.profileDir.empty() && fs::exists(options.profileDir, failure) &&
        !fs::is_directory(options.profileDir, failure)) {
        return Refuse(error, "--profile-dir: " + options.profileDir + " is not a folder");
    }
    return true;
}

// One string literal, valid for the whole run and not to be freed. Its ranges are typed by hand
// while the parsers take most of theirs from `limits`, so a changed limit or a new option has to
// be entered here as well.
const char* UsageText() {
    return "usage: lanerunner [options]\n"
           "\n"
           "Playing:\n"
           "  --size WxH           the window's size in points, 16 to 8192 each (default 540x960)\n"
           "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles it)\n"
           "  --quality N          draw at quality level N, 0 (lightest) to 5 (richest); default: the device's\n"
           "  --profile-dir DIR    keep the profile in DIR (also $LANERUNNER_PROFILE_DIR); default: the player's\n"
           "                       own, or for runs nobody plays (--headless, --screenshot) a fresh one\n"
           "  --help               show this text\n"
           "\n"
           "Testing (docs/command-line.md, docs/testing.md):\n"
           "  --headless           run without a window or audio, at a fixed frame time\n"
           "  --seconds S          headless: run S seconds of frames, 0 to 86400 (default 60)\n"
           "  --frame-time T       headless: seconds a frame, 0.001 to 0.3333 (default 1/60)\n"
           "  --frames N           stop after N frames, 0 to 1000000000\n"
           "  --seed N             seed of the random source, 0 to 4294967295 (default 1)\n"
           "  --render             headless: draw every frame offscreen as well\n"
           "  --screenshot FILE    draw offscreen and write the frame at --at as a PNG, then stop\n"
           "  --at S               the screenshot's moment, seconds of game time, 0 to 3600 (default 0)\n"
           "  --autostart          start a run as soon as the game scene is up, past the menus\n"
           "  --autoplay           the built-in players take the menus and play run after run\n"
           "  --autoplay-run S     they let go after S seconds of each run, 0 to 86400 (default 240,\n"
           "                       0: never)\n"
           "  --replay FILE        play a timed input script\n"
           "  --events FILE        write the event log, one JSON object a line (docs/events.md)\n"
           "  --audio-out FILE     write what the player hears, mixed, to a WAV file (headless: the same\n"
           "                       sound for the same seed)\n"
           "  --report             print one JSON line about the run at exit\n"
           "  --pref KEY=VALUE     write a profile value before the game starts (repeatable)\n"
           "\n"
           "Device (what the game is told about the phone):\n"
           "  --device-memory MB   the phone has MB megabytes of memory, 1 to 1048576\n"
           "  --device-model NAME  the phone's model name\n"
           "  --offline            the network is down\n"
           "  --ads FAULTS         faults of the simulated ad network, comma-separated: nofill, slow[=S],\n"
           "                       noshow, late[=S], twice, reload, offline[=S], closeearly, random[=SEED],\n"
           "                       each with :FORMAT to keep it to one (docs/command-line.md)\n";
}

}  // namespace lr
