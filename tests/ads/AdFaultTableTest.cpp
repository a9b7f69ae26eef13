// Each fault a tester can ask for (--ads) on a revive by advert, an upgrade by advert and the free coins by advert
// (the last two are the player's beyond their scene), played as a player would: ask, watch to the end and close
// whatever shows, then go on. Whatever the network does: no crash, no reward twice, none lost when the advert
// played to its end, none when it was closed before.
#include <cctype>
#include <ostream>

#include <gtest/gtest.h>

#include "game/ProfileKeys.h"
#include "game/autoplay/AdPilot.h"
#include "platform/services/Device.h"
#include "support/AdsFixture.h"

namespace lr::test {
namespace {

struct FaultRow {
    const char* faults;
    bool shows;        // a rewarded advert comes up
    bool pays;         // and plays to its end, paying
    bool afterReload;  // its callbacks come only after the scene was reloaded
};

// The row by its faults in a test's report, not as bytes.
void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.faults; }

class AdsFaultTest : public AdsFixture, public ::testing::WithParamInterface<FaultRow> {
protected:
    AdsFaultTest() : AdsFixture({.faults = Faults(GetParam().faults)}), player(driver.engine()) {}

    // Whatever comes up is watched to its end and closed, by the player in front of the screen (the advert
    // pilot), this advert and any that follows (an app-open advert whose skip the lost callbacks never asked for).
    void WatchWhateverShows() {
        shows = WaitForFullScreen(2.0);
        RunUntil([&] { return !FullScreenUp() && !driver.engine().Suspended(); }, 60.0);
        RunFor(0.5);
    }
    int Count(const std::string& granted) const {
        int n = 0;
        for (const std::string& r : Rewards()) n += r == granted;
        return n;
    }
    // Home, through the reload, to the new scene's menu.
    void GoHome() {
        const uint64_t loads = driver.engine().SceneLoadCount();
        controller().HomeFunction();
        ASSERT_TRUE(RunUntil(
            [&] { return driver.engine().SceneLoadCount() > loads && UIManager::ins && IsShown(ui().mainMenuPanel); },
            10.0));
    }

    AdPilot player;
    bool shows = false;
};

TEST_P(AdsFaultTest, AReviveByAdvert) {
    const FaultRow& row = GetParam();
    Launch();
    ASSERT_TRUE(RunUntil([&] { return ads().isAdsInilized; }, 10.0));
    RunFor(12.0);  // the rewarded advert's load, slow or not
    StartRun();
    const int keys = controller().availableKeys;
    DieAndWaitForTheOffer();
    ASSERT_TRUE(Click(controller().watchAdButtonRevive));
    WatchWhateverShows();
    EXPECT_EQ(shows, row.shows);
    // The countdown runs on; a reward that comes within it revives.
    RunUntil([&] { return controller().isInGame || IsShown(ui().deathPanel); }, 15.0);
    const bool revived = controller().isInGame && !controller().isDied;
    EXPECT_EQ(revived, row.pays && !row.afterReload);
    EXPECT_EQ(controller().availableKeys, keys) << "an advert's revive costs no key, and none was pressed";
    EXPECT_LE(Count("isReviveVideo"), 1) << "never twice";
    if (row.afterReload) {
        // The run ends; the player goes home; only then do the callbacks come: nothing to revive any more.
        ASSERT_TRUE(RunUntil([&] { return controller().isGameEnd && !IsShown(ui().revivePanel); }, 20.0));
        GoHome();
        RunFor(2.0);
        EXPECT_FALSE(controller().isInGame);
        EXPECT_EQ(Count("isReviveVideo"), 0);
    }
    EXPECT_EQ(Count("isReviveVideo"), revived ? 1 : 0);
    EXPECT_TRUE(Device::NetworkReachable() || std::string(row.faults).find("offline") != std::string::npos);
}

TEST_P(AdsFaultTest, TheFreeCoinsByAdvert) {
    const FaultRow& row = GetParam();
    Launch();
    ASSERT_TRUE(RunUntil([&] { return ads().isAdsInilized; }, 10.0));
    RunFor(12.0);
    const int before = Profile::GetInt(keys::kCoins);
    ui().Add1000Coins();
    WatchWhateverShows();
    EXPECT_EQ(shows, row.shows);
    RunFor(5.0);  // late callbacks come
    if (row.afterReload) {
        EXPECT_EQ(Profile::GetInt(keys::kCoins), before) << "nothing yet";
        GoHome();
        RunFor(2.0);
    }
    // Watched to its end, the coins are the player's even once their scene has gone; closed early, never.
    EXPECT_EQ(Profile::GetInt(keys::kCoins), before + (row.pays ? UIManager::kFreeCoins : 0));
    EXPECT_EQ(Count("addFreeCoins"), row.pays ? 1 : 0);
}

TEST_P(AdsFaultTest, AnUpgradeByAdvert) {
    const FaultRow& row = GetParam();
    const UIManager::UpgradeFamily& magnet = UIManager::UpgradeFamilies()[0];
    Launch();
    ASSERT_TRUE(RunUntil([&] { return ads().isAdsInilized && ui().UpgradesLoaded(); }, 10.0));
    RunFor(12.0);
    const int32_t before = ui().*magnet.level;
    ui().WatchAdMagnet();
    WatchWhateverShows();
    EXPECT_EQ(shows, row.shows);
    RunFor(5.0);
    if (row.afterReload) {
        EXPECT_EQ(ui().*magnet.level, before) << "nothing yet";
        GoHome();
        RunFor(2.0);
        ASSERT_TRUE(ui().UpgradesLoaded());
    }
    // Watched to its end, the level is the player's, stored, even once its scene has gone; closed early, never.
    EXPECT_EQ(ui().*magnet.level, before + (row.pays ? 1 : 0));
    EXPECT_EQ(Profile::GetInt(magnet.levelKey), ui().*magnet.level);
    EXPECT_EQ(Count("isMagnetUpgrade"), row.pays ? 1 : 0);
    if (row.pays) {
        EXPECT_FALSE(ui().*magnet.pending) << "cleared with the grant";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, AdsFaultTest,
                         ::testing::Values(FaultRow{"none", true, true, false}, FaultRow{"nofill", false, false, false},
                                           FaultRow{"slow=6", true, true, false},
                                           FaultRow{"noshow", false, false, false},
                                           FaultRow{"late=3", true, true, false}, FaultRow{"twice", true, true, false},
                                           FaultRow{"reload", true, true, true},
                                           FaultRow{"offline=20", true, true, false},
                                           FaultRow{"closeearly", true, false, false}),
                         [](const ::testing::TestParamInfo<FaultRow>& row) {
                             std::string name;
                             for (const char* c = row.param.faults; *c; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace lr::test
