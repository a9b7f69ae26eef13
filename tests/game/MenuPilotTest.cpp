// The menu pilot takes the menus as a player would: a headless game from a first start goes through whole runs,
// scene reloads included.
#include <nlohmann/json.hpp>

#include "game/ProfileKeys.h"
#include "game/autoplay/MenuPilot.h"
#include "game/autoplay/RunPilot.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/gui/UiPointer.h"
#include "platform/services/ProfileStore.h"
#include "support/MenuFixture.h"

namespace lr::test {
namespace {

// Stands in for the player's run: each stretch of running ends in a crash two seconds after it goes live.
class CrashAfterTwoSeconds : public Component {
public:
    double liveSince = -1.0;
    void OnFrame() override {
        GameController* controller = GameController::manager;
        Character* runner = Character::main;
        if (!controller || !runner || !controller->isInGame || runner->Dead) {
            liveSince = -1.0;
            return;
        }
        if (liveSince < 0) liveSince = Time::Now();
        if (Time::Now() - liveSince > 2.0) runner->DeathPlayer("death_bounce");
    }
};

class MenuPilotTest : public MenuFixture {
protected:
    MenuPilotTest() : MenuFixture(MenuOptions{.privacyAccepted = false, .keys = 2}) {}
};

TEST_F(MenuPilotTest, FromAFirstStartItPlaysRunAfterRunRevivingWhileItHasKeys) {
    MenuPilot& pilot = MenuPilot::AddTo(driver.engine());
    GameObject* crasher = driver.engine().CreateObject("crasher");
    driver.engine().KeepAlive(crasher);
    crasher->AddComponent<CrashAfterTwoSeconds>();
    LoadMenus();
    ASSERT_TRUE(RunUntil([&] { return pilot.runsEnded >= 3; }, 240.0));
    EXPECT_EQ(pilot.privacyAccepted, 1);
    EXPECT_EQ(driver.profile()->GetInt(keys::kPrivacyPanel), 1);
    EXPECT_EQ(pilot.revivesByKey, 2);
    EXPECT_EQ(driver.profile()->GetInt(keys::kTotalKeys), 0);
    EXPECT_EQ(pilot.revivesDeclined, 3);
    EXPECT_EQ(pilot.runsStarted, 4);  // play on the menu once, then play again from each death panel
    // The third play again is under way: through the reload and into the intro without the menu.
    ASSERT_TRUE(RunUntil([&] { return GameController::manager && GameController::manager->isInGame; }, 10.0));
    EXPECT_FALSE(IsShown(ui().mainMenuPanel));
}

// With coins to spend the pilot shops: on a first start it types its name, then buys the cheapest character it
// does not own and plays it from the character screen; after a run whose balance still buys an upgrade it goes home
// instead of playing again, buys the cheapest upgrade and plays.
class ShoppingPilotTest : public MenuFixture {
protected:
    ShoppingPilotTest() : MenuFixture(MenuOptions{.privacyAccepted = false, .keys = 0}) {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                const nlohmann::json event = nlohmann::json::parse(line);
                if (event["type"] == "purchase") static_cast<ShoppingPilotTest*>(self)->purchases.push_back(event);
            },
            this);
    }
    ~ShoppingPilotTest() override { EventLog::Close(); }

    std::vector<nlohmann::json> purchases;
};

TEST_F(ShoppingPilotTest, ItTypesANameBuysACharacterAndThenAnUpgrade) {
    MenuPilot& pilot = MenuPilot::AddTo(driver.engine(), driver.uiPointer()->ScreenSize());
    GameObject* crasher = driver.engine().CreateObject("crasher");
    driver.engine().KeepAlive(crasher);
    crasher->AddComponent<CrashAfterTwoSeconds>();
    driver.profile()->SetInt(keys::kCoins, 3300);
    LoadMenus();
    const int characterPrice = controller().characterPrice[1];
    ASSERT_TRUE(RunUntil([&] { return pilot.charactersBought == 1 && controller().isInGame; }, 60.0));
    EXPECT_EQ(pilot.namesTyped, 1);
    EXPECT_EQ(driver.profile()->GetString(keys::kUserName), pilot.name);
    EXPECT_EQ(driver.profile()->GetInt(keys::kPlayerUnlocked1), 1);
    EXPECT_EQ(driver.profile()->GetInt(keys::kSelectedPlayer), 1);
    EXPECT_TRUE(IsShown(controller().gameplayChracters[1]));  // the bought character runs
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0]["what"], "character:1");
    EXPECT_EQ(purchases[0]["balance"], 3300 - characterPrice);

    ASSERT_TRUE(RunUntil([&] { return pilot.upgradesBought == 1 && controller().isInGame; }, 60.0));
    EXPECT_EQ(driver.profile()->GetInt(keys::kMagnetUpgradeTimes), 2);
    ASSERT_EQ(purchases.size(), 2u);
    EXPECT_EQ(purchases[1]["what"], "upgrade:magnet");
    EXPECT_EQ(purchases[1]["price"], ui().upgradePrices[1]);
    EXPECT_TRUE(IsShown(controller().gameplayChracters[1]));
    // While nothing more is affordable the death panel plays again (runs of two seconds gather a few coins).
    const int ended = pilot.runsEnded;
    ASSERT_TRUE(RunUntil([&] { return pilot.runsEnded > ended && controller().isInGame; }, 60.0));
    if (controller().Coin < ui().upgradePrices[1]) {
        EXPECT_EQ(pilot.upgradesBought, 1);
        EXPECT_FALSE(IsShown(ui().mainMenuPanel));
    }
}

// The two built-in players together, as `--autoplay` runs them: the run pilot lets go after a short run length, so
// the runner dies at the next obstacle; the menu pilot revives with the one key, declines the next offer, plays
// again, and the reloaded scene's run gets a fresh run length.
class AutoplayRunsTest : public MenuFixture {
protected:
    AutoplayRunsTest() : MenuFixture(MenuOptions{.privacyAccepted = true, .keys = 1}) {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                static_cast<AutoplayRunsTest*>(self)->events.push_back(nlohmann::json::parse(line));
            },
            this);
    }
    ~AutoplayRunsTest() override { EventLog::Close(); }

    std::vector<nlohmann::json> Phases() const {
        std::vector<nlohmann::json> out;
        for (const nlohmann::json& e : events) {
            if (e["type"] == "phase") out.push_back(e);
        }
        return out;
    }

    std::vector<nlohmann::json> events;
};

TEST_F(AutoplayRunsTest, TheRunPilotLetsGoAfterItsRunLengthAndTheGameGoesThroughWholeRuns) {
    constexpr double kRunSeconds = 12.0;
    MenuPilot& menus = MenuPilot::AddTo(driver.engine());
    RunPilot pilot(driver.engine(), input());
    pilot.runSeconds = kRunSeconds;
    LoadMenus();
    // Two whole runs, and the third under way after its reload.
    ASSERT_TRUE(RunUntil([&] { return menus.runsEnded >= 2 && controller().isInGame; }, 400.0))
        << "runs ended " << menus.runsEnded;
    EXPECT_EQ(menus.revivesByKey, 1);
    EXPECT_EQ(menus.revivesDeclined, 2);
    EXPECT_LT(pilot.RunClock(), kRunSeconds);  // the third run's clock started again

    const std::vector<nlohmann::json> phases = Phases();
    std::vector<std::string> names;
    for (const nlohmann::json& e : phases) names.push_back(e["name"]);
    const std::vector<std::string> wholeRuns = {"Menu",  // the first start
                                                "Intro",    "Running",   "Dying",       "ReviveOffer",
                                                "Running",  "Dying",     "ReviveOffer",  // revived with the key
                                                "GameOver", "Reloading",                 // declined, play again
                                                "Intro",    "Running",   "Dying",       "ReviveOffer",
                                                "GameOver", "Reloading",  // no key left
                                                "Intro",    "Running"};
    EXPECT_EQ(names, wholeRuns);
    // Each run's first death comes once the pilot has let go, at least the run length after the run went live
    // (the opening patches hold little to run into, so it may take a while); the revived runner, already let go
    // of, heads for the nearest wall or vehicle and dies within seconds, once past the patch it was revived on:
    // the revive ends every power-up, the jet pack's landing step too, which clears that patch's obstacles.
    for (const size_t running : {size_t{2}, size_t{11}}) {
        ASSERT_GT(phases.size(), running + 1);
        const double died = phases[running + 1]["t"].get<double>() - phases[running]["t"].get<double>();
        EXPECT_GE(died, kRunSeconds) << "run from phase " << running;
        EXPECT_LT(died, kRunSeconds + 40.0) << "run from phase " << running;
    }
    const double revivedFor = phases[6]["t"].get<double>() - phases[5]["t"].get<double>();
    EXPECT_LT(revivedFor, 20.0);
    // The log goes on across the reloads, its frames never going back.
    for (size_t i = 1; i < events.size(); ++i) {
        EXPECT_GE(events[i]["frame"].get<int64_t>(), events[i - 1]["frame"].get<int64_t>());
    }
}

}  // namespace
}  // namespace lr::test
