// The built-in player on the real game scene: it must survive long runs on the generated track, at the speeds the
// ramp reaches, pressing only keys.
#include <gtest/gtest.h>

#include "game/autoplay/RunPilot.h"
#include "platform/core/EventLog.h"
#include "support/RunFixture.h"
#include "world/ObstacleManager.h"

namespace lr::test {
namespace {

struct Counts {
    int lanes = 0, jumps = 0, rolls = 0, stumbles = 0, recycles = 0;
    std::string lastStumble;
};

void Count(std::string_view line, void* context) {
    auto& counts = *static_cast<Counts*>(context);
    auto is = [&](std::string_view type) {
        return line.find("\"type\":\"" + std::string(type) + "\"") != std::string_view::npos;
    };
    if (is("lane")) ++counts.lanes;
    if (is("jump")) ++counts.jumps;
    if (is("roll")) ++counts.rolls;
    if (is("recycle")) ++counts.recycles;
    if (is("stumble")) {
        ++counts.stumbles;
        counts.lastStumble = line;
    }
}

class RunPilotSurvival : public RunFixture, public ::testing::WithParamInterface<uint32_t> {
protected:
    RunPilotSurvival() : RunFixture(RunOptions{GetParam()}) {}
    ~RunPilotSurvival() override { EventLog::Close(); }
};

TEST_P(RunPilotSurvival, LivesThreeMinutesOfTheGeneratedTrack) {
    Counts counts;
    EventLog::OpenSink(Count, &counts);
    RunPilot pilot(driver.engine(), input());
    LoadGame();
    StartRun();
    const double start = Time::Now();
    const float startZ = runner().transform().Position().z;
    const bool died = RunUntil([&] { return runner().Dead || Time::Now() - start >= 180.0; }, 200.0) && runner().Dead;
    EXPECT_FALSE(died) << "died after " << Time::Now() - start << " s at speed " << GameController::GameSpeed
                       << ", runner at z " << runner().transform().Position().z << ", last stumble "
                       << counts.lastStumble;
    EXPECT_GE(Time::Now() - start, 180.0);
    // It ran the track patch after patch (the world shift moves the runner back, so the distance is a floor) at
    // the speeds the ramp reaches, and it played: it jumped or rolled or changed lanes (which of them depends on
    // the patches drawn).
    EXPECT_GE(counts.recycles, 10) << counts.recycles;
    EXPECT_GT(runner().transform().Position().z - startZ, 500.0f);
    EXPECT_GT(GameController::GameSpeed, 12.0f);
    EXPECT_GE(counts.lanes + counts.jumps + counts.rolls, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RunPilotSurvival, ::testing::Values(1u, 7u, 2026u));

// Past the starting score every patch laid draws its easy, medium or hard obstacles: trains in every lane,
// ramps onto roofs, oncoming trains and barriers to roll under.
class RunPilotHardTrack : public RunPilotSurvival {};

TEST_P(RunPilotHardTrack, LivesThreeMinutesOfTheHarderGroups) {
    Counts counts;
    EventLog::OpenSink(Count, &counts);
    RunPilot pilot(driver.engine(), input());
    LoadGame();
    StartRun();
    controller().Score = ObstacleManager::kStartingScoreLimit + 1.0f;
    const double start = Time::Now();
    RunUntil([&] { return runner().Dead || Time::Now() - start >= 180.0; }, 200.0);
    EXPECT_FALSE(runner().Dead) << "died after " << Time::Now() - start << " s at speed " << GameController::GameSpeed
                                << ", last stumble " << counts.lastStumble;
    EXPECT_GE(counts.recycles, 10) << counts.recycles;
    EXPECT_GE(counts.lanes, 3) << counts.lanes;
    EXPECT_GE(counts.jumps + counts.rolls, 5);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RunPilotHardTrack, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

}  // namespace
}  // namespace lr::test
