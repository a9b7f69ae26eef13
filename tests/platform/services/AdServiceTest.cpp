// The advertising seam: callbacks from another thread delivered on the main thread at the service's point of the
// frame, adverts that go drop their callbacks, the game covered and suspended behind a full-screen advert, and the
// simulated network's adverts and faults, one table per side.
#include <atomic>
#include <cctype>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/services/Device.h"
#include "platform/services/ads/Ads.h"
#include "platform/services/ads/SimulatedAdNetwork.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// A binding whose SDK calls back from a thread of its own at any moment, as a phone's does: the test's thread
// posts through the sink while the main thread runs frames.
class ForeignThreadNetwork final : public AdNetwork {
public:
    // Null until Attach runs. The test's thread uses it with no check, so the service has to
    // attach the binding before that thread starts posting.
    AdEventSink* sink = nullptr;
    void Attach(AdEventSink& s) override { sink = &s; }
    void Initialize(uint32_t) override {}
    void CheckDependencies(uint32_t) override {}
    void Create(uint32_t, AdFormat, std::string_view, AdSize, AdPosition) override {}
    void Load(uint32_t, const AdRequest&, ScreenOrientation) override {}
    bool IsLoaded(uint32_t) const override { return true; }
    void Show(uint32_t) override {}
    void Hide(uint32_t) override {}
    void SetPosition(uint32_t, AdPosition) override {}
    void Destroy(uint32_t) override {}
};

TEST(AdServiceTest, CallbacksFromAnotherThreadRunOnTheMainThreadInTheServicesFrameStep) {
    HeadlessDriver driver;
    auto network = std::make_unique<ForeignThreadNetwork>();
    // Taken before the move: the unique_ptr hands the object to the service without changing its
    // address, so this reference stays good while the service lives.
    ForeignThreadNetwork& binding = *network;
    AdService service(driver.engine(), std::move(network));
    driver.engine().AddService(&service);

    // Has to come after AddService: constructing an advert with no service installed throws
    // AdUnavailable.
    RewardedAd advert("unit");
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<double> amounts;
    bool offThread = false;
    advert.onUserEarnedReward = [&](const Reward& reward) {
        // Accumulates with |=, so one callback on the wrong thread is enough to fail the test,
        // whatever the later ones do.
        offThread |= std::this_thread::get_id() != mainThread;
        amounts.push_back(reward.amount);
    };
    constexpr int kEvents = 2000;
    // Holds the posting thread back until the main thread is about to run frames, so that posts
    // and frames overlap.
    std::atomic<bool> go{false};
    std::thread sdk([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < kEvents; ++i) {
            AdEvent event;
            event.kind = AdEvent::Kind::EarnedReward;
            event.target = advert.Id();
            // The amount doubles as a sequence number, 0 to 1999, so a lost, repeated or reordered
            // event shows up in the final comparison.
            event.reward.amount = i;
            binding.sink->Post(std::move(event));
        }
    });
    go = true;
    // Ends as soon as all 2000 rewards have arrived. The frame cap makes a lost event fail the
    // size check below instead of hanging the test.
    for (int frame = 0; amounts.size() < kEvents && frame < 100000; ++frame) driver.engine().Frame(1.0 / 60.0);
    // Joined before any check can leave the body: the thread refers to locals here, and destroying
    // a thread that is still joinable terminates the program.
    sdk.join();
    // The service is declared after the driver and so is destroyed before it. Taking it out first
    // keeps the engine from holding a pointer to a dead service.
    driver.engine().RemoveService(&service);
    EXPECT_FALSE(offThread);
    // Fatal on purpose, since the loop below indexes amounts up to kEvents.
    ASSERT_EQ(amounts.size(), static_cast<size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(amounts[i], i) << "in the order they were posted";
}

// --- The service on the simulated network ------------------------------------------------------------------------

// The hooks that are moments (focus, pause ...), without the frame ticks.
std::vector<std::string> Moments(const std::vector<std::string>& hooks) {
    std::vector<std::string> out;
    for (const std::string& hook : hooks) {
        // Hooks are written as label:moment, so the match is on the suffix: "game:frame" is
        // skipped and "game:blur" stays. The order of those that stay is kept.
        if (hook.ends_with(":frame") || hook.ends_with(":late") || hook.ends_with(":physics")) continue;
        out.push_back(hook);
    }
    return out;
}

class AdSeamTest : public GameFixture {
protected:
    explicit AdSeamTest(AdFaultPlan faults = {}, bool threaded = true)
        : GameFixture(Config(std::move(faults), threaded)) {}

    // Static because it runs in the constructor's initializer list, before the GameFixture base
    // exists.
    static HeadlessConfig Config(AdFaultPlan faults, bool threaded) {
        HeadlessConfig config;
        // Without this no advertising service is installed, and the accessors below, which
        // dereference the driver's pointers unchecked, would have nothing to refer to.
        config.services = true;
        config.adNetwork.threaded = threaded;
        config.adNetwork.rewardedSeconds = 2.0;
        // The close control comes up well before the 2 s end, which leaves a window from 0.5 s to
        // 2 s in which a test can close the advert and earn no reward.
        config.adNetwork.rewardedCloseAfter = 0.5;
        config.adNetwork.interstitialSeconds = 1.0;
        config.adFaults = std::move(faults);
        return config;
    }

    SimulatedAdNetwork& network() { return *driver.adNetwork(); }
    AdService& service() { return *driver.ads(); }
    bool Covered() { return service().AppCovered(); }
    const AdOnScreen& Shown() { return service().Screens().fullScreen; }

    // A rewarded advert whose callbacks are written down.
    std::unique_ptr<RewardedAd> Rewarded() {
        // The handlers append to the fixture's one list, so two adverts made here share it. A test
        // that wants the second one's callbacks alone clears the list first.
        auto advert = std::make_unique<RewardedAd>("unit");
        advert->onAdLoaded = [this] { seen.push_back("loaded"); };
        // The code goes into the entry so that a row can tell failures apart: "failed:3" is what
        // nofill gives, "failed:2" a load while the network is down.
        advert->onAdFailedToLoad = [this](const AdError& e) { seen.push_back("failed:" + std::to_string(e.code)); };
        advert->onAdOpening = [this] { seen.push_back("opening"); };
        advert->onAdFailedToShow = [this](const AdError& e) { seen.push_back("noshow:" + std::to_string(e.code)); };
        advert->onUserEarnedReward = [this](const Reward&) { seen.push_back("reward"); };
        advert->onAdClosed = [this] { seen.push_back("closed"); };
        return advert;
    }
    void CloseWhenAllowed(uint32_t id) {
        // Waits up to 10 s for the close control. A fatal failure here returns from this helper
        // alone; the calling test goes on to its own checks.
        ASSERT_TRUE(driver.RunUntil([&] { return Shown().canClose; }, 10.0));
        service().Tap(id, AdTap::Close);
        // The tap's outcome reaches the game through frames, so two are run before the caller
        // looks at the callbacks.
        Step(2);
    }

    std::vector<std::string> seen;
};

TEST_F(AdSeamTest, ARewardedAdvertLoadsShowsCoversTheGameAndPaysAtItsEnd) {
    std::vector<std::string>& hooks = log;  // the fixture's: the recorder outlives this body
    GameObject* object = engine().CreateObject("Recorder");
    auto* recorder = object->AddComponent<HookRecorder>();
    recorder->log = &hooks;
    recorder->label = "game";

    auto advert = Rewarded();
    advert->LoadAd(AdRequest());
    EXPECT_FALSE(advert->IsLoaded());
    // 0.9 s and then 0.2 s more put the two checks on either side of the 1 s latency.
    RunFor(0.9);
    EXPECT_FALSE(advert->IsLoaded());
    RunFor(0.2);
    EXPECT_TRUE(advert->IsLoaded()) << "after the network's latency of 1 s";
    EXPECT_EQ(seen, std::vector<std::string>{"loaded"});

    hooks.clear();
    advert->Show();
    Step(2);
    EXPECT_TRUE(Covered());
    EXPECT_TRUE(engine().Suspended());
    EXPECT_FALSE(advert->IsLoaded()) << "a full-screen advert shows once";
    EXPECT_EQ(Moments(hooks), (std::vector<std::string>{"game:blur", "game:pause"})) << "focus goes, then it pauses";
    hooks.clear();
    // Read once the cover is up, so any advance during the next second of frames would show as a
    // difference.
    const double gameTime = Time::Now();
    RunFor(1.0);
    EXPECT_TRUE(hooks.empty()) << "no component runs behind the advert";
    EXPECT_DOUBLE_EQ(Time::Now(), gameTime) << "and game time stands still";
    service().Tap(advert->Id(), AdTap::Close);  // its close control is up after 0.5 s, its reward 2 s in
    Step(2);
    EXPECT_FALSE(Covered()) << "closed before its end";
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "closed"})) << "and so it paid nothing";
    // The way back mirrors the way in: the pause ends first, then focus returns.
    EXPECT_EQ(Moments(hooks), (std::vector<std::string>{"game:resume", "game:focus"}));

    seen.clear();
    advert->Show();
    Step(2);
    EXPECT_EQ(seen, std::vector<std::string>{"noshow:5"}) << "already shown";

    // A new object is needed because the first advert has used up its one showing.
    auto second = Rewarded();
    seen.clear();
    second->LoadAd(AdRequest());
    RunFor(1.1);
    second->Show();
    Step(2);
    ASSERT_TRUE(Covered());
    // Two seconds on top of the two frames above carry the advert past its 2 s length, so the
    // reward is earned on screen while its callback is still held.
    RunFor(2.0);
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening"})) << "the reward waits until the game is back";
    EXPECT_TRUE(Shown().rewardEarned);
    CloseWhenAllowed(second->Id());
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
}

TEST_F(AdSeamTest, OneFullScreenAdvertAtATime) {
    auto first = Rewarded();
    auto other = std::make_unique<InterstitialAd>("unit");
    std::vector<int> failures;
    other->onAdFailedToShow = [&](const AdError& e) { failures.push_back(e.code); };
    first->LoadAd(AdRequest());
    other->LoadAd(AdRequest());
    RunFor(1.1);
    first->Show();
    Step(2);
    // Asked for while the first advert covers the game. The refusal is not reported at once but
    // waits, like other callbacks, until the cover has gone.
    other->Show();
    Step(2);
    EXPECT_EQ(Shown().format, AdFormat::Rewarded);
    CloseWhenAllowed(first->Id());
    EXPECT_EQ(failures, std::vector<int>{ad_error::kAnotherShowing}) << "told once the game is back";
}

TEST_F(AdSeamTest, CallbacksOfAnAdvertThatHasGoneAreDroppedAndAHandlerMayDestroyItsOwnAdvert) {
    auto advert = Rewarded();
    advert->LoadAd(AdRequest());
    // Destroyed before the 1 s latency is over, so when the load completes there is no advert left
    // to receive it.
    advert.reset();
    RunFor(1.5);
    EXPECT_TRUE(seen.empty());

    auto own = std::make_unique<InterstitialAd>("unit");
    bool closed = false;
    // The reset destroys the object that holds this very handler, so nothing may follow it in the
    // body.
    own->onAdLoaded = [&] { own.reset(); };  // the advert goes from inside its own callback
    own->onAdClosed = [&] { closed = true; };
    own->LoadAd(AdRequest());
    RunFor(1.5);
    // Also proves that the handler ran, since nothing else resets the pointer.
    EXPECT_EQ(own, nullptr);
    EXPECT_FALSE(closed);
}

TEST(AdServiceTest, WithNoServiceTheSeamsCallsFail) {
    // No HeadlessDriver with services here: nothing installs the advertising service.
    HeadlessDriver driver;
    EXPECT_EQ(AdService::Current(), nullptr);
    EXPECT_THROW(RewardedAd("unit"), AdUnavailable);
    EXPECT_THROW(MobileAds::Initialize([] {}), AdUnavailable);
    EXPECT_THROW(AppServices::CheckAndFixDependenciesAsync([](DependencyStatus) {}), AdUnavailable);
    EXPECT_THROW(AppOpenAd::Load("unit", ScreenOrientation::Portrait, AdRequest(), nullptr), AdUnavailable);
}

TEST_F(AdSeamTest, StartUpAndTheDependencyCheckCompleteOnTheMainThread) {
    bool ready = false;
    // Starts at a value other than the expected one, so reading Available at the end proves the
    // callback came.
    DependencyStatus status = DependencyStatus::UnavailableOther;
    MobileAds::Initialize([&] { ready = true; });
    AppServices::CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    // Neither call may complete inside itself; the answer comes in a later frame.
    EXPECT_FALSE(ready);
    RunFor(0.5);
    EXPECT_TRUE(ready);
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_EQ(AppServices::DefaultInstance().name, "[DEFAULT]");
}

TEST_F(AdSeamTest, AnAppOpenAdvertIsHandedOverWhenItsLoadCompletes) {
    std::unique_ptr<AppOpenAd> loaded;
    // A marker that the handler overwrites on failure alone, so its survival shows that the load
    // reported no error.
    std::string error = "none";
    AppOpenAd::Load("unit", ScreenOrientation::Portrait, AdRequest(),
                    [&](std::unique_ptr<AppOpenAd> ad, const AdError* e) {
                        // The handler receives ownership of the advert. It must be moved out here,
                        // or it would be destroyed with the parameter.
                        loaded = std::move(ad);
                        if (e) error = e->message;
                    });
    RunFor(1.1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(error, "none");
    EXPECT_TRUE(loaded->CanShowAd());
    AdValue paid;
    loaded->onPaidEvent = [&](const AdValue& value) { paid = value; };
    loaded->Show();
    Step(2);
    ASSERT_TRUE(Covered());
    CloseWhenAllowed(loaded->Id());
    // XTS is the ISO 4217 code reserved for testing, so simulated income cannot be taken for real
    // money.
    EXPECT_EQ(paid.currencyCode, "XTS");

    // Replaces the plan on a running network, so the load above succeeds and the one below fails.
    // The lambda is called on the spot just to build the plan.
    network().SetFaults([] {
        AdFaultPlan plan;
        std::string ignored;
        ParseAdFaults("nofill", plan, ignored);
        return plan;
    }());
    std::unique_ptr<AppOpenAd> none;
    AppOpenAd::Load("unit", ScreenOrientation::Portrait, AdRequest(),
                    [&](std::unique_ptr<AppOpenAd> ad, const AdError* e) {
                        none = std::move(ad);
                        if (e) error = e->message;
                    });
    RunFor(1.1);
    EXPECT_EQ(none, nullptr);
    // The null pointer alone would prove nothing, as it started null. The changed text shows that
    // the handler ran and was given an error.
    EXPECT_EQ(error, "No fill.");
}

TEST_F(AdSeamTest, CallbacksAFaultKeepsBackUntilASceneLoadComeAfterIt) {
    // LoadScene(0) below needs a registered scene; an empty one will do, since the load itself is
    // what releases the callbacks.
    engine().RegisterScene(0, "empty", [](Engine&) {});
    AdFaultPlan plan;
    std::string error;
    ASSERT_TRUE(ParseAdFaults("reload", plan, error));
    network().SetFaults(plan);
    auto advert = Rewarded();
    advert->LoadAd(AdRequest());
    RunFor(1.1);
    advert->Show();
    Step(2);
    ASSERT_TRUE(Covered());
    RunFor(2.0);
    CloseWhenAllowed(advert->Id());
    EXPECT_FALSE(Covered()) << "the screen itself goes: only the callbacks wait";
    EXPECT_EQ(seen, std::vector<std::string>{"loaded"});
    // Shows that time does not release the callbacks: another second of frames leaves the list as
    // it was, and the scene load then brings all three in order.
    RunFor(1.0);
    EXPECT_EQ(seen, std::vector<std::string>{"loaded"});
    engine().LoadScene(0);
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
}

// --- The simulated network's faults, one row each -----------------------------------------------------------------

struct FaultCase {
    // Text in the grammar ParseAdFaults reads. It also becomes the test's name, so two rows must
    // differ in more than punctuation.
    const char* faults;
    std::vector<std::string> seen;  // a rewarded advert's callbacks: loaded, then shown and closed when allowed
    double loadedBy;                // real seconds after the load by which it had loaded (or failed)
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FaultCase's namespace.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.faults; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// beside the one the fixture already has.
class AdFaultRowTest : public AdSeamTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // GetParam and Plan are both static, so they can be called before the bases are built. The
    // faults are thus in the network's configuration from the start.
    AdFaultRowTest() : AdSeamTest(Plan(GetParam().faults)) {}
    static AdFaultPlan Plan(const char* text) {
        AdFaultPlan plan;
        std::string error;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(ParseAdFaults(text, plan, error)) << error;
        return plan;
    }
};

TEST_P(AdFaultRowTest, ARewardedAdvertMeetsTheFault) {
    const FaultCase& c = GetParam();
    auto advert = Rewarded();
    advert->LoadAd(AdRequest());
    // The slow=3 row shows why the time is per row: its load takes 3 s in place of the usual 1 s,
    // so at 1.1 s the advert would not be loaded and would not be shown.
    RunFor(c.loadedBy);
    // A load that failed, as with nofill, skips the showing and goes straight to the final wait.
    if (advert->IsLoaded()) {
        advert->Show();
        // Shown: watched to its end and closed, unless it went by itself.
        driver.RunUntil([&] { return Covered(); }, 1.0);
        // Two ways out: the advert left by itself, as with closeearly, or it has paid and may be
        // closed. With noshow the cover does not come up, so this returns at once and no tap is
        // made.
        driver.RunUntil([&] { return !Covered() || (Shown().rewardEarned && Shown().canClose); }, 10.0);
        if (Covered()) service().Tap(advert->Id(), AdTap::Close);
    }
    RunFor(8.0);  // late callbacks come
    // Compares the whole list, repeats included: twice must give each entry two times, and
    // nofill:banner must leave a rewarded advert untouched.
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(Device::NetworkReachable(), true) << "the network is back after the offline fault";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, AdFaultRowTest,
    ::testing::Values(
        FaultCase{"none", {"loaded", "opening", "reward", "closed"}, 1.1}, FaultCase{"nofill", {"failed:3"}, 1.1},
        FaultCase{"slow=3", {"loaded", "opening", "reward", "closed"}, 3.1},
        FaultCase{"noshow", {"loaded", "noshow:7"}, 1.1},
        FaultCase{"late=2", {"loaded", "opening", "reward", "closed"}, 3.1},
        FaultCase{"twice", {"loaded", "loaded", "opening", "opening", "reward", "reward", "closed", "closed"}, 1.1},
        FaultCase{"closeearly", {"loaded", "opening", "closed"}, 1.1},
        FaultCase{"offline=2", {"loaded", "opening", "reward", "closed"}, 1.1},
        FaultCase{"nofill:banner", {"loaded", "opening", "reward", "closed"}, 1.1}),
    [](const ::testing::TestParamInfo<FaultCase>& row) {
        std::string name;
        // Test names allow letters, digits and underscores, so "slow=3" becomes "slow_3". The cast
        // matters because isalnum is undefined for negative char values.
        for (const char* c = row.param.faults; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(AdSeamTest, TheNetworkDropsInTheMiddleOfAnAdvertAndLoadsFailUntilItIsBack) {
    AdFaultPlan plan;
    std::string error;
    ASSERT_TRUE(ParseAdFaults("offline=5", plan, error));
    network().SetFaults(plan);
    auto advert = Rewarded();
    advert->LoadAd(AdRequest());
    RunFor(1.1);
    advert->Show();
    RunFor(1.5);
    EXPECT_FALSE(Device::NetworkReachable());
    auto next = Rewarded();
    // Drops the first advert's loaded and opening entries, so the list holds just what happens
    // from the drop on.
    seen.clear();
    next->LoadAd(AdRequest());
    // Brings the first advert to about 3 s on screen, past its 2 s length. Its reward and the
    // second advert's failure are then both waiting behind the cover.
    RunFor(1.5);
    EXPECT_EQ(seen, std::vector<std::string>{}) << "the game is covered: the failure waits";
    CloseWhenAllowed(advert->Id());
    // What waited behind the advert comes in the order it happened, then the close.
    EXPECT_EQ(seen, (std::vector<std::string>{"reward", "failed:2", "closed"}));
    RunFor(5.0);
    EXPECT_TRUE(Device::NetworkReachable());
}

// The same script on the network's thread and inline on the main thread gives the same callbacks in the same
// frames: the thread only ever does what fell due before the frame's Tick returns.
TEST(AdNetworkThreadTest, ThreadedAndInlineNetworksAgreeFrameForFrame) {
    // Builds a complete driver for each run, and the first is gone before the second starts. The
    // comparison relies on the frame count starting from the same value both times.
    auto run = [](bool threaded) {
        HeadlessConfig config;
        config.services = true;
        config.adNetwork.threaded = threaded;
        config.adNetwork.rewardedSeconds = 1.5;
        std::string error;
        // The number is the seed, so both runs meet the same sequence of random faults.
        ParseAdFaults("random=3", config.adFaults, error);
        HeadlessDriver driver(config);
        std::vector<std::string> log;
        // Keeps the adverts of earlier rounds alive, because the callbacks of a destroyed advert
        // are dropped and late ones would be missing from the log.
        std::vector<std::unique_ptr<RewardedAd>> adverts;
        for (int round = 0; round < 12; ++round) {
            auto advert = std::make_unique<RewardedAd>("unit");
            RewardedAd* raw = advert.get();
            // The frame number in front of the entry is what makes the comparison one of timing as
            // well as order. Handlers copy this lambda, since it ends with the round while the
            // adverts live on.
            auto note = [&log](const char* what) { log.push_back(std::to_string(Time::FrameCount()) + ":" + what); };
            raw->onAdLoaded = [note] { note("loaded"); };
            raw->onAdFailedToLoad = [note](const AdError&) { note("failed"); };
            raw->onAdOpening = [note] { note("opening"); };
            raw->onUserEarnedReward = [note](const Reward&) { note("reward"); };
            raw->onAdClosed = [note] { note("closed"); };
            raw->onAdFailedToShow = [note](const AdError&) { note("noshow"); };
            raw->LoadAd(AdRequest());
            driver.RunFor(1.2);
            if (raw->IsLoaded()) raw->Show();
            driver.RunUntil([&] { return driver.ads()->AppCovered(); }, 0.5);
            // A fault may take the advert away before its close control appears, so either event
            // ends the wait, and the tap below is made only if the cover is still up.
            driver.RunUntil([&] { return !driver.ads()->AppCovered() || driver.ads()->Screens().fullScreen.canClose; },
                            5.0);
            if (driver.ads()->AppCovered()) driver.ads()->Tap(raw->Id(), AdTap::Close);
            driver.RunFor(4.0);
            adverts.push_back(std::move(advert));
        }
        return log;
    };
    const std::vector<std::string> threaded = run(true);
    // Guards against two runs that agree merely because next to nothing happened.
    EXPECT_GT(threaded.size(), 30u);
    EXPECT_EQ(threaded, run(false));
}

// --- The grammar of --ads ----------------------------------------------------------------------------------------

TEST(AdFaultsTest, TheGrammarReadsEachFaultWithItsValueAndFormat) {
    AdFaultPlan plan;
    std::string error;
    ASSERT_TRUE(ParseAdFaults("nofill:rewarded,slow,late=2.5,twice:banner,random=7", plan, error)) << error;
    // Five items give four rules: random is not a rule but sets the plan's flag and seed.
    ASSERT_EQ(plan.rules.size(), 4u);
    EXPECT_EQ(plan.rules[0].fault, AdFault::NoFill);
    EXPECT_TRUE(plan.rules[0].Strikes(AdFormat::Rewarded));
    EXPECT_FALSE(plan.rules[0].Strikes(AdFormat::Interstitial));
    EXPECT_DOUBLE_EQ(plan.rules[1].seconds, 8.0) << "slow's default";
    EXPECT_DOUBLE_EQ(plan.rules[2].seconds, 2.5);
    EXPECT_TRUE(plan.rules[3].Strikes(AdFormat::Banner));
    EXPECT_TRUE(plan.random);
    EXPECT_EQ(plan.seed, 7u);
    // Parsed into the plan that still holds four rules, so this also shows that a successful parse
    // replaces the old contents.
    ASSERT_TRUE(ParseAdFaults("none", plan, error));
    EXPECT_TRUE(plan.Empty());

    struct Bad {
        const char* text;
        // A fragment searched for in the message, so the wording around it can change without
        // breaking the row.
        const char* says;
    };
    for (const Bad& bad :
         {Bad{"", "needs a list"}, Bad{"sometimes", "unknown fault 'sometimes'"}, Bad{"nofill=3", "takes no value"},
          Bad{"late=0", "from 0.1 to 600"}, Bad{"late=fast", "from 0.1 to 600"}, Bad{"late=1e9", "from 0.1 to 600"},
          Bad{"nofill:popup", "unknown advert format 'popup'"}, Bad{"random=x", "whole-number seed"},
          Bad{"random:banner", "random strikes every format"}, Bad{"nofill,,late", "unknown fault ''"},
          Bad{"slow=-1", "from 0.1 to 600"}}) {
        AdFaultPlan kept;
        // Cleared so that the text examined below can only come from this call.
        error.clear();
        // A value that is no number (late=fast) and one out of range (late=1e9) get the same
        // message, and the gap in "nofill,,late" counts as a fault with an empty name.
        EXPECT_FALSE(ParseAdFaults(bad.text, kept, error)) << bad.text;
        EXPECT_NE(error.find(bad.says), std::string::npos) << bad.text << " -> " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}

}  // namespace
}  // namespace lr::test
