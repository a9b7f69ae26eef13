// Lane Runner: the app. Parses the command line, reads the content, opens the profile and runs the game.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Options.h"
#include "app/RunSession.h"
#include "app/WindowRun.h"
#include "game/GameController.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/render/RenderQuality.h"
#include "platform/services/DataFolder.h"
#include "platform/services/ProfileStore.h"
#include "runner/Character.h"
#include "scenes/GameScenes.h"

namespace {

// The picture size replays address in the headless game (the window's default portrait size).
constexpr glm::vec2 kHeadlessScreen{540.0f, 960.0f};

// At the end of a headless run: one line about it for whoever ran it, and the details for developers in the log.
void Summary(lr::HeadlessDriver& driver) {
    const lr::GameController* controller = lr::GameController::manager;
    const lr::Character* runner = lr::Character::main;
    std::printf("ran %llu frames, %.1f s of game time", static_cast<unsigned long long>(lr::Time::FrameCount()),
                lr::Time::Now());
    if (controller && runner) {
        std::printf("; score %.0f, high score %.0f%s", controller->Score, controller->highScore,
                    runner->Dead ? ", the runner is down" : "");
    }
    std::printf("\n");
    std::fflush(stdout);
    lr::LogDebug("%llu physics steps", static_cast<unsigned long long>(driver.engine().PhysicsStepCount()));
    if (controller && runner) {
        const glm::vec3 at = runner->transform().Position();
        lr::LogDebug("scene %d: score %.0f, high score %.0f, game speed %.1f, runner at (%.2f, %.2f, %.1f)%s",
                     driver.engine().ActiveSceneIndex(), controller->Score, controller->highScore,
                     lr::GameController::GameSpeed, at.x, at.y, at.z, runner->Dead ? ", dead" : "");
    }
}

// The profile folder of this run: the one named (--profile-dir, else $LANERUNNER_PROFILE_DIR); else the player's own
// for a run a player plays; else none, and the run gets a fresh temporary profile that is removed at exit, so that
// a tester's run never spends the player's keys and the player's progress never changes what a test run does.
// `temporary` tells which; false with an empty folder when the player's folder cannot be had.
std::filesystem::path RunProfileFolder(const lr::Options& options, bool& temporary) {
    temporary = false;
    if (!options.profileDir.empty()) return options.profileDir;
    if (const char* named = std::getenv(lr::kProfileDirVariable); named && *named) {
        std::error_code failure;
        const std::filesystem::path absolute = std::filesystem::absolute(named, failure);
        return failure ? std::filesystem::path(named) : absolute;
    }
    if (lr::IsPlayed(options)) return lr::ProfileFolder({});
    temporary = true;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<lr::Options> options = lr::ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(lr::UsageText(), stdout);
        return 0;
    }
    if (!lr::ResolvePaths(*options, error)) {
        std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
        return 2;
    }

    std::optional<lr::SceneContent> content = lr::LoadSceneContent(error);
    if (!content) {
        std::fprintf(stderr, "lanerunner: bad content: %s\n", error.c_str());
        return 1;
    }
    bool temporaryProfile = false;
    const std::filesystem::path folder = RunProfileFolder(*options, temporaryProfile);
    if (folder.empty() && !temporaryProfile) return 1;

    auto session = std::make_unique<lr::RunSession>(*options);
    if (!session->Prepare(error)) {
        std::fprintf(stderr, "lanerunner: %s\n", error.c_str());
        return 2;
    }
    // With --report the one line on standard output is the report's; the rest goes to the error stream.
    std::FILE* talk = options->report ? stderr : stdout;
    if (temporaryProfile) {
        std::fprintf(talk,
                     "profile: a fresh one for this run alone, removed at exit (runs nobody plays leave the player's "
                     "profile alone; --profile-dir DIR keeps one)\n");
    }
#ifdef __EMSCRIPTEN__
    // In a browser page the page's animation frames run the game after main has returned.
    return lr::StartInBrowser(*options, std::move(*content), folder, std::move(session));
#endif
    if (lr::WantsRenderer(*options)) {
        const int code = lr::RunWithRenderer(*options, std::move(*content), folder, *session);
        const bool written = session->Finish();
        return code != 0 ? code : written ? 0 : 1;
    }
    std::fprintf(talk, "Lane Runner: running headless, %.0f s at %.4f s a frame, seed %u\n", options->seconds,
                 options->frameTime, options->seed);
    if (!temporaryProfile) std::fprintf(talk, "profile: %s\n", (folder / "profile.db").c_str());

    lr::HeadlessConfig config;
    config.seed = options->seed;
    config.frameTime = options->frameTime;
    config.profileFolder = folder;
    config.services = true;
    config.systemMemoryMB = options->deviceMemoryMB;
    config.adFaults = options->adFaults;
    config.audioMix = !options->audioOut.empty();
    config.screenSize = glm::vec2(static_cast<float>(options->width), static_cast<float>(options->height));
    lr::HeadlessDriver driver(config);
    if (!driver.profile()) return 1;
    // No renderer here, but the device line of the event log shows the level a tester holds (the engine's).
    if (options->quality >= 0) lr::QualitySettings::Pin(options->quality);
    session->Begin(driver.engine(), *driver.input(), kHeadlessScreen);
    lr::RegisterScenes(driver.engine(), std::make_shared<const lr::SceneContent>(std::move(*content)));
    driver.engine().LoadScene(lr::kBootScene);

    // The session's frame limit ends the run too, should the frame clock ever fail to reach the end.
    const double end = options->seconds - 1e-9;
    while (lr::Time::RealNow() < end) {
        const auto start = std::chrono::steady_clock::now();
        driver.Step();
        const double micros =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (!session->AfterFrame(micros)) break;
    }
    if (!options->report) Summary(driver);
    return session->Finish() ? 0 : 1;
}
