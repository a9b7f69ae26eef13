// The built-in players with the adverts: long autoplay goes through every kind of advert and the reward dispatch
// (a revive, an upgrade, the free coins, the claim), the advert pilot watching each advert to its end.
#include <gtest/gtest.h>

#include <set>

#include "game/autoplay/AdPilot.h"
#include "game/autoplay/MenuPilot.h"
#include "game/autoplay/RunPilot.h"
#include "support/AdsFixture.h"

namespace lr::test {
namespace {

class AdsPilotTest : public AdsFixture {
protected:
    AdsPilotTest() : AdsFixture({.privacyAccepted = false}) {}
};

TEST_F(AdsPilotTest, AutoplayWatchesAdvertsForARevivesAnUpgradeTheFreeCoinsAndTheClaim) {
    MenuPilot& menus = MenuPilot::AddTo(driver.engine());
    RunPilot runs(driver.engine(), input());
    runs.runSeconds = 20.0;
    AdPilot adverts(driver.engine());
    Launch();
    auto kindsGranted = [&] {
        const std::vector<std::string> granted = Rewards();
        return std::set<std::string>(granted.begin(), granted.end());
    };
    auto upgraded = [&] {
        for (const std::string& kind : kindsGranted()) {
            if (kind.size() > 7 && kind.compare(kind.size() - 7, 7, "Upgrade") == 0) return true;
        }
        return false;
    };
    RunUntil(
        [&] {
            return kindsGranted().size() >= 4 && upgraded() && AdEvents("appopen", "show") >= 1 &&
                   AdEvents("interstitial", "show") >= 1;
        },
        1500.0);
    const std::vector<std::string> rewards = Rewards();
    const std::set<std::string> kinds = kindsGranted();
    SCOPED_TRACE(::testing::Message() << "runs started " << menus.runsStarted << ", ended " << menus.runsEnded
                                      << ", adverts asked for " << menus.advertsAskedFor << ", returns "
                                      << menus.returns << ", upgrades bought " << menus.upgradesBought
                                      << ", characters bought " << menus.charactersBought);
    EXPECT_TRUE(kinds.count("isReviveVideo"));
    EXPECT_TRUE(kinds.count("addFreeCoins"));
    EXPECT_TRUE(kinds.count("isWatchVideoClaim"));
    EXPECT_TRUE(upgraded()) << "an upgrade by advert";
    EXPECT_GE(AdEvents("interstitial", "show"), 1) << "the pauses";
    EXPECT_GE(adverts.closed, 5);
    EXPECT_GE(menus.advertsAskedFor, 4);
    EXPECT_GE(menus.returns, 1);
    // Every advert shown that paid paid once.
    EXPECT_EQ(AdEvents("rewarded", "earned_reward"), static_cast<int>(rewards.size()));
}

}  // namespace
}  // namespace lr::test
