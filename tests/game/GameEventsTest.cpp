// The event log of a real run: the phases in order, the score once a second, each speed step, the moves, the
// death, and the profile writes, with the names QA scripts rely on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pickups/PowerUpsManager.h"
#include "platform/core/EventLog.h"
#include "support/RunFixture.h"
#include "world/EnvironmentGenerator.h"

namespace lr::test {
namespace {

class GameEventsTest : public RunFixture {
protected:
    GameEventsTest() {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                static_cast<GameEventsTest*>(self)->events.push_back(nlohmann::json::parse(line));
            },
            this);
    }
    ~GameEventsTest() override { EventLog::Close(); }

    std::vector<nlohmann::json> Of(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (const nlohmann::json& e : events) {
            if (e["type"] == type) out.push_back(e);
        }
        return out;
    }
    std::vector<std::string> Phases() const {
        std::vector<std::string> out;
        for (const nlohmann::json& e : Of("phase")) out.push_back(e["name"]);
        return out;
    }

    std::vector<nlohmann::json> events;
};

TEST_F(GameEventsTest, ARunFromTheMenuToGameOver) {
    LoadGame();
    auto* ring = driver.engine().CreateObject("ring")->AddComponent<Image>();
    controller().timerImageReset = ring;
    Step();
    EXPECT_EQ(Phases(), (std::vector<std::string>{"Menu"}));
    StartRun();
    EXPECT_EQ(Phases(), (std::vector<std::string>{"Menu", "Intro", "Running"}));
    const size_t before = Of("score").size();
    const double live = Time::Now();
    Press(Key::Left);
    Press(Key::Up);
    RunFor(12.0);
    // A score line on each whole second of game time while the run is live, in whole points, never falling.
    const std::vector<nlohmann::json> scores = Of("score");
    ASSERT_GE(scores.size() - before, 11u);
    for (size_t i = before + 1; i < scores.size(); ++i) {
        EXPECT_NEAR(scores[i]["t"].get<double>() - scores[i - 1]["t"].get<double>(), 1.0, 0.02);
        EXPECT_GE(scores[i]["value"].get<int64_t>(), scores[i - 1]["value"].get<int64_t>());
    }
    EXPECT_NEAR(scores.back()["value"].get<double>(), std::trunc(controller().Score), 200.0);
    // The first speed step comes 5 s into the run.
    const std::vector<nlohmann::json> speeds = Of("speed");
    ASSERT_FALSE(speeds.empty());
    EXPECT_NEAR(speeds[0]["t"].get<double>() - live, 5.0, 0.1);
    EXPECT_NEAR(speeds[0]["value"].get<double>(), 7.8, 1e-4);
    ASSERT_FALSE(Of("lane").empty());
    EXPECT_EQ(Of("lane")[0]["side"], "Left");
    EXPECT_FALSE(Of("jump").empty());
    EXPECT_FALSE(Of("land").empty());

    runner().DeathPlayer("death_bounce");
    ASSERT_TRUE(RunUntil([&] { return controller().isDiedOnce; }, 12.0));
    const std::vector<nlohmann::json> deaths = Of("death");
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0]["anim"], "death_bounce");
    EXPECT_EQ(Phases(), (std::vector<std::string>{"Menu", "Intro", "Running", "Dying", "ReviveOffer", "GameOver"}));
    // The run's high score is written, and the write is logged with its value.
    bool highScore = false;
    for (const nlohmann::json& e : Of("prefs")) {
        if (e["key"] == "HighScore") highScore = std::abs(e["value"].get<double>() - controller().Score) < 1.0;
    }
    EXPECT_TRUE(highScore);
    // Nothing is logged after the run but the scene's own clocks running on.
    EXPECT_EQ(Of("score").size(), scores.size());
}

TEST_F(GameEventsTest, EveryLineCarriesTheFramesClocks) {
    LoadGame();
    StartRun();
    RunFor(2.0);
    ASSERT_FALSE(events.empty());
    uint64_t lastFrame = 0;
    for (const nlohmann::json& e : events) {
        for (const char* key : {"t", "rt", "frame", "type"}) EXPECT_TRUE(e.contains(key)) << e.dump();
        EXPECT_GE(e["frame"].get<uint64_t>(), lastFrame);
        lastFrame = e["frame"].get<uint64_t>();
    }
}

TEST_F(GameEventsTest, PlacementsAndPowerUpsAreLoggedAndOnlyRealChangesOfAPowerUpMakeALine) {
    LoadGame();
    StartRun();
    PowerUpsManager& manager = *PowerUpsManager::ins;
    manager.powerUpInstantiateTime = 0.0f;
    Step();
    const std::vector<nlohmann::json> placed = Of("placed");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]["patch"], EnvironmentGenerator::ins->latestEnvironment->name);
    EXPECT_FALSE(placed[0]["kind"].get<std::string>().empty());

    runner().EnableMagnet();
    runner().EnableMagnet();               // already on: no second line
    runner().DeathPlayer("death_bounce");  // ends the magnet, and runs the ends of three power-ups that are off
    const std::vector<nlohmann::json> powerUps = Of("powerup");
    ASSERT_EQ(powerUps.size(), 2u);
    EXPECT_EQ(powerUps[0]["name"], "magnet");
    EXPECT_EQ(powerUps[0]["on"], true);
    EXPECT_EQ(powerUps[1]["name"], "magnet");
    EXPECT_EQ(powerUps[1]["on"], false);
}

}  // namespace
}  // namespace lr::test
