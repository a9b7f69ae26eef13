// The menu pilot takes the menus as a player would: a headless game from a first start goes through whole runs,
// scene reloads included.
#include "game/ProfileKeys.h"
#include "game/autoplay/MenuPilot.h"
#include "platform/Engine.h"
#include "platform/ProfileStore.h"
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

}  // namespace
}  // namespace lr::test
