// The ad manager on the real game: started from the first scene, on the simulated network, clicked as a player
// would. The device tables, consent, the banner, the interstitial on pause, rewarded adverts and their panels,
// the reward dispatch, focus and time scales, and the manager's life across scene loads.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/deviceinfo.h"
#include "game/ProfileKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/gui/UiFocus.h"
#include "platform/services/Device.h"
#include "support/AdsFixture.h"

namespace lr::test {
namespace {

// --- The device decides ------------------------------------------------------------------------------------------

struct DeviceCase {
    int memory;
    bool adverts;  // the SDK is initialised and adverts are asked for
    bool capable;  // deviceRamCapability after the initialisation step
};

void PrintTo(const DeviceCase& row, std::ostream* out) { *out << row.memory << " MB"; }

class AdsDeviceTest : public AdsFixture, public ::testing::WithParamInterface<DeviceCase> {
protected:
    AdsDeviceTest() : AdsFixture({.memoryMB = GetParam().memory}) {}
};

TEST_P(AdsDeviceTest, TierAndMemoryDecideAdvertsAndTheCapablePhoneFlag) {
    const DeviceCase& c = GetParam();
    driver.engine().LoadScene(0);
    RunFor(1.0);
    EXPECT_TRUE(static_cast<bool>(_ads_manager::deviceRamCapability)) << "true until the initialisation step";
    Launch();
    RunFor(6.0);
    EXPECT_EQ(ads().canshowAdsOnRamCheck, c.adverts);
    EXPECT_EQ(ads().isAdsInilized, c.adverts);
    EXPECT_EQ(static_cast<bool>(_ads_manager::deviceRamCapability), c.capable);
    EXPECT_EQ(AdEvents("all", "initialize"), c.adverts ? 1 : 0);
    int requested = 0;  // the app-open advert goes by memory alone (2401 MB), not by the tier
    for (const SimulatedAdNetwork::Asked& asked : network().Requests()) requested += asked.format != AdFormat::AppOpen;
    EXPECT_EQ(requested > 0, c.adverts) << "no request on a phone that gets no adverts";
    EXPECT_EQ(appOpen().ad != nullptr, c.memory >= AppOpenAdManager::kMinimumMB);
    // The game scene was built after the flag was known: the low-end paths are those of this phone.
    EXPECT_EQ(swipe().SwipeMagnitudeLimit(), c.capable ? 50 : 20);
    EXPECT_EQ(runner().HaveGuard, c.capable) << "no guard on a low-end phone";
}

INSTANTIATE_TEST_SUITE_P(Memory, AdsDeviceTest,
                         ::testing::Values(DeviceCase{1024, false, false}, DeviceCase{2000, false, false},
                                           DeviceCase{2499, false, false}, DeviceCase{2500, true, false},
                                           DeviceCase{2799, true, false}, DeviceCase{2800, true, true},
                                           DeviceCase{3001, true, true}, DeviceCase{6000, true, true}),
                         [](const ::testing::TestParamInfo<DeviceCase>& row) {
                             return std::to_string(row.param.memory) + "MB";
                         });

// --- Starting up -------------------------------------------------------------------------------------------------

class AdsManagerTest : public AdsFixture {
protected:
    explicit AdsManagerTest(AdsOptions setup = {}) : AdsFixture(std::move(setup)) {}

    // Asks for the free coins as the offer's button does.
    void AskForFreeCoins() { ui().Add1000Coins(); }
    int Coins() { return Profile::GetInt(keys::kCoins); }
};

TEST_F(AdsManagerTest, TheSdkStartsAfterItsDelaysAndRequestsEachFormatInItsOrder) {
    Launch();
    WaitForAdverts();
    ASSERT_TRUE(RunUntil([&] { return ads().bannerView != nullptr; }, 5.0));
    // Interstitial at +0.5 s, banner at +3 s, rewarded at +4.5 s after the SDK was ready.
    std::vector<std::string> order;
    for (const nlohmann::json& e : events) {
        if (e["event"] == "load") order.push_back(e["format"]);
    }
    const std::vector<std::string> expected = {"appopen", "interstitial", "banner", "rewarded"};
    EXPECT_EQ(order, expected);
    // The content rating goes with the banner and the interstitial; the rewarded request is plain.
    for (const SimulatedAdNetwork::Asked& asked : network().Requests()) {
        const bool rated = asked.format == AdFormat::Banner || asked.format == AdFormat::Interstitial;
        EXPECT_EQ(asked.request.Extra("max_ad_content_rating"), rated ? "MA" : "") << AdFormatName(asked.format);
    }
    // With the test switch on, every request names the network's test unit of its format.
    for (const SimulatedAdNetwork::Asked& asked : network().Requests()) {
        const std::string expectedUnit = asked.format == AdFormat::Banner         ? ads().testBannerUnit
                                         : asked.format == AdFormat::Interstitial ? ads().testInterstitialUnit
                                         : asked.format == AdFormat::Rewarded     ? ads().testRewardedUnit
                                                                                  : appOpen().testUnit;
        EXPECT_EQ(asked.unit, expectedUnit) << AdFormatName(asked.format);
    }
    // The app-services check ran 8.5 s after the initialisation step and found what it needs.
    ASSERT_TRUE(RunUntil([&] { return ads().app.has_value(); }, 12.0));
}

TEST_F(AdsManagerTest, OneManagerLivesAcrossEveryLoadAndASecondCopyGoes) {
    Launch();
    _ads_manager* first = _ads_manager::Instance();
    WaitForAdverts();
    controller().HomeFunction();
    ASSERT_TRUE(RunUntil([&] { return UIManager::ins && GameController::manager; }, 8.0));
    EXPECT_EQ(_ads_manager::Instance(), first);
    EXPECT_TRUE(first->isAdsInilized);
    // The first scene again (as a second copy of the manager would come): the copy destroys itself.
    driver.engine().LoadScene(0);
    Step(2);
    EXPECT_EQ(_ads_manager::Instance(), first);
    EXPECT_EQ(driver.engine().FindComponent<_ads_manager>(), first) << "the copy is gone";
    EXPECT_TRUE(first->isAdsInilized);
}

// --- Consent -----------------------------------------------------------------------------------------------------

class AdsConsentTest : public AdsManagerTest {
protected:
    AdsConsentTest() : AdsManagerTest({.privacyAccepted = false}) {}
};

TEST_F(AdsConsentTest, NothingIsAskedOfTheNetworkBeforeThePrivacyPanelIsAccepted) {
    Launch();
    ASSERT_TRUE(IsShown(ui().privacyPolicyPanel));
    RunFor(12.0);
    EXPECT_FALSE(ads().isAdsInilized);
    EXPECT_TRUE(network().Requests().empty());
    EXPECT_EQ(AdEvents("all", "initialize"), 0);
    // The device flags are worked out all the same.
    EXPECT_TRUE(ads().canshowAdsOnRamCheck);
    // No banner and no app-open advert either, whatever the focus does.
    LeaveAndComeBack();
    RunFor(2.0);
    EXPECT_EQ(ads().bannerView, nullptr);
    EXPECT_FALSE(FullScreenUp());

    ui().DisablePrivacyPanel();
    WaitForAdverts();
    EXPECT_EQ(AdEvents("all", "initialize"), 1);
    ASSERT_TRUE(RunUntil([&] { return appOpen().ad != nullptr; }, 4.0));
}

// --- The banner --------------------------------------------------------------------------------------------------

TEST_F(AdsConsentTest, WithoutThePrivacyPanelNoBannerEverShows) {
    Launch();
    RunFor(10.0);
    for (int i = 0; i < 3; ++i) LeaveAndComeBack();
    RunFor(2.0);
    EXPECT_FALSE(screens().State().hasBanner);
    EXPECT_EQ(AdEvents("banner", "load"), 0);
}

TEST_F(AdsManagerTest, TheBannerShowsAtTheTopHidesOnLeavingAndComesBack) {
    Launch();
    ASSERT_TRUE(RunUntil([&] { return screens().State().hasBanner; }, 12.0));
    EXPECT_EQ(screens().State().banner.position, AdPosition::Top);
    EXPECT_TRUE(ads().isLastSmallBannerShow);
    EXPECT_FALSE(ads().isCanShowAppOpenAd) << "a banner that loads clears the app-open switch";
    driver.engine().SetFocus(false);
    Step();
    EXPECT_FALSE(screens().State().hasBanner);
    driver.engine().SetFocus(true);
    Step();
    EXPECT_TRUE(screens().State().hasBanner);
    // A banner that failed to load is forgotten; the next show makes a new one.
    network().SetFaults(Faults("nofill"));
    ads().bannerView.reset();
    ads().show_Banner(AdPosition::Top);
    ASSERT_TRUE(RunUntil([&] { return ads().bannerView == nullptr; }, 3.0));
    network().SetFaults({});
    ads().show_Banner(AdPosition::Top);
    ASSERT_TRUE(RunUntil([&] { return screens().State().hasBanner; }, 3.0));
}

// The top rows of the main menu and of a run, by the names the menus' content gives them.
struct TopRow {
    const char* panel;  // "menu" or "run"
    std::vector<const char*> names;
};

bool Overlap(const UiBox& a, const UiBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST_F(AdsManagerTest, TheTopRowsKeepClearOfATopBannerAndGoBackWhenItGoes) {
    const glm::vec2 screen{540.0f, 960.0f};
    const std::vector<TopRow> rows = {
        {"menu", {"CoinsChip", "KeysChip", "BoardsChip", "FreeCoinsButton", "PlayerName", "ClaimButton"}},
        {"run", {"ScoreChip", "MultipleChip", "RunCoinsChip", "PauseButton"}},
    };
    Launch();
    for (const TopRow& row : rows) {
        SCOPED_TRACE(row.panel);
        if (std::string(row.panel) == "run") StartRun();
        GameObject* panel = std::string(row.panel) == "menu" ? ui().mainMenuPanel.Get() : ui().gamePlayPanel.Get();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(RunUntil([&] { return screens().State().hasBanner; }, 12.0));
        Step();
        ASSERT_EQ(screens().State().banner.position, AdPosition::Top);
        const UiBox banner = screens().bannerRect->ScreenBox(screen);
        ASSERT_GT(banner.max.y, 0.0f);
        std::vector<UiBox> shown;
        for (const char* name : row.names) {
            GameObject* object = panel->FindChild(name);
            ASSERT_NE(object, nullptr) << name;
            const UiBox box = object->GetComponent<UiRect>()->ScreenBox(screen);
            EXPECT_FALSE(Overlap(box, banner)) << name << " lies under the banner";
            EXPECT_GE(box.min.y, banner.max.y) << name << " is below the banner's band";
            shown.push_back(box);
        }
        // The backdrop still fills the screen.
        if (GameObject* backdrop = panel->FindChild("MenuBackdrop")) {
            EXPECT_EQ(backdrop->GetComponent<UiRect>()->ScreenBox(screen).min.y, 0.0f);
        }
        // Without the banner (the player has left the game) the rows go back up by the banner's height.
        driver.engine().SetFocus(false);
        Step();
        ASSERT_FALSE(screens().State().hasBanner);
        for (size_t i = 0; i < row.names.size(); ++i) {
            const UiBox box = panel->FindChild(row.names[i])->GetComponent<UiRect>()->ScreenBox(screen);
            EXPECT_NEAR(box.min.y, shown[i].min.y - banner.max.y, 0.01f) << row.names[i];
        }
        driver.engine().SetFocus(true);
        Step();
    }
}

// Every panel that can show with the banner up (the menus', and a run's) keeps its controls and labels clear of it,
// at the interface's two scales.
void CollectClearOf(const GameObject& object, const UiBox& banner, glm::vec2 screen, std::vector<std::string>& under) {
    if (!object.ActiveSelf()) return;
    const bool control = object.GetComponent<Button>() || object.GetComponent<InputField>();
    const Text* text = object.GetComponent<Text>();
    if (control || (text && !text->text.empty())) {
        const UiRect* rect = object.GetComponent<UiRect>();
        if (rect && Overlap(rect->ScreenBox(screen), banner)) under.push_back(object.name);
    }
    for (const GameObject* child : object.Children()) CollectClearOf(*child, banner, screen, under);
}

TEST_F(AdsManagerTest, ThePanelsThatShowWithTheBannerKeepTheirControlsClearOfIt) {
    const glm::vec2 screen{540.0f, 960.0f};
    Launch();
    ASSERT_TRUE(RunUntil([&] { return screens().State().hasBanner; }, 12.0));
    Step();
    const UiBox banner = screens().bannerRect->ScreenBox(screen);
    const std::vector<Ref<GameObject>> panels = {
        ui().mainMenuPanel,           ui().shopPanel,       ui().upgradePanel,       ui().settingsPanel,
        ui().characterSelectionPanel, ui().ClaimFreeReward, ui().buyHoverBoardPanel, ui().notEnoughCashPanel,
        ui().notEnoughKeys,           ui().quitPanel};
    for (const float scale : {1.0f, 1.25f}) {
        for (const Ref<Canvas>& canvas : ui().canvases) {
            if (canvas) canvas->interfaceScale = scale;
        }
        for (const Ref<GameObject>& panel : panels) {
            ASSERT_TRUE(panel);
            SCOPED_TRACE(panel->name + " at " + std::to_string(scale));
            const bool was = panel->ActiveSelf();
            panel->SetActive(true);
            std::vector<std::string> under;
            CollectClearOf(*panel, banner, screen, under);
            EXPECT_TRUE(under.empty()) << (under.empty() ? "" : under.front()) << " lies under the banner";
            panel->SetActive(was);
        }
    }
}

TEST_F(AdsManagerTest, ABannerTapOpensTheAdvertisersPageAndTheReturnShowsNoAppOpenAdvert) {
    Launch();
    ASSERT_TRUE(RunUntil([&] { return screens().State().hasBanner && appOpen().ad; }, 12.0));
    ads().isCanShowAppOpenAd = true;
    ASSERT_TRUE(Click(screens().bannerButton));
    ASSERT_TRUE(WaitForFullScreen());
    EXPECT_TRUE(screens().State().fullScreen.landingPage);
    EXPECT_TRUE(driver.engine().Suspended());
    ASSERT_TRUE(WatchToTheEnd());
    RunFor(1.0);
    EXPECT_FALSE(FullScreenUp()) << "the return from the page is skipped";
}

// --- The interstitial on pause -----------------------------------------------------------------------------------

TEST_F(AdsManagerTest, PausingARunShowsTheInterstitialAfterTheLoadingPanel) {
    Launch();
    WaitForAdverts();
    StartRun();
    controller().PauseGameFunction();
    EXPECT_TRUE(IsShown(ads().loadingAd));
    EXPECT_FLOAT_EQ(ads().lastTimeScale, 0.0f);
    ASSERT_TRUE(WaitForFullScreen(2.0));
    EXPECT_EQ(FullScreenFormat(), AdFormat::Interstitial);
    EXPECT_FALSE(screens().State().fullScreen.canClose) << "an interstitial plays a while before it can be closed";
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_TRUE(IsShown(ui().pausedPanel));
    EXPECT_FALSE(IsShown(ads().loadingAd));
    // A new one is asked for 0.5 s after the close, for the next pause.
    ASSERT_TRUE(RunUntil([&] { return ads().interstitial && ads().interstitial->IsLoaded(); }, 3.0));
    EXPECT_EQ(AdEvents("interstitial", "load"), 2);
}

// --- Rewarded adverts --------------------------------------------------------------------------------------------

TEST_F(AdsManagerTest, AFreeCoinsAdvertWatchedToItsEndPaysOnce) {
    Launch();
    WaitForAdverts();
    const int before = Coins();
    AskForFreeCoins();
    EXPECT_TRUE(IsShown(ads().loadingAd));
    EXPECT_FLOAT_EQ(ads().lastTimeScale, 1.0f);
    ASSERT_TRUE(WaitForFullScreen(2.0));
    EXPECT_EQ(FullScreenFormat(), AdFormat::Rewarded);
    EXPECT_TRUE(driver.engine().Suspended()) << "the game stands still behind the advert";
    const double gameTime = Time::Now();
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_NEAR(Time::Now(), gameTime, 0.05);
    EXPECT_EQ(Coins(), before + UIManager::kFreeCoins);
    EXPECT_FALSE(ui().addFreeCoins);
    EXPECT_EQ(Rewards(), std::vector<std::string>{"addFreeCoins"});
    // The next one is asked for at once.
    ASSERT_TRUE(RunUntil([&] { return ads().rewardBasedVideo && ads().rewardBasedVideo->IsLoaded(); }, 3.0));
}

TEST_F(AdsManagerTest, ARewardedAdvertClosedBeforeItsEndPaysNothing) {
    Launch();
    WaitForAdverts();
    const int before = Coins();
    AskForFreeCoins();
    ASSERT_TRUE(CloseEarly());
    RunFor(1.0);
    EXPECT_EQ(Coins(), before);
    EXPECT_TRUE(Rewards().empty());
    EXPECT_TRUE(ui().addFreeCoins) << "the request stays pending";
}

class AdsSlowStartTest : public AdsManagerTest {
protected:
    AdsSlowStartTest() : AdsManagerTest({.network = SlowStart()}) {}
    static SimulatedAdSettings SlowStart() {
        SimulatedAdSettings settings = AdsOptions::QuickNetwork();
        settings.initSeconds = 4.0;
        return settings;
    }
};

TEST_F(AdsSlowStartTest, ARewardAskedForBeforeTheSdkIsReadyShowsTheNotAvailablePanelAndGrantsNothing) {
    Launch();
    ASSERT_FALSE(ads().isAdsInilized);
    Time::SetScale(0.5f);
    AskForFreeCoins();
    EXPECT_TRUE(IsShown(ads().noAdAvailable));
    EXPECT_FALSE(IsShown(ads().loadingAd));
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    RunFor(0.65);
    EXPECT_TRUE(IsShown(ads().noAdAvailable));
    RunFor(0.1);
    EXPECT_FALSE(IsShown(ads().noAdAvailable)) << "0.7 s of real time";
    EXPECT_FLOAT_EQ(Time::Scale(), 0.5f) << "the time scale it found comes back";
    WaitForAdverts();
    RunFor(6.0);
    EXPECT_TRUE(Rewards().empty());
    EXPECT_FALSE(FullScreenUp());
}

TEST_F(AdsManagerTest, NoRewardedAdvertReadyShowsTheNotAvailablePanelAndAsksForAnother) {
    network().SetFaults(Faults("nofill:rewarded"));
    Launch();
    ASSERT_TRUE(RunUntil([&] { return ads().isAdsInilized && ads().rewardBasedVideo; }, 12.0));
    RunFor(2.0);  // the rewarded load fails
    network().SetFaults({});
    AskForFreeCoins();
    EXPECT_TRUE(IsShown(ads().noAdAvailable));
    EXPECT_TRUE(IsShown(ads().loadingAd));
    RunFor(1.0);
    EXPECT_FALSE(IsShown(ads().noAdAvailable));
    EXPECT_FALSE(IsShown(ads().loadingAd));
    // The failed one is replaced at the request, so with the network filling again the next request plays.
    ASSERT_TRUE(RunUntil([&] { return ads().rewardBasedVideo && ads().rewardBasedVideo->IsLoaded(); }, 3.0));
    AskForFreeCoins();
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_EQ(Rewards(), std::vector<std::string>{"addFreeCoins"});
}

TEST_F(AdsManagerTest, AnAdvertsCloseControlIsReachedByKeysAndByAPad) {
    Launch();
    WaitForAdverts();
    struct Way {
        const char* name;
        std::function<void()> press;
    };
    const Way ways[] = {
        {"Return", [&] { Press(Key::Return); }},
        {"Escape", [&] { Press(Key::Escape); }},
        {"pad A",
         [&] {
             input().PadButtonDown(7, PadButton::A);
             Step();
             input().PadButtonUp(7, PadButton::A);
         }},
        {"pad B",
         [&] {
             input().PadButtonDown(7, PadButton::B);
             Step();
             input().PadButtonUp(7, PadButton::B);
         }},
    };
    input().PadConnected(7);
    Step();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ui().Add1000Coins();
        ASSERT_TRUE(WaitForFullScreen(2.0));
        way.press();  // before the close control is up: nothing
        Step(2);
        EXPECT_TRUE(FullScreenUp());
        ASSERT_TRUE(RunUntil([&] { return screens().State().fullScreen.canClose; }, 5.0));
        Step();
        EXPECT_EQ(UiFocus::Current().Focused(), screens().closeButton.Get()) << "it has the focus";
        way.press();
        ASSERT_TRUE(RunUntil([&] { return !FullScreenUp(); }, 1.0));
        RunFor(2.0);  // the next one loads
    }
}

// --- The dispatch ------------------------------------------------------------------------------------------------

TEST_F(AdsManagerTest, TwoFlagsOfOneRequestGrantOnlyTheEarlierAndClearBoth) {
    Launch();
    WaitForAdverts();
    const int before = Coins();
    ui().isWatchVideoClaim = true;  // order 8
    ui().addFreeCoins = true;       // order 9
    ads().showRewarded_ad();
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_EQ(Rewards(), std::vector<std::string>{"isWatchVideoClaim"});
    EXPECT_EQ(Coins(), before + 500);
    EXPECT_FALSE(ui().isWatchVideoClaim);
    EXPECT_FALSE(ui().addFreeCoins);
}

TEST_F(AdsManagerTest, AFlagLeftFromAnAdvertThatNeverPlayedDoesNotTakeTheNextReward) {
    Launch();
    // The 500-coin claim asked for before the SDK was ready: the not-available panel, the flag left set.
    ui().WatchVideoClaim();
    EXPECT_TRUE(IsShown(ads().noAdAvailable));
    WaitForAdverts();
    const int before = Coins();
    AskForFreeCoins();
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_EQ(Rewards(), std::vector<std::string>{"addFreeCoins"}) << "what the player watched this advert for";
    EXPECT_EQ(Coins(), before + UIManager::kFreeCoins);
    EXPECT_FALSE(ui().isWatchVideoClaim) << "the leftover is cleared with the rest";
}

TEST_F(AdsManagerTest, TheEarnedRewardOutsideTheGameSceneOnlyResetsTheTimeScale) {
    Launch();
    WaitForAdverts();
    const int before = Coins();
    driver.engine().LoadScene(1);
    ads().showRewarded_ad();
    ASSERT_TRUE(WaitForFullScreen(1.0));
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_EQ(driver.engine().ActiveSceneIndex(), 1);
    // The return to the game outside its scene leaves the time scale where the focus loss put it; the reward sets 1.
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f);
    EXPECT_EQ(Rewards(), std::vector<std::string>{"nothing"});
    EXPECT_EQ(Coins(), before);
}

TEST_F(AdsManagerTest, AReviveByAdvertRevivesWithoutSpendingAKey) {
    Launch();
    WaitForAdverts();
    StartRun();
    const int keys = controller().availableKeys;
    DieAndWaitForTheOffer();
    ASSERT_TRUE(Click(controller().watchAdButtonRevive));
    EXPECT_TRUE(controller().isReviveVideo);
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_EQ(Rewards(), std::vector<std::string>{"isReviveVideo"});
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame && !controller().isDied; }, 2.0));
    EXPECT_FALSE(controller().isReviveVideo);
    EXPECT_EQ(controller().availableKeys, keys);
    EXPECT_TRUE(ads().isLastSmallBannerShow) << "the banner comes back at the top";
}

// --- Below 1848 MB, without a device tier ------------------------------------------------------------------------

// A phone whose device tier is not known (the tier component has gone before the initialisation step): only the
// memory rules decide.
class AdsNoTierTest : public AdsManagerTest, public ::testing::WithParamInterface<int> {
protected:
    AdsNoTierTest() : AdsManagerTest({.memoryMB = GetParam()}) {}
    void LaunchWithoutTier() {
        driver.engine().LoadScene(0);
        Step();
        ASSERT_NE(deviceinfo::instance, nullptr);
        driver.engine().Destroy(&deviceinfo::instance->gameObject());
        Step();
        ASSERT_EQ(deviceinfo::instance, nullptr);
        Launch();
        ASSERT_TRUE(RunUntil(
            [&] { return ads().isAdsInilized && ads().interstitial && ads().interstitial->IsLoaded(); }, 10.0));
        RunFor(6.0);  // past the rewarded request's time
    }
};

TEST_P(AdsNoTierTest, TheMemoryAloneDecidesBetweenTheRewardedAdvertAndTheInterstitial) {
    const int memory = GetParam();
    LaunchWithoutTier();
    EXPECT_TRUE(ads().canshowAdsOnRamCheck);
    EXPECT_EQ(AdEvents("rewarded", "load"), memory >= _ads_manager::kRewardedMB ? 1 : 0) << "1924 MB";
    const int before = Coins();
    AskForFreeCoins();
    if (memory >= _ads_manager::kRewardedShowMB) {
        // The rewarded path: with none loaded below 1924 MB, the not-available panel.
        EXPECT_EQ(IsShown(ads().noAdAvailable), memory < _ads_manager::kRewardedMB);
        if (memory >= _ads_manager::kRewardedMB) {
            ASSERT_TRUE(WaitForFullScreen(1.0));
            EXPECT_EQ(FullScreenFormat(), AdFormat::Rewarded);
            ASSERT_TRUE(WatchToTheEnd());
        }
        EXPECT_EQ(Coins(), before + (memory >= _ads_manager::kRewardedMB ? UIManager::kFreeCoins : 0));
    } else {
        // Below 1848 MB: the reward at once, then the interstitial in its place.
        EXPECT_EQ(Coins(), before + UIManager::kFreeCoins);
        EXPECT_EQ(Rewards(), std::vector<std::string>{"addFreeCoins"});
        ASSERT_TRUE(WaitForFullScreen(1.0));
        EXPECT_EQ(FullScreenFormat(), AdFormat::Interstitial);
        ASSERT_TRUE(WatchToTheEnd());
        EXPECT_EQ(Coins(), before + UIManager::kFreeCoins) << "paid once";
    }
}

INSTANTIATE_TEST_SUITE_P(Memory, AdsNoTierTest, ::testing::Values(1800, 1847, 1848, 1923, 1924, 2400),
                         [](const ::testing::TestParamInfo<int>& row) { return std::to_string(row.param) + "MB"; });

// --- Focus and time scales ---------------------------------------------------------------------------------------

TEST_F(AdsManagerTest, FocusLossAndGainKeepThePausedRunStillAndTheReviveCountdownGoing) {
    Launch();
    WaitForAdverts();
    appOpen().ad.reset();  // the returns here would show it
    StartRun();
    controller().PauseGameFunction();
    ASSERT_TRUE(WatchToTheEnd());
    RunFor(1.0);
    ASSERT_TRUE(IsShown(ui().pausedPanel));
    driver.engine().SetFocus(false);
    EXPECT_FLOAT_EQ(ads()._last_time_scale, 0.0f);
    EXPECT_FLOAT_EQ(Time::Scale(), 0.0001f);
    driver.engine().SetFocus(true);
    EXPECT_FLOAT_EQ(Time::Scale(), 0.0f) << "paused panel";

    controller().ResumeGameFunction();
    RunFor(4.0);
    DieAndWaitForTheOffer();
    driver.engine().SetFocus(false);
    EXPECT_FLOAT_EQ(ads()._last_time_scale, 1.0f);
    driver.engine().SetFocus(true);
    EXPECT_FLOAT_EQ(Time::Scale(), 1.0f) << "revive panel";
    EXPECT_FALSE(IsShown(ads().loadingAd));
    EXPECT_FALSE(IsShown(ads().noAdAvailable));
}

// --- No advertising service at all -------------------------------------------------------------------------------

class AdsWithoutServiceTest : public AdsManagerTest {
protected:
    AdsWithoutServiceTest() : AdsManagerTest({.adsService = false}) {}
};

TEST_F(AdsWithoutServiceTest, EveryFailingSdkCallIsDroppedAndTheGamePlaysOn) {
    Launch();
    RunFor(12.0);
    EXPECT_FALSE(ads().isAdsInilized);
    AskForFreeCoins();
    EXPECT_TRUE(IsShown(ads().noAdAvailable));
    ads().show_Banner(AdPosition::Top);
    ads().RequestInterstitial();
    ads().RequestRewardBasedVideo();
    ads().show_interstitial_Ad();
    EXPECT_EQ(ads().bannerView, nullptr);
    StartRun();
    controller().PauseGameFunction();
    RunFor(1.0);
    EXPECT_TRUE(IsShown(ui().pausedPanel));
    EXPECT_TRUE(Rewards().empty());
}

}  // namespace
}  // namespace lr::test
