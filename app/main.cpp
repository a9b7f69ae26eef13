// Lane Runner: the app. Parses the command line, opens the profile and runs the game.
#include <cstdio>
#include <string>

#include "app/Options.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/ProfileStore.h"
#include "platform/headless/HeadlessDriver.h"

int main(int argc, char** argv) {
    std::string error;
    std::optional<lr::Options> options = lr::ParseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "lanerunner: %s\n%s", error.c_str(), lr::UsageText());
        return 2;
    }
    if (options->help) {
        std::fputs(lr::UsageText(), stdout);
        return 0;
    }

    const std::filesystem::path folder = lr::ProfileFolder(options->profileDir);
    if (folder.empty()) return 1;

    std::printf("Lane Runner: running headless (no window build yet), %.0f s at %.4f s a frame, seed %u\n",
                options->seconds, options->frameTime, options->seed);
    std::printf("profile: %s\n", (folder / "profile.db").c_str());

    lr::HeadlessConfig config;
    config.seed = options->seed;
    config.frameTime = options->frameTime;
    config.profileFolder = folder;
    lr::HeadlessDriver driver(config);
    if (!driver.profile()) return 1;

    driver.RunFor(options->seconds);
    std::printf("ran %llu frames, %llu physics steps, %.1f s of game time\n",
                static_cast<unsigned long long>(lr::Time::FrameCount()),
                static_cast<unsigned long long>(driver.engine().PhysicsStepCount()), lr::Time::Now());
    return 0;
}
