// The app-open advert on the real game: loaded after the first frame, shown when the player comes back, skipped
// once after another advert or a link, never before the privacy panel, never when older than four hours, never
// two at a time.
#include <gtest/gtest.h>

#include "game/ProfileKeys.h"
#include "platform/services/UtcClock.h"
#include "support/AdsFixture.h"

namespace lr::test {
namespace {

class AdsAppOpenTest : public AdsFixture {
protected:
    explicit AdsAppOpenTest(AdsOptions setup = {}) : AdsFixture(std::move(setup)) {}
    ~AdsAppOpenTest() override { UtcClock::Reset(); }

    // Launched, with every advert loaded, and the one return a loaded banner skips already behind.
    void Ready() {
        Launch();
        WaitForAdverts();
        ASSERT_TRUE(RunUntil([&] { return appOpen().ad && screens().State().hasBanner; }, 6.0));
        LeaveAndComeBack();
        ASSERT_FALSE(FullScreenUp());
        ASSERT_TRUE(ads().isCanShowAppOpenAd);
    }
    int Shown() const { return AdEvents("appopen", "show"); }
};

TEST_F(AdsAppOpenTest, AReturnToTheGameShowsItAndTheNextIsLoadedAfterIt) {
    Ready();
    LeaveAndComeBack();
    ASSERT_TRUE(WaitForFullScreen(1.0));
    EXPECT_EQ(FullScreenFormat(), AdFormat::AppOpen);
    EXPECT_TRUE(appOpen().isShowingAd);
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_FALSE(appOpen().isShowingAd);
    EXPECT_EQ(AdEvents("appopen", "load"), 2) << "the next one is asked for after the showing";
    EXPECT_EQ(Shown(), 1);
}

TEST_F(AdsAppOpenTest, TheReturnRightAfterAnotherAdvertIsSkippedAndTheOneAfterShows) {
    Ready();
    ui().Add1000Coins();
    ASSERT_TRUE(WatchToTheEnd());  // its close is a return to the game
    EXPECT_EQ(Shown(), 0);
    EXPECT_TRUE(ads().isCanShowAppOpenAd) << "set again by the skipped return";
    LeaveAndComeBack();
    ASSERT_TRUE(WaitForFullScreen(1.0));
    EXPECT_EQ(FullScreenFormat(), AdFormat::AppOpen);
}

TEST_F(AdsAppOpenTest, TheReturnFromALinkOrAfterDisableAppOpenIsSkipped) {
    Ready();
    ui().OpenLinks("https://example.org/privacy");
    LeaveAndComeBack();
    RunFor(0.5);
    EXPECT_EQ(Shown(), 0);
    ui().DisableAppOpen();
    LeaveAndComeBack();
    RunFor(0.5);
    EXPECT_EQ(Shown(), 0);
    LeaveAndComeBack();
    EXPECT_TRUE(WaitForFullScreen(1.0));
}

// Callbacks that come late: the return to the game after the app-open advert comes before its presented callback.
// The advert, shown once, is not shown again; its late dismissal loads the next, which the return after shows.
class AdsAppOpenLateTest : public AdsAppOpenTest {
protected:
    AdsAppOpenLateTest() : AdsAppOpenTest({.faults = Faults("late=2:appopen")}) {}
};

TEST_F(AdsAppOpenLateTest, AnAdvertShownOnceIsNotShownAgainBeforeItsCallbacksCome) {
    Ready();
    LeaveAndComeBack();
    ASSERT_TRUE(WaitForFullScreen(1.0));
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_FALSE(appOpen().IsAdAvailable()) << "spent";
    RunFor(0.5);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(AdEvents("appopen", "failed_to_show"), 0);
    ASSERT_TRUE(RunUntil([&] { return AdEvents("appopen", "closed") == 1; }, 5.0));
    EXPECT_FALSE(appOpen().isShowingAd);
    ASSERT_TRUE(RunUntil([&] { return appOpen().IsAdAvailable(); }, 6.0)) << "the next one, loaded late too";
    LeaveAndComeBack();
    ASSERT_TRUE(WaitForFullScreen(1.0));
    EXPECT_EQ(Shown(), 2);
}

TEST_F(AdsAppOpenTest, AnAdvertLoadedMoreThanFourHoursAgoIsNotShown) {
    Ready();
    UtcClock::Advance(std::chrono::hours(3) + std::chrono::minutes(59));
    EXPECT_TRUE(appOpen().IsAdAvailable());
    UtcClock::Advance(std::chrono::minutes(2));
    EXPECT_FALSE(appOpen().IsAdAvailable());
    LeaveAndComeBack();
    RunFor(0.5);
    EXPECT_EQ(Shown(), 0);
    EXPECT_NE(appOpen().ad, nullptr) << "kept until a new one replaces it";
}

TEST_F(AdsAppOpenTest, AFocusGainWhileOneIsOnScreenStartsNoSecond) {
    Ready();
    LeaveAndComeBack();
    ASSERT_TRUE(WaitForFullScreen(1.0));
    ads().isCanShowAppOpenAd = true;
    for (int i = 0; i < 3; ++i) {
        driver.engine().SetFocus(true);
        Step();
    }
    EXPECT_EQ(Shown(), 1);
    ASSERT_TRUE(WatchToTheEnd());
    EXPECT_EQ(Shown(), 1);
}

class AdsAppOpenFirstStartTest : public AdsAppOpenTest {
protected:
    AdsAppOpenFirstStartTest() : AdsAppOpenTest({.privacyAccepted = false}) {}
};

TEST_F(AdsAppOpenFirstStartTest, NoneBeforeThePrivacyPanelIsAccepted) {
    Launch();
    RunFor(3.0);
    for (int i = 0; i < 3; ++i) LeaveAndComeBack();
    EXPECT_EQ(AdEvents("appopen", "load"), 0);
    EXPECT_EQ(Shown(), 0);
    ui().DisablePrivacyPanel();
    ASSERT_TRUE(RunUntil([&] { return appOpen().ad != nullptr; }, 4.0));
}

class AdsAppOpenSmallPhoneTest : public AdsAppOpenTest {
protected:
    AdsAppOpenSmallPhoneTest() : AdsAppOpenTest({.memoryMB = 2400}) {}
};

TEST_F(AdsAppOpenSmallPhoneTest, BelowTheMemoryItNeverLoads) {
    Launch();
    RunFor(8.0);
    for (int i = 0; i < 3; ++i) LeaveAndComeBack();
    EXPECT_EQ(AdEvents("appopen", "load"), 0);
    EXPECT_EQ(appOpen().ad, nullptr);
}

}  // namespace
}  // namespace lr::test
