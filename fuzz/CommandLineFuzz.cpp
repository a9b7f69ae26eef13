// The command line: any arguments (the input split at NUL bytes) either parse into options within their ranges or
// are refused with one short line, and every run nobody plays has a frame limit.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments{"lanerunner"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    arguments.push_back(current);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::string error;
    std::optional<lr::Options> options = lr::ParseOptions(static_cast<int>(arguments.size()), argv.data(), error);
    if (!options) {
        if (error.empty() || error.find('\n') != std::string::npos || error.size() > 300) std::abort();
        return 0;
    }
    const lr::Options& o = *options;
    if (!(o.seconds >= 0.0 && o.seconds <= lr::limits::kMaxSeconds)) std::abort();
    if (!(o.frameTime >= lr::limits::kMinFrameTime && o.frameTime <= lr::limits::kMaxFrameTime)) std::abort();
    if (!(o.screenshotAt >= 0.0 && o.screenshotAt <= lr::limits::kMaxScreenshotAt)) std::abort();
    if (!(o.autoplayRunSeconds >= 0.0 && o.autoplayRunSeconds <= lr::limits::kMaxSeconds)) std::abort();
    if (o.frames < -1 || o.frames > lr::limits::kMaxFrames) std::abort();
    for (const lr::Options::Pref& pref : o.prefs) {
        if (pref.kind == lr::Options::Pref::Kind::Float && !std::isfinite(pref.f)) std::abort();
    }
    // A run nobody plays always ends: its frame limit is there and within reach.
    lr::Options unplayed = o;
    unplayed.headless = true;
    const int64_t limit = lr::FrameLimit(unplayed);
    if (limit < 0 || limit > 100'000'000) std::abort();
    lr::Options shot = o;
    if (shot.screenshot.empty()) shot.screenshot = "shot.png";
    const int64_t shotLimit = lr::FrameLimit(shot);
    if (shotLimit < 0 || shotLimit > 100'000'000) std::abort();
    // The file checks only look; whatever they are given, they answer.
    lr::ResolvePaths(*options, error);
    return 0;
}
