// The command line: every option of the run session, good values and bad ones, the files it names, and the limits
// that end every run nobody plays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"

namespace lr::test {
namespace {

namespace fs = std::filesystem;

// Builds the argument list main would get and hands it to ParseOptions. The strings are taken by
// value because argv needs writable char pointers, and they live until the call returns. For
// {"--frames", "600"} the count passed is 3, with the program's name first. No null pointer
// follows the last argument, so the count alone marks the end.
std::optional<Options> Parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "lanerunner");
    // The pointers are taken only after the program's name is in. Inserting moves the strings, and
    // a pointer taken before it could point at the wrong text or at freed memory, so args must not
    // change from here on.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
}

// One accepted command line, filled in by position: the arguments without the program's name, a
// check run on the parsed options, and a label for the failure message, since a lambda cannot be
// printed.
struct Good {
    std::vector<std::string> args;
    std::function<bool(const Options&)> holds;
    const char* what;
};

// Parses each row into Options of its own, so a value from one row cannot satisfy the check of
// another. Where an option has a range the rows sit on its ends, such as 0 and 86400 for seconds:
// a limit that turns exclusive by mistake fails here, while the refused values just outside are in
// the table of bad command lines.
TEST(OptionsTest, GoodCommandLinesSetTheirOptions) {
    // The row without arguments pins the defaults. A frames value of -1 means that no count was
    // given, which 0 could not mean, because 0 is itself a count that --frames accepts.
    const Good cases[] = {
        {{},
         [](const Options& o) { return o.frames == -1 && !o.autoplay && !o.report && o.prefs.empty(); },
         "defaults"},
        {{"--seconds", "12.5"}, [](const Options& o) { return o.seconds == 12.5; }, "seconds"},
        {{"--seconds", "0"}, [](const Options& o) { return o.seconds == 0.0; }, "no seconds"},
        {{"--seconds", "86400"}, [](const Options& o) { return o.seconds == 86400.0; }, "a day"},
        {{"--seconds", "1e3"}, [](const Options& o) { return o.seconds == 1000.0; }, "an exponent"},
        {{"--frame-time", "0.001"}, [](const Options& o) { return o.frameTime == 0.001; }, "shortest frame"},
        {{"--frame-time", "0.3333333333"},
         [](const Options& o) { return std::abs(o.frameTime - limits::kMaxFrameTime) < 1e-9; },
         "longest frame"},
        {{"--frames", "600"}, [](const Options& o) { return o.frames == 600; }, "frames"},
        {{"--seed", "42"}, [](const Options& o) { return o.seed == 42u; }, "seed"},
        {{"--seed", "4294967295"}, [](const Options& o) { return o.seed == 4294967295u; }, "largest seed"},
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
        {{"--screenshot", "a.png", "--at", "12.5"},
         [](const Options& o) { return o.screenshot == "a.png" && o.screenshotAt == 12.5; },
         "screenshot"},
        {{"--device-memory", "1024"}, [](const Options& o) { return o.deviceMemoryMB == 1024; }, "memory"},
        {{"--device-model", "Pixel 3a"}, [](const Options& o) { return o.deviceModel == "Pixel 3a"; }, "model"},
        {{"--offline"}, [](const Options& o) { return o.offline; }, "offline"},
        {{"--ads", "nofill:rewarded,late=2"},
         [](const Options& o) {
             // The comma splits the value into two rules, kept in the order written: rule 0 has
             // the NoFill fault and rule 1 takes 2.0 seconds from late=2. Random faults stay off
             // unless the value asks for them, as random=9 does in the next row.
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
        {{"--size", "16x8192"}, [](const Options& o) { return o.width == 16 && o.height == 8192; }, "size"},
        {{"--pref", "TutorialPlayed=1", "--pref", "HighScore=0.5", "--pref", "userName=Ada Lovelace"},
         [](const Options& o) {
             // A repeated --pref adds to the list instead of replacing the one before. The key
             // decides the kind and so which field holds the value: i, f or s. Comparing f with ==
             // is sound because 0.5 has an exact binary form.
             return o.prefs.size() == 3 && o.prefs[0].kind == Options::Pref::Kind::Int && o.prefs[0].i == 1 &&
                    o.prefs[1].kind == Options::Pref::Kind::Float && o.prefs[1].f == 0.5f &&
                    o.prefs[2].kind == Options::Pref::Kind::String && o.prefs[2].s == "Ada Lovelace";
         },
         "prefs, in order, each of its key's kind"},
        {{"--autoplay", "--report", "--frames", "10", "--seed", "3"},
         [](const Options& o) { return o.autoplay && o.report && o.frames == 10 && o.seed == 3u; },
         "together"},
    };
    for (const Good& c : cases) {
        std::string error;
        // The error text is made afresh for each row, so the message printed below belongs to this
        // row.
        const std::optional<Options> options = Parse(c.args, error);
        // This has to be an ASSERT: the next line dereferences the optional, which is undefined
        // when it is empty. The price is that a refused row ends the loop and the rows after it do
        // not run. A failed check on the next line lets them go on.
        ASSERT_TRUE(options) << c.what << ": " << error;
        EXPECT_TRUE(c.holds(*options)) << c.what;
    }
}

// Each refused with one line that says what the option needs. Every number option refuses NaN, infinity, hex,
// spaces around the number and anything after it, and values outside its range.
TEST(OptionsTest, BadCommandLinesAreRefusedWithAReason) {
    // A reason is looked for anywhere in the message, so a row may give just its beginning.
    // Usually one row of an option spells out the range and the others stop at "needs", which
    // keeps a change of wording to few rows. The order of rows does not matter.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "--frames needs a whole number of frames from 0 to 1000000000, not 'ten'"},
        {{"--frames", "-1"}, "--frames needs a whole number"},
        {{"--frames", "1.5"}, "--frames needs a whole number"},
        {{"--frames", "0x10"}, "--frames needs a whole number"},
        {{"--frames", " 3"}, "--frames needs a whole number"},
        {{"--frames", "3 "}, "--frames needs a whole number"},
        {{"--frames", "+3"}, "--frames needs a whole number"},
        {{"--frames", "1000000001"}, "--frames needs a whole number"},
        {{"--frames", "99999999999999999999"}, "--frames needs a whole number"},
        {{"--seconds", "x"}, "--seconds needs seconds from 0 to 86400, not 'x'"},
        {{"--seconds", "nan"}, "--seconds needs seconds"},
        {{"--seconds", "NaN"}, "--seconds needs seconds"},
        {{"--seconds", "inf"}, "--seconds needs seconds"},
        {{"--seconds", "-inf"}, "--seconds needs seconds"},
        {{"--seconds", "infinity"}, "--seconds needs seconds"},
        {{"--seconds", "1e999"}, "--seconds needs seconds"},
        {{"--seconds", "0x10"}, "--seconds needs seconds"},
        {{"--seconds", "0x1p3"}, "--seconds needs seconds"},
        {{"--seconds", " 3"}, "--seconds needs seconds"},
        {{"--seconds", "3 "}, "--seconds needs seconds"},
        {{"--seconds", "3s"}, "--seconds needs seconds"},
        {{"--seconds", "5e"}, "--seconds needs seconds"},
        {{"--seconds", ""}, "--seconds needs seconds"},
        {{"--seconds", "-1"}, "--seconds needs seconds"},
        {{"--seconds", "86401"}, "--seconds needs seconds"},
        {{"--frame-time", "0"}, "--frame-time needs seconds a frame from 0.001 to 0.3333333333"},
        {{"--frame-time", "1e-300"}, "--frame-time needs seconds a frame"},
        {{"--frame-time", "0.0009"}, "--frame-time needs seconds a frame"},
        {{"--frame-time", "0.5"}, "--frame-time needs seconds a frame"},
        {{"--frame-time", "nan"}, "--frame-time needs seconds a frame"},
        {{"--at", "1e9"}, "--at needs seconds of game time from 0 to 3600, not '1e9'"},
        {{"--at", "inf"}, "--at needs seconds of game time"},
        {{"--at", "-0.5"}, "--at needs seconds of game time"},
        {{"--autoplay-run", "-1"}, "--autoplay-run needs seconds from 0 to 86400"},
        {{"--autoplay-run", "nan"}, "--autoplay-run needs seconds"},
        {{"--autoplay-run"}, "--autoplay-run needs a value"},
        {{"--seed", "-3"}, "--seed needs a whole number from 0 to 4294967295"},
        {{"--seed", "4294967296"}, "--seed needs a whole number"},
        {{"--seed", "0x10"}, "--seed needs a whole number"},
        {{"--replay"}, "--replay needs a value"},
        {{"--replay", ""}, "--replay needs a file name"},
        {{"--events", ""}, "--events needs a file name"},
        {{"--screenshot", ""}, "--screenshot needs a file name"},
        {{"--profile-dir", ""}, "--profile-dir needs a folder name"},
        {{"--profile-dir"}, "--profile-dir needs a value"},
        {{"--device-memory", "0"}, "--device-memory needs megabytes from 1 to 1048576"},
        {{"--device-memory", "lots"}, "--device-memory needs megabytes"},
        {{"--device-memory", "2097152"}, "--device-memory needs megabytes"},
        {{"--device-model", ""}, "--device-model needs a model name of 1 to 64 printable characters"},
        {{"--device-model", std::string(65, 'x')}, "--device-model needs a model name"},
        {{"--device-model", "Pixel\n3"},
         "--device-model needs a model name of 1 to 64 printable characters, "
         "not 'Pixel\\x0a3'"},
        {{"--audio-out", ""}, "--audio-out needs a file name"},
        {{"--audio-out"}, "--audio-out needs a value"},
        {{"--quality", "6"}, "--quality needs a level from 0"},
        {{"--quality", "-1"}, "--quality needs a level from 0"},
        {{"--quality", "high"}, "--quality needs a level from 0"},
        {{"--size", "540x960x2"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "0x10"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "540 x960"}, "--size needs WIDTHxHEIGHT"},
        {{"--pref", "NoValue"}, "--pref needs KEY=VALUE"},
        {{"--pref", "=5"}, "--pref needs KEY=VALUE"},
        {{"--ads"}, "--ads needs a value"},
        {{"--ads", "sometimes"}, "--ads: unknown fault 'sometimes'"},
        {{"--ads", "late=0"}, "--ads: late needs seconds from 0.1 to 600"},
        {{"--pref", "PlayerName=Ada"}, "--pref: 'PlayerName' is not a profile key"},
        {{"--pref", "totalkeys=5"}, "--pref: 'totalkeys' is not a profile key"},
        {{"--pref", "TotalKeys=99999999999"}, "--pref TotalKeys needs a whole number from 0 to 2147483647"},
        {{"--pref", "TotalKeys=-1"}, "--pref TotalKeys needs a whole number"},
        {{"--pref", "TotalKeys=5.0"}, "--pref TotalKeys needs a whole number"},
        {{"--pref", "TotalKeys="}, "--pref TotalKeys needs a whole number"},
        {{"--pref", "selectedPlayer=3"}, "--pref selectedPlayer needs a whole number from 0 to 2"},
        {{"--pref", "magnetUpgradeTimes=0"}, "--pref magnetUpgradeTimes needs a whole number from 1 to 8"},
        {{"--pref", "HighScore=nan"}, "--pref HighScore needs a number from 0 to"},
        {{"--pref", "HighScore=1e39"}, "--pref HighScore needs a number"},
        {{"--pref", "shoesTime=-8"}, "--pref shoesTime needs a number from 0 to 3600"},
        {{"--pref", "userName=" + std::string(65, 'a')}, "--pref userName needs at most 64 bytes, not 65"},
        {{"--pref", "option.reducedMotion=2"}, "--pref option.reducedMotion needs a whole number from 0 to 1"},
        {{"--pref", "option.vibration=nan"}, "--pref option.vibration needs a whole number"},
        {{"--pref", "option.interfaceScale=110"}, "--pref option.interfaceScale needs 100 or 125, not '110'"},
        {{"--pref", "option.interfaceScale=1e2"}, "--pref option.interfaceScale needs 100 or 125"},
        {{"--pref", "option.key.left=NoSuchKey"}, "--pref option.key.left needs a key's name"},
        {{"--pref", "option.key.middle=J"}, "--pref: 'option.key.middle' is not a profile key"},
        {{"--pref", "option.colour=1"}, "--pref: 'option.colour' is not a profile key"},
        {{"--autopilot"}, "unknown option '--autopilot' (lanerunner --help lists the options)"},
        {{std::string(5000, 'x')}, "unknown option 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...'"},
    };
    // A reference binding avoids copying the argument lists, one of which holds 5000 characters.
    for (const auto& [args, reason] : cases) {
        std::string error;
        // Each row has at least one argument, so args[0] exists. The second may not, as in the
        // rows that leave out an option's value, and is printed only after the size check.
        EXPECT_FALSE(Parse(args, error)) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_NE(error.find(reason), std::string::npos) << "got: " << error;
        // A message must stay on one line even when the refused value contains a line break. For
        // "Pixel\n3" the break is shown as the four characters \x0a, which this check and that
        // row's reason pin together.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // The bound holds whatever the length of the input: the 5000 character option is quoted by
        // its first characters and three dots. A new message with a long explanation has to fit in
        // the 199 bytes along with the quoted value.
        EXPECT_LT(error.size(), 200u) << error;
    }
}

// Calls ParsePref directly, without a command line around it. The kind follows from the key and
// not from how the value looks: HighScore=5 is a Float although 5 is whole, and userName=123 is a
// String although it is all digits. An empty value is allowed for the String keys here, while
// TotalKeys= is refused in the table of bad command lines.
TEST(OptionsTest, PrefValuesTakeTheirKeysKind) {
    // The expected result of one KEY=VALUE text. Only the one of i, f and s that belongs to kind
    // is compared; the other two are filler, so a 0 or an empty text there promises nothing about
    // what ParsePref leaves in them.
    struct Case {
        const char* text;
        Options::Pref::Kind kind;
        int32_t i;
        float f;
        const char* s;
    };
    using K = Options::Pref::Kind;
    // The rows include the largest value an int32_t holds, a fraction without a leading digit, an
    // exponent, and a value with an equals sign of its own. Both interface scales that the error
    // message for that key names, 100 and 125, are accepted here.
    const Case cases[] = {
        {"TotalKeys=5", K::Int, 5, 0, ""},
        {"Coins=2147483647", K::Int, 2147483647, 0, ""},
        {"HighScore=5", K::Float, 0, 5.0f, ""},
        {"HighScore=.25", K::Float, 0, 0.25f, ""},
        {"shoesTime=1e3", K::Float, 0, 1000.0f, ""},
        {"userName=123", K::String, 0, 0, "123"},
        {"userName=", K::String, 0, 0, ""},
        {"userName=a=b", K::String, 0, 0, "a=b"},
        {"option.reducedMotion=1", K::Int, 1, 0, ""},
        {"option.vibration=0", K::Int, 0, 0, ""},
        {"option.interfaceScale=125", K::Int, 125, 0, ""},
        {"option.interfaceScale=100", K::Int, 100, 0, ""},
        {"option.key.left=J", K::String, 0, 0, "J"},
        {"option.key.pause2=Escape", K::String, 0, 0, "Escape"},
        {"option.key.hoverboard=", K::String, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Options::Pref pref;
        std::string error;
        // A refused text stops the test here, because the checks below would otherwise compare a
        // Pref that was not filled in.
        ASSERT_TRUE(ParsePref(c.text, pref, error)) << c.text << ": " << error;
        // The expected key is cut from the text at the first equals sign, the place where
        // ParsePref must split too. For userName=a=b that gives the key userName and leaves a=b as
        // the value; splitting at the last sign would give the key userName=a.
        EXPECT_EQ(pref.key, std::string(c.text).substr(0, std::string(c.text).find('=')));
        EXPECT_EQ(pref.kind, c.kind) << c.text;
        // The three guards keep the filler values in the table from being taken for expectations.
        if (c.kind == K::Int) {
            EXPECT_EQ(pref.i, c.i) << c.text;
        }
        if (c.kind == K::Float) {
            // This comparison allows a difference of a few units in the last place, so the test
            // does not depend on how the decimal text was rounded on its way to a float.
            EXPECT_FLOAT_EQ(pref.f, c.f) << c.text;
        }
        if (c.kind == K::String) {
            EXPECT_EQ(pref.s, c.s) << c.text;
        }
    }
}

// Every run nobody plays has a frame limit, whatever its options: the frames of --seconds (or of the screenshot's
// longest wait) at the frame time, and --frames when that is fewer. A window a player closes has none of its own.
TEST(OptionsTest, EveryRunNobodyPlaysHasAFrameLimit) {
    Options headless;
    headless.headless = true;
    headless.seconds = 10.0;
    headless.frameTime = 0.01;
    // 10 seconds at 0.01 seconds a frame are 1000 frames, and the limit is one more, 1001.
    EXPECT_EQ(FrameLimit(headless), 1001);
    headless.frames = 50;
    // Of 50 and 1001 the smaller wins. A limit from --frames is used as it is, without the extra
    // frame.
    EXPECT_EQ(FrameLimit(headless), 50);

    Options longest = headless;
    // The copy still carries the 50 frames set above. Putting back -1 takes that limit away, or
    // the result would be 50 again and the extremes below would not be tested.
    longest.frames = -1;
    longest.seconds = limits::kMaxSeconds;
    longest.frameTime = limits::kMinFrameTime;
    // The longest time at the shortest frame gives the largest limit the options can ask for:
    // 86400 / 0.001 + 1 = 86400001.
    EXPECT_EQ(FrameLimit(longest), 86'400'001);

    // Asking for a screenshot is enough to count as a run nobody plays; headless stays unset here.
    Options shot;
    shot.screenshot = "/tmp/a.png";
    shot.screenshotAt = limits::kMaxScreenshotAt;
    EXPECT_DOUBLE_EQ(ScreenshotWaitLimit(shot), 14430.0);
    // The frame time is left at its default, so the 60 in this line holds only while that default
    // is a sixtieth of a second. The sum is 14430 * 60 + 1 = 865801 frames.
    EXPECT_EQ(FrameLimit(shot), static_cast<int64_t>(std::ceil(14430.0 * 60.0)) + 1);

    Options window;
    // With neither headless nor a screenshot set, -1 comes back and means no limit. Code that
    // counts frames has to test for it before comparing.
    EXPECT_EQ(FrameLimit(window), -1);
    window.frames = 7;
    // A given count limits a window too, and again exactly: 7, not 8.
    EXPECT_EQ(FrameLimit(window), 7);
}

// --help groups the options, and docs/command-line.md explains each one it lists, in a table row of its own.
TEST(OptionsTest, TheHelpGroupsTheOptionsAndTheDocExplainsEachOne) {
    const std::string help = UsageText();
    // Each title is searched with the line break before it, so the same word inside an option's
    // description does not count as a heading.
    const size_t playing = help.find("\nPlaying:"), testing = help.find("\nTesting"), device = help.find("\nDevice");
    // A heading that is not found gives npos, the largest size_t. The order checks below could
    // then pass or fail for the wrong reason, so the test stops here first.
    ASSERT_NE(playing, std::string::npos) << help;
    ASSERT_NE(testing, std::string::npos) << help;
    ASSERT_NE(device, std::string::npos) << help;
    EXPECT_LT(playing, testing);
    EXPECT_LT(testing, device);
    std::ifstream file(std::string(LR_SOURCE_DIR) + "/docs/command-line.md");
    std::stringstream doc;
    doc << file.rdbuf();
    // A file that could not be opened leaves the text empty. Stopping here names that one cause
    // instead of reporting each option as undocumented.
    ASSERT_FALSE(doc.str().empty());
    // Matches a line that starts with exactly two spaces and an option, and captures the name
    // alone: lower case letters and hyphens. Lines indented further, such as a continued
    // description, do not match because their third character is not a hyphen. An option listed in
    // another layout would go unnoticed.
    const std::regex option(R"(^  (--[a-z-]+))");
    int listed = 0;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, option)) continue;
        ++listed;
        // The bar and the backtick tie the match to the start of a table cell, so a mention in
        // running text is not enough. The search ends with the name, which lets the cell go on
        // with the option's value.
        EXPECT_NE(doc.str().find("| `" + match[1].str()), std::string::npos)
            << match[1] << " is in --help but has no row in docs/command-line.md";
    }
    // Without a minimum the loop would pass when the pattern matched nothing, for example after a
    // change of the help's indentation. Options may be added freely, but taking some out can mean
    // lowering this number.
    EXPECT_GE(listed, 23);
}

// Gives each test a folder of its own holding one file, run.replay, and one folder, sub.
// GoogleTest builds a new fixture object for each test, so files made by one are not seen by
// another. Tests also rely on what is absent: names such as missing.replay and none must not be
// added here.
class OptionPathsTest : public ::testing::Test {
protected:
    OptionPathsTest() {
        // mkdtemp writes the unique name over the six X characters in place. That is why it gets a
        // writable string, and why the folder's name is then read back from that same string.
        std::string pattern = (fs::temp_directory_path() / "lanerunner-paths-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before a test looks at it.
        std::ofstream(folder / "run.replay") << "1 quit\n";
        fs::create_directory(folder / "sub");
    }
    ~OptionPathsTest() override {
        // With an error code remove_all reports a failure there instead of throwing. An exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
};

TEST_F(OptionPathsTest, PathsThatNameTheWrongKindOfFileAreRefused) {
    const std::string f = folder.string();
    // Each row sets a single path on fresh Options, so the error can only be about that path. The
    // rules differ by use: a replay is read and must exist, a file to be written needs an existing
    // folder around it, and the profile path must not be a file. In run.replay/a.png a file stands
    // where the folder should be, which is reported as a missing folder.
    const std::pair<std::function<void(Options&)>, std::string> cases[] = {
        {[&](Options& o) { o.replay = f; }, "--replay: " + f + " is a folder, not a file"},
        {[&](Options& o) { o.replay = f + "/missing.replay"; }, "--replay: there is no file " + f + "/missing.replay"},
        {[&](Options& o) { o.events = f + "/sub"; }, "--events: " + f + "/sub is a folder, not a file"},
        {[&](Options& o) { o.events = f + "/none/e.jsonl"; },
         "--events: there is no folder " + f + "/none to write e.jsonl in"},
        {[&](Options& o) { o.screenshot = f + "/"; }, "--screenshot: " + f + "/ is a folder, not a file"},
        {[&](Options& o) { o.screenshot = f + "/run.replay/a.png"; }, "--screenshot: there is no folder"},
        {[&](Options& o) { o.audioOut = f + "/sub"; }, "--audio-out: " + f + "/sub is a folder, not a file"},
        {[&](Options& o) { o.profileDir = f + "/run.replay"; }, "--profile-dir: " + f + "/run.replay is not a folder"},
    };
    for (const auto& [make, reason] : cases) {
        Options options;
        make(options);
        std::string error;
        EXPECT_FALSE(ResolvePaths(options, error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << "got: " << error;
    }
}

TEST_F(OptionPathsTest, RelativePathsAreTakenFromTheDirectoryTheCommandRanIn) {
    // The working directory belongs to the whole process, so it is remembered here and put back
    // below for the tests that follow.
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    Options options;
    options.replay = "run.replay";
    // The detour through sub must vanish from the result, which is expected as events.jsonl
    // directly in the folder. Neither this file nor the profile folder exists yet, and both paths
    // are still accepted.
    options.events = "sub/../events.jsonl";
    options.screenshot = "sub/shot.png";
    options.profileDir = "profile";
    std::string error;
    // The result is kept and not asserted at once. A failing ASSERT returns from the test, and the
    // process would be left in a folder that the fixture then deletes.
    const bool resolved = ResolvePaths(options, error);
    fs::current_path(before);
    ASSERT_TRUE(resolved) << error;
    EXPECT_EQ(options.replay, (folder / "run.replay").string());
    EXPECT_EQ(options.events, (folder / "events.jsonl").string());
    EXPECT_EQ(options.screenshot, (folder / "sub/shot.png").string());
    EXPECT_EQ(options.profileDir, (folder / "profile").string());
}

}  // namespace
}  // namespace lr::test
