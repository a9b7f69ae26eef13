// The command line: every option of the run session, good values and bad ones.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace lr::test {
namespace {

std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "lanerunner");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

struct Good {
    std::vector<std::string> args;
    std::function<bool(const Options&)> holds;
    const char* what;
};

TEST(OptionsTest, GoodCommandLinesSetTheirOptions) {
    const Good cases[] = {
        {{},
         [](const Options& o) { return o.frames == -1 && !o.autoplay && !o.report && o.prefs.empty(); },
         "defaults"},
        {{"--seconds", "12.5"}, [](const Options& o) { return o.seconds == 12.5; }, "seconds"},
        {{"--frames", "600"}, [](const Options& o) { return o.frames == 600; }, "frames"},
        {{"--seed", "42"}, [](const Options& o) { return o.seed == 42u; }, "seed"},
        {{"--profile-dir", "/tmp/p"}, [](const Options& o) { return o.profileDir == "/tmp/p"; }, "profile dir"},
        {{"--autoplay"}, [](const Options& o) { return o.autoplay && o.autoplayRunSeconds == 240.0; }, "autoplay"},
        {{"--autoplay", "--autoplay-run", "30"},
         [](const Options& o) { return o.autoplayRunSeconds == 30.0; },
         "autoplay run length"},
        {{"--autoplay-run", "0"}, [](const Options& o) { return o.autoplayRunSeconds == 0.0; }, "autoplay for ever"},
        {{"--replay", "run.txt"}, [](const Options& o) { return o.replay == "run.txt"; }, "replay"},
        {{"--events", "ev.jsonl"}, [](const Options& o) { return o.events == "ev.jsonl"; }, "events"},
        {{"--audio-out", "run.wav"}, [](const Options& o) { return o.audioOut == "run.wav"; }, "audio-out"},
        {{"--report"}, [](const Options& o) { return o.report; }, "report"},
        {{"--device-memory", "1024"}, [](const Options& o) { return o.deviceMemoryMB == 1024; }, "memory"},
        {{"--device-model", "Pixel 3a"}, [](const Options& o) { return o.deviceModel == "Pixel 3a"; }, "model"},
        {{"--offline"}, [](const Options& o) { return o.offline; }, "offline"},
        {{"--ads", "nofill:rewarded,late=2"},
         [](const Options& o) {
             return o.adFaults.rules.size() == 2 && o.adFaults.rules[0].fault == AdFault::NoFill &&
                    o.adFaults.rules[1].seconds == 2.0 && !o.adFaults.random;
         },
         "ad faults"},
        {{"--ads", "random=9"},
         [](const Options& o) { return o.adFaults.random && o.adFaults.seed == 9u; },
         "random ad faults"},
        {{"--quality", "0"}, [](const Options& o) { return o.quality == 0; }, "lightest quality"},
        {{"--quality", "5"}, [](const Options& o) { return o.quality == 5; }, "richest quality"},
        {{"--seed", "7"}, [](const Options& o) { return o.quality == -1; }, "quality left to the device"},
        {{"--pref", "TutorialPlayed=1", "--pref", "Volume=0.5", "--pref", "Name=Ada Lovelace"},
         [](const Options& o) {
             return o.prefs.size() == 3 && o.prefs[0].kind == Options::Pref::Kind::Int && o.prefs[0].i == 1 &&
                    o.prefs[1].kind == Options::Pref::Kind::Float && o.prefs[1].f == 0.5f &&
                    o.prefs[2].kind == Options::Pref::Kind::String && o.prefs[2].s == "Ada Lovelace";
         },
         "prefs, in order, each of its kind"},
        {{"--autoplay", "--report", "--frames", "10", "--seed", "3"},
         [](const Options& o) { return o.autoplay && o.report && o.frames == 10 && o.seed == 3u; },
         "together"},
    };
    for (const Good& c : cases) {
        std::string error;
        const std::optional<Options> options = Parse(c.args, error);
        ASSERT_TRUE(options) << c.what << ": " << error;
        EXPECT_TRUE(c.holds(*options)) << c.what;
    }
}

TEST(OptionsTest, BadCommandLinesAreRefusedWithAReason) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames needs a whole number"},
        {{"--frames", "-1"}, "--frames needs a whole number"},
        {{"--frames", "1.5"}, "--frames needs a whole number"},
        {{"--seconds", "x"}, "--seconds needs a number"},
        {{"--autoplay-run", "-1"}, "--autoplay-run needs a number of seconds"},
        {{"--autoplay-run"}, "--autoplay-run needs a value"},
        {{"--seed", "-3"}, "--seed needs a whole number"},
        {{"--replay"}, "--replay needs a value"},
        {{"--replay", ""}, "--replay needs a file name"},
        {{"--events", ""}, "--events needs a file name"},
        {{"--audio-out", ""}, "--audio-out needs a file name"},
        {{"--audio-out"}, "--audio-out needs a value"},
        {{"--device-memory", "0"}, "--device-memory needs a positive number"},
        {{"--device-memory", "lots"}, "--device-memory needs a positive number"},
        {{"--device-model", ""}, "--device-model needs a model name"},
        {{"--quality", "6"}, "--quality needs a level from 0"},
        {{"--quality", "-1"}, "--quality needs a level from 0"},
        {{"--quality", "high"}, "--quality needs a level from 0"},
        {{"--pref", "NoValue"}, "--pref needs KEY=VALUE"},
        {{"--pref", "=5"}, "--pref needs KEY=VALUE"},
        {{"--ads"}, "--ads needs a value"},
        {{"--ads", "sometimes"}, "--ads: unknown fault 'sometimes'"},
        {{"--ads", "late=0"}, "--ads: late needs seconds from 0.1 to 600"},
        {{"--autopilot"}, "unknown option '--autopilot'"},
    };
    for (const auto& [args, reason] : cases) {
        std::string error;
        EXPECT_FALSE(Parse(args, error)) << args[0];
        EXPECT_NE(error.find(reason), std::string::npos) << "got: " << error;
    }
}

TEST(OptionsTest, PrefValuesTakeTheKindTheyLookLike) {
    struct Case {
        const char* text;
        Options::Pref::Kind kind;
        int32_t i;
        float f;
        const char* s;
    };
    using K = Options::Pref::Kind;
    const Case cases[] = {
        {"K=5", K::Int, 5, 0, ""},           {"K=-12", K::Int, -12, 0, ""},
        {"K=5.0", K::Float, 0, 5.0f, ""},    {"K=.25", K::Float, 0, 0.25f, ""},
        {"K=1e3", K::Float, 0, 1000.0f, ""}, {"K=abc", K::String, 0, 0, "abc"},
        {"K=", K::String, 0, 0, ""},         {"K=5x", K::String, 0, 0, "5x"},
        {"K=nan", K::String, 0, 0, "nan"},   {"K=99999999999", K::String, 0, 0, "99999999999"},
        {"K=a=b", K::String, 0, 0, "a=b"},
    };
    for (const Case& c : cases) {
        Options::Pref pref;
        std::string error;
        ASSERT_TRUE(ParsePref(c.text, pref, error)) << c.text;
        EXPECT_EQ(pref.key, "K");
        EXPECT_EQ(pref.kind, c.kind) << c.text;
        if (c.kind == K::Int) {
            EXPECT_EQ(pref.i, c.i) << c.text;
        }
        if (c.kind == K::Float) {
            EXPECT_FLOAT_EQ(pref.f, c.f) << c.text;
        }
        if (c.kind == K::String) {
            EXPECT_EQ(pref.s, c.s) << c.text;
        }
    }
}

}  // namespace
}  // namespace lr::test
