// The game's command line end to end: whole headless runs of the real binary, as testers and QA scripts run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/ProfileStore.h"

namespace lr::test {
namespace {

struct Result {
    int exitCode = -1;
    std::string out, err;
};

std::string Read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

class CommandLineTest : public ::testing::Test {
protected:
    CommandLineTest() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lanerunner-cli-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~CommandLineTest() override {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }

    // Runs the game with `arguments` (already quoted where needed), its profile in `profile` under the folder.
    Result Run(const std::string& arguments, const std::string& profile = "profile") {
        return RunCommand("--headless --profile-dir '" + (folder / profile).string() + "' " + arguments);
    }
    // Runs the game with `arguments` alone, in the directory `cwd` (default: the test's folder), with the
    // environment words `environment` added and no profile folder named in it. `out` redirects standard output.
    Result RunCommand(const std::string& arguments, const std::string& environment = "",
                      const std::filesystem::path& cwd = {}, std::string out = {}) {
        const std::filesystem::path outFile = folder / "out.txt", err = folder / "err.txt";
        if (out.empty()) out = "'" + outFile.string() + "'";
        std::filesystem::remove(outFile);
        const std::string command = "cd '" + (cwd.empty() ? folder : cwd).string() +
                                    "' && env -u LANERUNNER_PROFILE_DIR SDL_AUDIODRIVER=dummy " + environment + " '" +
                                    LANERUNNER_BINARY + "' " + arguments + " >" + out + " 2>'" + err.string() + "'";
        Result result;
        const int status = std::system(command.c_str());
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = Read(outFile);
        result.err = Read(err);
        return result;
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path folder;
};

TEST_F(CommandLineTest, TheReportIsOneJsonLineWithEveryFigure) {
    const Result run = Run("--frames 240 --report");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    const nlohmann::json report = nlohmann::json::parse(lines[0]);
    const std::vector<std::string> keys = {"frames",       "game_seconds", "sim_us_p50",       "sim_us_p99",
                                           "pilot_us_p50", "pilot_us_p99", "render_us_p50",    "render_us_p99",
                                           "draw_calls",   "peak_rss_mb",  "allocs_per_frame", "startup_ms",
                                           "score"};
    std::vector<std::string> found;
    for (const auto& [key, value] : report.items()) found.push_back(key);
    std::sort(found.begin(), found.end());
    std::vector<std::string> wanted = keys;
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(found, wanted) << lines[0];
    EXPECT_EQ(report["frames"], 240);
    EXPECT_NEAR(report["game_seconds"].get<double>(), 4.0, 0.02);
    EXPECT_GT(report["sim_us_p50"].get<double>(), 0.0);
    EXPECT_GE(report["sim_us_p99"].get<double>(), report["sim_us_p50"].get<double>());
    // No built-in player, and nothing is drawn headless.
    EXPECT_TRUE(report["pilot_us_p50"].is_null());
    EXPECT_TRUE(report["pilot_us_p99"].is_null());
    EXPECT_TRUE(report["render_us_p50"].is_null());
    EXPECT_TRUE(report["render_us_p99"].is_null());
    EXPECT_TRUE(report["draw_calls"].is_null());
    EXPECT_GT(report["peak_rss_mb"].get<double>(), 1.0);
    EXPECT_TRUE(report["allocs_per_frame"].is_number()) << lines[0];
    EXPECT_GT(report["startup_ms"].get<double>(), 0.0);
    EXPECT_TRUE(report["score"].is_number());
}

// Standard output speaks to whoever ran the game; the developers' details are debug lines of the log, on standard
// error only when LANERUNNER_LOG asks for them.
TEST_F(CommandLineTest, AHeadlessRunEndsWithALineForItsUserAndKeepsTheDetailsForTheDebugLog) {
    for (const bool debug : {false, true}) {
        if (debug) setenv("LANERUNNER_LOG", "debug", 1);
        const Result run = Run("--seconds 10 --autostart --pref TutorialPlayed=1", debug ? "debug" : "plain");
        unsetenv("LANERUNNER_LOG");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().rfind("ran 600 frames, 10.0 s of game time; score ", 0), 0u) << run.out;
        EXPECT_EQ(run.out.find("scene "), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("physics steps"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find("[debug] scene 2: score ") != std::string::npos, debug) << run.err;
    }
}

TEST_F(CommandLineTest, PrefsAreWrittenBeforeTheGameStartsEachOfItsKind) {
    const std::filesystem::path events = folder / "events.jsonl";
    const Result run = Run("--frames 3 --events '" + events.string() +
                           "' --pref TutorialPlayed=1 --pref shoesTime=0.75 --pref 'userName=Ada L'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto store = ProfileStore::Open(folder / "profile");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("TutorialPlayed"), 1);
    EXPECT_FLOAT_EQ(store->GetFloat("shoesTime"), 0.75f);
    EXPECT_EQ(store->GetString("userName"), "Ada L");
    // Each write is in the event log, before the first frame.
    std::vector<nlohmann::json> prefs;
    for (const std::string& line : Lines(Read(events))) {
        const nlohmann::json event = nlohmann::json::parse(line);
        if (event["type"] == "prefs") prefs.push_back(event);
    }
    ASSERT_GE(prefs.size(), 3u);
    EXPECT_EQ(prefs[0]["key"], "TutorialPlayed");
    EXPECT_EQ(prefs[0]["value"], 1);
    EXPECT_EQ(prefs[0]["frame"], 0);
    EXPECT_EQ(prefs[1]["key"], "shoesTime");
    EXPECT_DOUBLE_EQ(prefs[1]["value"].get<double>(), 0.75);
    EXPECT_EQ(prefs[2]["key"], "userName");
    EXPECT_EQ(prefs[2]["value"], "Ada L");
}

// Each command line either is refused before anything runs, with one line on the error stream and exit status 2,
// or runs and ends by itself: no option or combination of them runs for ever.
TEST_F(CommandLineTest, EveryCommandLineIsRefusedInOneLineOrRunsAndEnds) {
    std::filesystem::create_directory(folder / "afolder");
    Write("afile", "not a folder");
    const std::string f = folder.string();
    const char* refused[] = {
        "--headless --seconds nan",
        "--headless --seconds inf",
        "--headless --seconds 0x10",
        "--headless --seconds ' 3'",
        "--headless --seconds 3x",
        "--headless --seconds 1e999",
        "--headless --frame-time 1e-300",
        "--headless --frame-time 0",
        "--headless --frame-time nan",
        "--headless --frames -5",
        "--headless --autoplay --autoplay-run inf",
        "--screenshot shot.png --at 1e9",
        "--screenshot shot.png --at nan",
        "--headless --seed 0x10",
        "--headless --device-memory 1e3",
        "--headless --replay afolder",
        "--headless --replay missing.replay",
        "--headless --events afolder",
        "--headless --events nowhere/events.jsonl",
        "--screenshot afolder",
        "--screenshot nowhere/shot.png",
        "--headless --profile-dir ''",
        "--headless --profile-dir afile",
        "--headless --pref NoSuchKey=1",
        "--headless --pref TotalKeys=99999999999",
        "--headless --pref TotalKeys=2.5",
        "--headless --pref HighScore=nan",
        "--headless --pref playerunlocked1=2",
        "--headless --pref option.interfaceScale=110",
        "--headless --pref option.key.left=NoSuchKey",
        "--headless --audio-out afolder",
        "--headless --size 540x",
        "--headless --nonsense",
        "--headless --seconds",
    };
    for (const char* arguments : refused) {
        const Result run = RunCommand(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments << "\n" << run.out << run.err;
        EXPECT_EQ(run.out, "") << arguments;
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << arguments << "\n" << run.err;
        EXPECT_EQ(lines[0].rfind("lanerunner: ", 0), 0u) << lines[0];
        EXPECT_LT(lines[0].size(), 200u) << lines[0];
    }
    // A pause stops the game's clock: the screenshot's wait for game time then ends by the frame clock.
    Write("pause.replay", "7.5 key P\n");
    const std::pair<const char*, const char*> ending[] = {
        {"--headless --seconds 0", "\"frames\":0,"},
        {"--headless --seconds 1 --frame-time 0.001 --report", "\"frames\":1000,"},
        {"--headless --seconds 20 --frame-time 0.3333", "\"frames\":61,"},
        {"--headless --seconds 5 --frames 7", "\"frames\":7,"},
        {"--screenshot paused.png --at 30 --frame-time 0.2 --autostart --replay pause.replay --size 54x96",
         "\"frames\":"},
    };
    for (const auto& [arguments, frames] : ending) {
        const Result run = RunCommand(std::string(arguments) + " --report");
        EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.err;
        EXPECT_NE(run.out.find(frames), std::string::npos) << arguments << "\n" << run.out;
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "paused.png"));
}

// A file the run must write and cannot is said in one line naming it, and the run exits with status 1.
TEST_F(CommandLineTest, WriteErrorsAreSaidAndGiveAFailingExit) {
    struct Case {
        std::string arguments, out, says;
    };
    const Case cases[] = {
        {"--headless --seconds 3 --events /dev/full", "", "lanerunner: cannot write the event log /dev/full: "},
        {"--headless --seconds 1 --report", "/dev/full", "lanerunner: cannot write the run report to standard output"},
        {"--screenshot /dev/full --at 0.5 --size 54x96", "", "lanerunner: cannot write /dev/full"},
        {"--headless --seconds 1 --audio-out /dev/full", "", "lanerunner: writing /dev/full failed"},
    };
    for (const Case& c : cases) {
        const Result run = RunCommand(c.arguments, "", {}, c.out);
        EXPECT_EQ(run.exitCode, 1) << c.arguments << "\n" << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.arguments << "\n" << run.err;
        const std::string first = c.says.substr(0, c.says.find(':', 12));
        EXPECT_EQ(run.err.find(first), run.err.rfind(first)) << "said more than once:\n" << run.err;
    }
}

TEST_F(CommandLineTest, RelativePathsLandInTheDirectoryTheCommandRanIn) {
    const std::filesystem::path elsewhere = folder / "elsewhere";
    std::filesystem::create_directories(elsewhere / "pictures");
    const Result run =
        RunCommand("--screenshot pictures/shot.png --at 2 --size 54x96 --events log.jsonl", "", elsewhere);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string png = Read(elsewhere / "pictures" / "shot.png");
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_FALSE(Read(elsewhere / "log.jsonl").empty());
    EXPECT_NE(run.out.find((elsewhere / "pictures" / "shot.png").string()), std::string::npos) << run.out;
}

// A run nobody plays uses a fresh profile of its own and says so; the player's data folder is not touched.
TEST_F(CommandLineTest, RunsNobodyPlaysLeaveThePlayersProfileAlone) {
    const std::filesystem::path data = folder / "data", home = folder / "home";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(home);
    const std::string environment = "XDG_DATA_HOME='" + data.string() + "' HOME='" + home.string() + "'";
    for (const char* arguments : {"--headless --seconds 2 --autoplay", "--screenshot shot.png --at 0.5 --size 54x96"}) {
        const Result run = RunCommand(arguments, environment);
        ASSERT_EQ(run.exitCode, 0) << arguments << "\n" << run.err;
        EXPECT_NE(run.out.find("profile: a fresh one for this run alone"), std::string::npos) << run.out;
        EXPECT_TRUE(std::filesystem::is_empty(data)) << arguments;
        EXPECT_TRUE(std::filesystem::is_empty(home)) << arguments;
    }
    // Named, the folder is used and kept.
    const Result named = RunCommand("--headless --seconds 2 --profile-dir kept", environment);
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "kept" / "profile.db"));
    EXPECT_EQ(named.out.find("fresh one"), std::string::npos) << named.out;
}

TEST_F(CommandLineTest, AMalformedReplayIsRefusedBeforeTheRun) {
    const auto script = Write("bad.replay", "# dodge\n1.0 key Left\n2.0 swipe sideways\n");
    const Result run = Run("--seconds 5 --replay '" + script.string() + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("bad.replay: line 3: swipe takes left, right, up or down, not 'sideways'"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("running"), std::string::npos) << run.out;
}

// Strips the real-time clock, the one field that may differ between two runs of the same script.
std::vector<std::string> WithoutRealTime(const std::string& log) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(log)) {
        nlohmann::json event = nlohmann::json::parse(line);
        event.erase("rt");
        lines.push_back(event.dump());
    }
    return lines;
}

TEST_F(CommandLineTest, AReplayOfARealRunGivesTheSameEventLogTwice) {
    // The run starts itself (there are no menus yet); the script then plays it with keys and swipes until it quits.
    const auto script = Write("run.replay",
                              "# lanes, jumps and rolls with keys and swipes\n"
                              "7.0 key Left\n"
                              "8.5 swipe right\n"
                              "9.0 key Up\n"
                              "10.5 swipe down\n"
                              "12.0 key Right\n"
                              "13.0 swipe up\n"
                              "14.0 tap 270 480\n"
                              "15.0 keydown Left\n"
                              "15.1 keyup Left\n"
                              "16.0 focus lost\n"
                              "16.5 focus gained\n"
                              "18.0 key Right\n"
                              "20.0 key Down\n"
                              "22.0 swipe left\n"
                              "24.0 key Up\n"
                              "30.0 quit\n");
    std::vector<std::string> logs[2];
    for (int i = 0; i < 2; ++i) {
        const std::filesystem::path events = folder / ("events" + std::to_string(i) + ".jsonl");
        const Result run = Run("--seconds 60 --seed 5 --autostart --pref TutorialPlayed=1 --events '" +
                                   events.string() + "' --replay '" + script.string() + "'",
                               "profile" + std::to_string(i));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        logs[i] = WithoutRealTime(Read(events));
    }
    ASSERT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0], logs[1]);
    // A real run: it went live, the script's moves reached the runner, the score and the track moved on, and
    // the quit ended it near its time.
    std::string all;
    for (const std::string& line : logs[0]) all += line + "\n";
    for (const char* wanted : {"\"name\":\"Intro\"", "\"name\":\"Running\"", "\"type\":\"lane\"", "\"type\":\"jump\"",
                               "\"type\":\"roll\"", "\"type\":\"land\"", "\"type\":\"score\""}) {
        EXPECT_NE(all.find(wanted), std::string::npos) << wanted << " missing from\n" << all;
    }
    const nlohmann::json last = nlohmann::json::parse(logs[0].back());
    EXPECT_LT(last["t"].get<double>(), 30.1);
}

TEST_F(CommandLineTest, APadScriptPlaysTheMenusAndTheRunAndTheLogTellsItsDevicesFocusAndSettings) {
    // Play pressed with the pad's A (the focus starts on it), then lanes by d-pad and stick; the pad pulled out
    // mid-run pauses it; back in, A resumes. The options as the command line set them: reduced motion on.
    const auto script = Write("pad.replay",
                              "0.5 pad connect\n"
                              "2.2 pad press a\n"
                              "8.0 pad press dpleft\n"
                              "9.0 pad stick 1 0\n"
                              "9.2 pad stick 0 0\n"
                              "10.0 pad press a\n"
                              "11.0 pad disconnect\n"
                              "12.0 pad connect\n"
                              "12.5 pad press a\n"
                              "20 quit\n");
    const std::filesystem::path events = folder / "events.jsonl";
    // No interstitial on the pause (the network has none to fill), so the pad's A goes to the paused panel.
    const Result run =
        Run("--seconds 30 --pref TutorialPlayed=1 --pref privacypanel=1 --pref option.reducedMotion=1 "
            "--ads nofill:interstitial --events '" +
            events.string() + "' --replay '" + script.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> seen;
    for (const std::string& line : Lines(Read(events))) {
        const nlohmann::json e = nlohmann::json::parse(line);
        const std::string type = e["type"];
        if (type == "input") {
            seen.push_back(std::string("input ") + (e["connected"].get<bool>() ? "connected" : "gone"));
        } else if (type == "phase") {
            seen.push_back("phase " + e["name"].get<std::string>());
        } else if (type == "lane") {
            seen.push_back("lane " + e["side"].get<std::string>());
        } else if (type == "jump") {
            seen.push_back("jump");
        } else if (type == "focus" && e.contains("control")) {
            seen.push_back("focus " + e["control"].get<std::string>());
        }
    }
    const std::vector<std::string> expected = {
        "input connected", "phase Menu", "focus PlayButton", "phase Intro",  "phase Running",      "lane Left",
        "lane Mid",        "jump",       "input gone",       "phase Paused", "focus ResumeButton", "input connected",
        "phase Running"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
}

TEST_F(CommandLineTest, AutoplayStartsTheRunAndPlaysIt) {
    const std::filesystem::path events = folder / "events.jsonl";
    const Result run =
        Run("--seconds 40 --seed 3 --autoplay --report --pref TutorialPlayed=1 --events '" + events.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string log = Read(events);
    EXPECT_NE(log.find("\"name\":\"Running\""), std::string::npos);
    // It played the run with keys: which moves depends on the patches drawn.
    EXPECT_TRUE(log.find("\"type\":\"lane\"") != std::string::npos ||
                log.find("\"type\":\"jump\"") != std::string::npos ||
                log.find("\"type\":\"roll\"") != std::string::npos);
    EXPECT_EQ(log.find("\"type\":\"death\""), std::string::npos) << log;
    const nlohmann::json report = nlohmann::json::parse(Lines(run.out).back());
    EXPECT_GT(report["score"].get<double>(), 100.0);
    // The built-in players' time is reported apart from the game's own frame.
    ASSERT_TRUE(report["pilot_us_p50"].is_number()) << Lines(run.out).back();
    EXPECT_GT(report["pilot_us_p50"].get<double>(), 0.0);
    EXPECT_GE(report["pilot_us_p99"].get<double>(), report["pilot_us_p50"].get<double>());
}

// Ten minutes of autoplay on each of a few seeds, the runs ending and starting again at the default run length:
// the coins collected are banked as they come (the stored balance is the log's last total), every kind of pickup
// is taken on some seed, and the key and mystery-box panels come up at the ends of runs. (Seeds chosen so that
// between them they meet all of it; the adverts the menu pilot watches now and then take real time.)
TEST_F(CommandLineTest, TenMinutesOfAutoplayCollectCoinsAndEveryKindOfPickup) {
    const uint32_t seeds[] = {1, 2, 3, 4};
    std::vector<std::thread> runs;
    std::vector<int> exits(std::size(seeds), -1);
    for (size_t i = 0; i < std::size(seeds); ++i) {
        runs.emplace_back([&, i] {
            const std::string name = "seed" + std::to_string(seeds[i]);
            const std::string command = std::string("'") + LANERUNNER_BINARY + "' --headless --profile-dir '" +
                                        (folder / name).string() + "' --seconds 600 --seed " +
                                        std::to_string(seeds[i]) +
                                        " --autoplay --pref privacypanel=1 --pref TutorialPlayed=1 --events '" +
                                        (folder / (name + ".jsonl")).string() + "' >/dev/null 2>&1";
            const int status = std::system(command.c_str());
            exits[i] = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        });
    }
    for (std::thread& run : runs) run.join();
    std::set<std::string> kinds, panels;
    for (size_t i = 0; i < std::size(seeds); ++i) {
        const std::string name = "seed" + std::to_string(seeds[i]);
        SCOPED_TRACE(name);
        ASSERT_EQ(exits[i], 0);
        int coins = 0;
        int64_t total = -1;
        for (const std::string& line : Lines(Read(folder / (name + ".jsonl")))) {
            const nlohmann::json e = nlohmann::json::parse(line);
            if (e["type"] == "coin") {
                ++coins;
                total = e["total"];
            } else if (e["type"] == "prefs" && e["key"] == "Coins" && e["value"].is_number()) {
                // Coins paid by other means since (an advert's reward, the keys' bonus) are stored as they come too.
                total = e["value"];
            } else if (e["type"] == "pickup") {
                kinds.insert(e["kind"].get<std::string>());
            } else if (e["type"] == "panel" && e["shown"] == true) {
                panels.insert(e["name"].get<std::string>());
            }
        }
        EXPECT_GT(coins, 200);
        auto store = ProfileStore::Open(folder / name);
        ASSERT_TRUE(store);
        EXPECT_EQ(store->GetInt("Coins"), total);
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"doubleCoins", "hoverboard", "jetPack", "keys", "magnet", "mysteryBox",
                                            "powerShoes"}));
    EXPECT_TRUE(panels.count("openKeyPanel"));
    EXPECT_TRUE(panels.count("openMysteryBoxPanel"));
}

// With a short run length the built-in players go through whole runs: the run ends, the scene reloads and the
// next run starts.
TEST_F(CommandLineTest, AutoplayWithARunLengthGoesThroughWholeRuns) {
    const std::filesystem::path events = folder / "events.jsonl";
    const Result run =
        Run("--seconds 150 --seed 3 --autoplay --autoplay-run 5 --pref TutorialPlayed=1 "
            "--pref TotalKeys=0 --events '" +
            events.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> phases;
    for (const std::string& line : Lines(Read(events))) {
        const nlohmann::json e = nlohmann::json::parse(line);
        if (e["type"] == "phase") phases.push_back(e["name"]);
    }
    // No keys: each run is Intro, Running, Dying, ReviveOffer (declined), GameOver, Reloading. The first run's
    // first offer is taken by advert (the run goes on), and the second run is paused once (its interstitial).
    const std::vector<std::string> twoRuns = {"Menu",        "Intro",    "Running",     "Dying",    "ReviveOffer",
                                              "Running",     "Dying",    "ReviveOffer", "GameOver", "Reloading",
                                              "Intro",       "Running",  "Paused",      "Running",  "Dying",
                                              "ReviveOffer", "GameOver", "Reloading",   "Intro"};
    ASSERT_GE(phases.size(), twoRuns.size()) << nlohmann::json(phases).dump();
    phases.resize(twoRuns.size());
    EXPECT_EQ(phases, twoRuns);
}

// On a fresh profile the built-in players go through the tutorial as a player would, into the game over, and
// play again on the endless track.
TEST_F(CommandLineTest, AutoplayOnAFreshProfilePlaysTheTutorialThenANormalRun) {
    const std::filesystem::path events = folder / "events.jsonl";
    const Result run =
        Run("--seconds 120 --seed 3 --autoplay --autoplay-run 5 --pref TotalKeys=0 --events '" + events.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> phases;
    bool playedStored = false;
    int recyclesBeforeReload = 0, recyclesAfter = 0;
    for (const std::string& line : Lines(Read(events))) {
        const nlohmann::json e = nlohmann::json::parse(line);
        if (e["type"] == "phase") phases.push_back(e["name"]);
        if (e["type"] == "prefs" && e["key"] == "TutorialPlayed" && e["value"] == 1) playedStored = true;
        if (e["type"] == "recycle") {
            const bool reloaded = std::find(phases.begin(), phases.end(), "Reloading") != phases.end();
            ++(reloaded ? recyclesAfter : recyclesBeforeReload);
        }
    }
    EXPECT_TRUE(playedStored);
    // The tutorial ends in the game over without a death; the next run is a normal one, with its run length (and
    // the menu pilot's one pause of every second run).
    const std::vector<std::string> expected = {"Menu",    "Intro",  "Running", "GameOver", "Reloading",   "Intro",
                                               "Running", "Paused", "Running", "Dying",    "ReviveOffer", "GameOver"};
    ASSERT_GE(phases.size(), expected.size()) << nlohmann::json(phases).dump();
    phases.resize(expected.size());
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(recyclesBeforeReload, 0);  // the tutorial patch alone
    EXPECT_GT(recyclesAfter, 0);         // the endless track
}

// A fresh player who does exactly what the tutorial's hints say, each a while after it shows (a lesson holds the
// runner until its move comes, so the times need only be late enough), and nothing more: every obstacle of the
// tutorial track is taught, so the run ends at the finish in a game over, with no death, and "TutorialPlayed" stored.
TEST_F(CommandLineTest, AReplayThatFollowsTheTutorialsHintsReachesItsFinish) {
    // The run goes live at 6.3 s; the first lesson holds the runner from about 8.5 s; each later one is reached
    // within its distance from the one before at the start speed of 7.
    const auto script = Write("hints.replay",
                              "10   swipe right  # SWIPE RIGHT: past the train in the middle lane\n"
                              "17   swipe left   # SWIPE LEFT: back past the train in the right lane\n"
                              "24.5 swipe up     # jump the low barrier\n"
                              "29.5 swipe down   # roll under the high barrier\n"
                              "34   swipe right  # SWIPE RIGHT: past the last train\n"
                              "50   quit\n");
    const std::filesystem::path events = folder / "events.jsonl";
    const Result run =
        Run("--seconds 60 --autostart --events '" + events.string() + "' --replay '" + script.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> moves, phases;
    double playedAt = -1.0;
    for (const std::string& line : Lines(Read(events))) {
        const nlohmann::json e = nlohmann::json::parse(line);
        if (e["type"] == "lane") moves.push_back(e["side"]);
        if (e["type"] == "jump" || e["type"] == "roll") moves.push_back(e["type"]);
        if (e["type"] == "phase") phases.push_back(e["name"]);
        if (e["type"] == "prefs" && e["key"] == "TutorialPlayed" && e["value"] == 1 && playedAt < 0.0) {
            playedAt = e["t"];
        }
    }
    // Each move came while its lesson held the runner: none was dropped.
    EXPECT_EQ(moves, (std::vector<std::string>{"Right", "Mid", "jump", "roll", "Right"}));
    EXPECT_EQ(phases, (std::vector<std::string>{"Menu", "Intro", "Running", "GameOver"}));
    // The finish is 35 units after the last lesson, and the run ends 1.5 s after it.
    EXPECT_GT(playedAt, 34.0 + 35.0 / 7.8);
    EXPECT_LT(playedAt, 34.0 + 35.0 / 7.0 + 2.0);
    auto store = ProfileStore::Open(folder / "profile");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("TutorialPlayed"), 1);
}

// The simulated phone's memory reaches the game: the speed ramp runs only on phones with more than 1200 MB.
TEST_F(CommandLineTest, TheSimulatedMemoryDecidesTheSpeedRamp) {
    const std::pair<const char*, bool> cases[] = {{"1024", false}, {"1200", false}, {"4096", true}};
    int run = 0;
    for (const auto& [megabytes, ramps] : cases) {
        const std::filesystem::path events = folder / ("events" + std::to_string(run) + ".jsonl");
        const Result result =
            Run(std::string("--seconds 20 --autostart --pref TutorialPlayed=1 --device-memory ") + megabytes +
                    " --device-model 'Test Phone' --offline --events '" + events.string() + "'",
                "profile" + std::to_string(run++));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string log = Read(events);
        EXPECT_NE(log.find("\"name\":\"Running\""), std::string::npos) << megabytes;
        EXPECT_EQ(log.find("\"type\":\"speed\"") != std::string::npos, ramps) << megabytes << " MB";
    }
}

// The `device` line of a run: the simulated phone's tier and quality, and the tester's level held against it.
TEST_F(CommandLineTest, TheSimulatedPhoneSetsTheTierAndTheQualityLevel) {
    struct Case {
        std::string options;
        int tier, quality, render;
    };
    for (const Case& c : {Case{"--device-memory 2400", 1, 0, 0}, Case{"--device-memory 3500", 3, 3, 3},
                          Case{"--device-memory 8000 --device-model Pixel", 4, 5, 5},
                          Case{"--device-memory 8000 --quality 1", 4, 5, 1}}) {
        SCOPED_TRACE(c.options);
        const std::filesystem::path events = folder / "device.jsonl";
        const Result run = Run("--frames 3 " + c.options + " --events '" + events.string() + "'");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = Lines(Read(events));
        ASSERT_FALSE(lines.empty());
        const nlohmann::json device = nlohmann::json::parse(lines[0]);
        EXPECT_EQ(device["type"], "device");
        EXPECT_EQ(device["tier"], c.tier);
        EXPECT_EQ(device["quality"], c.quality);
        EXPECT_EQ(device["render"], c.render);
    }
}

// A WAV file's samples, interleaved stereo, after checking its header is what --audio-out writes.
std::vector<int16_t> WavSamples(const std::string& bytes) {
    EXPECT_GE(bytes.size(), 44u);
    if (bytes.size() < 44) return {};
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(40), bytes.size() - 44);
    std::vector<int16_t> samples((bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

// RMS between two moments of real time, dB of full scale.
double Level(const std::vector<int16_t>& samples, double from, double to) {
    const auto a = std::min(samples.size(), static_cast<size_t>(from * 44100) * 2);
    const auto b = std::min(samples.size(), static_cast<size_t>(to * 44100) * 2);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return b > a ? 10.0 * std::log10(sum / static_cast<double>(b - a) / (32768.0 * 32768.0) + 1e-12) : -120.0;
}

TEST_F(CommandLineTest, ASeededAutoplayWritesTheSameSoundTwiceLouderAtTheCrashThanBetween) {
    std::string bytes[2];
    std::vector<std::string> events;
    for (int i = 0; i < 2; ++i) {
        const std::filesystem::path wav = folder / ("run" + std::to_string(i) + ".wav");
        const std::filesystem::path log = folder / ("run" + std::to_string(i) + ".jsonl");
        const Result run =
            Run("--seconds 45 --seed 7 --autoplay --autoplay-run 12 --pref TutorialPlayed=1 "
                "--pref privacypanel=1 --audio-out '" +
                    wav.string() + "' --events '" + log.string() + "'",
                "profile" + std::to_string(i));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        bytes[i] = Read(wav);
        if (i == 0) events = Lines(Read(log));
    }
    EXPECT_TRUE(bytes[0] == bytes[1]) << "two runs of the same seed sound different";
    const std::vector<int16_t> samples = WavSamples(bytes[0]);
    EXPECT_NEAR(static_cast<double>(samples.size()) / 2 / 44100, 45.0, 0.05);
    double musicOn = -1, death = -1;
    for (const std::string& line : events) {
        const nlohmann::json e = nlohmann::json::parse(line);
        if (musicOn < 0 && e["type"] == "music" && e["track"] == "gameplay" && e["state"] == "on") musicOn = e["rt"];
        if (death < 0 && e["type"] == "sound" && e["clip"] == "death") death = e["rt"];
    }
    ASSERT_GT(musicOn, 0) << "the run's music never started";
    ASSERT_GT(death, musicOn + 6) << "the autoplay should crash well after the music starts";
    EXPECT_LT(Level(samples, 0.0, 0.5), -90.0) << "the boot scene is silent";
    for (double t = musicOn + 1; t + 1 < death; t += 4) {
        EXPECT_GT(Level(samples, t, t + 1), -40.0) << "silent at " << t << " s while the music plays";
    }
    const double between = Level(samples, death - 2.5, death - 0.5);
    const double crash = Level(samples, death, death + 0.4);
    EXPECT_GT(crash, between + 4.0) << "the crash at " << death << " s is no louder than the run before it";
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_LT(peak, 32767) << "the mix clips";
}

TEST_F(CommandLineTest, ASoundFileThatCannotBeWrittenIsRefusedBeforeTheRun) {
    const Result run = Run("--frames 3 --audio-out '" + (folder / "no-such-folder" / "a.wav").string() + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--audio-out: there is no folder"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace lr::test
