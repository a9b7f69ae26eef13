/*
 * Runs the banner, interstitial and rewarded adverts and hands out what a rewarded showing pays.
 * Start-up is a chain of delayed named calls: the first frame schedules the phone check, which
 * waits for consent, initialises the SDK and then staggers the first requests. A reward request is
 * captured as a set of flags with the scene load it came from, stored with its showing, and paid
 * through Dispatch, at once or carried to a later game scene. Panels, focus changes and showings
 * all write the one global time scale, so lastTimeScale and _last_time_scale keep the values to go
 * back to.
 */
#include "ads/_ads_manager.h"

#include <exception>

#include "ads/SdkCall.h"
#include "device/deviceinfo.h"
#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/Device.h"
#include "platform/services/Profile.h"
#include "platform/services/audio/Audio.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

// The engine's share of the capable-phone flag.
struct CapablePhoneState {
    // Starts true, so a phone counts as capable until the flag is assigned.
    bool capable = true;
};

bool ConsentGiven() { return Profile::GetInt(keys::kPrivacyPanel) == 1; }

bool InGameScene() {
    return Engine::HasCurrent() && Engine::Current().ActiveSceneIndex() == GameController::kGameScene;
}

// --- The reward dispatch's table ---------------------------------------------------------------------------------

struct RewardEntry {
    // Goes into the event log as what was granted, and is what RewardName returns.
    const char* name;
    bool UIManager::*flag;         // null for the run controller's isReviveVideo
    void (*grant)(UIManager& ui);  // null for the revive
    bool lastsBeyondItsScene;      // an upgrade or coins: still worth granting once its scene has gone
};

// The order matters: a row's index is its bit in every flags mask, and Dispatch pays the lowest
// matching row. Row 0 has to stay the revive, because PendingRewards, Grant and
// DisableAllVariables handle index 0 apart and never follow its null pointers.
const RewardEntry kRewards[_ads_manager::kRewardCount] = {
    {"isReviveVideo", nullptr, nullptr, false},
    {"isCoins2XUpgrade", &UIManager::isCoins2XUpgrade, [](UIManager& ui) { ui.WatchAdCoins2XStart(); }, true},
    {"isSuperBootsUpgrade", &UIManager::isSuperBootsUpgrade, [](UIManager& ui) { ui.WatchAdSuperBootsStart(); }, true},
    {"isMagnetUpgrade", &UIManager::isMagnetUpgrade, [](UIManager& ui) { ui.WatchAdUpgradeMagnet(); }, true},
    {"isJetPackUpgrade", &UIManager::isJetPackUpgrade, [](UIManager& ui) { ui.WatchAdJetPackStart(); }, true},
    {"isHoverboardUpgrade", &UIManager::isHoverboardUpgrade, [](UIManager& ui) { ui.WatchAdUpgradeHoverboard(); },
     true},
    {"isHeadStartUpgrade", &UIManager::isHeadStartUpgrade, [](UIManager& ui) { ui.WatchAdUpgradeHeadStart(); }, true},
    {"isWatchReward", &UIManager::isWatchReward, [](UIManager& ui) { ui.WatchAdForReward(); }, false},
    {"isWatchVideoClaim", &UIManager::isWatchVideoClaim, [](UIManager& ui) { ui.ClaimWatchVideo(); }, true},
    {"addFreeCoins", &UIManager::addFreeCoins, [](UIManager& ui) { ui.GrantFreeCoins(); }, true},
};

// Bit(3), for example, is 8, the mask of the magnet upgrade in row 3 of kRewards.
uint32_t Bit(int index) { return 1u << index; }

}  // namespace

// --- The capable-phone flag --------------------------------------------------------------------------------------

CapablePhoneFlag::operator bool() const {
    // No engine and no stored state both read as capable, so code that asks early gets the
    // permissive answer.
    if (!Engine::HasCurrent()) return true;
    const CapablePhoneState* state = Engine::Current().FindExtension<CapablePhoneState>();
    return !state || state->capable;
}

CapablePhoneFlag& CapablePhoneFlag::operator=(bool value) {
    // Without an engine there is nowhere to keep the value, and the assignment is dropped.
    if (Engine::HasCurrent()) Engine::Current().Extension<CapablePhoneState>().capable = value;
    return *this;
}

// --- Lifecycle ---------------------------------------------------------------------------------------------------

const NamedCalls& _ads_manager::Calls() const {
    // These strings are what the Invoke calls in this class pass, so a name changed here has to
    // change there too, spelling included. "show_Banner" leads to ShowBannerAtTop because the
    // method show_Banner needs a position, which a named call does not give.
    static const NamedCalls calls = NamedCalls::Of<_ads_manager>({
        {"InitilizeAdsAfterSomeTime", &_ads_manager::InitilizeAdsAfterSomeTime},
        {"AwaitConsent", &_ads_manager::AwaitConsent},
        {"ServicesInitilization", &_ads_manager::ServicesInitilization},
        {"RequestInterstitial", &_ads_manager::RequestInterstitial},
        {"RewardedInitilize", &_ads_manager::RewardedInitilize},
        {"show_Banner", &_ads_manager::ShowBannerAtTop},
        {"ShowAd", &_ads_manager::ShowAd},
        {"showRewarded", &_ads_manager::showRewarded},
        {"DisableLoadingAd", &_ads_manager::DisableLoadingAd},
        {"GrantCarried", &_ads_manager::GrantCarried},
    });
    return calls;
}

// Looks the manager up on demand, for a caller that comes before OnCreate has set _instance, and
// keeps its object alive just as OnCreate would. The result is null when there is no engine or no
// such component, so callers have to check it.
_ads_manager* _ads_manager::Instance() {
    if (!_instance && Engine::HasCurrent()) {
        if (_ads_manager* found = Engine::Current().FindComponent<_ads_manager>()) {
            _instance = found;
            Engine::Current().KeepAlive(&found->gameObject());
        }
    }
    return _instance;
}

void _ads_manager::OnCreate() {
    isEnoughRam = false;
    if (!_instance) {
        _instance = this;
    } else if (_instance != this) {
        // The first scene's manager lives on; this copy came with a later scene.
        gameObject().engine().Destroy(&gameObject());
        // A duplicate has to leave here: the lines below would keep its object alive and reset the
        // global time scale under the running game.
        return;
    }
    gameObject().engine().KeepAlive(&gameObject());
    deviceRamCapability = true;
    Time::SetScale(1.0f);
    // A stored sample, not a live check: OnFirstFrame and the show methods read this value, and
    // OnFocus refreshes it on each return to the game.
    isUserHaveInternet = Device::NetworkReachable();
    isCanShowAppOpenAd = true;
}

void _ads_manager::OnDestroyed() {
    // The test keeps a duplicate's destruction from clearing the pointer to the manager that lives
    // on.
    if (_instance == this) _instance = nullptr;
}

void _ads_manager::OnFirstFrame() {
    // Without a network at launch the SDK is never initialised in this process.
    if (isUserHaveInternet) Invoke("InitilizeAdsAfterSomeTime", kInitDelay);
}

// Empty when there is no deviceinfo component to ask. InitilizeAdsAfterSomeTime then leaves
// canshowAdsOnRamCheck as it was and judges deviceRamCapability by memory alone.
std::optional<int32_t> _ads_manager::DeviceTier() {
    if (!deviceinfo::instance) return std::nullopt;
    return deviceinfo::deviceLevel;
}

void _ads_manager::InitilizeAdsAfterSomeTime() {
    deviceRamCapability = Device::SystemMemoryMB() >= kCapablePhoneMB;
    if (const std::optional<int32_t> tier = DeviceTier()) {
        // A known tier overrules the memory figure in one direction: tier 1 blocks adverts and
        // clears deviceRamCapability even on a phone with enough memory, while tier 2 allows
        // adverts but leaves the memory verdict standing.
        if (*tier >= 2) {
            canshowAdsOnRamCheck = true;
        } else {
            canshowAdsOnRamCheck = false;
            deviceRamCapability = false;
        }
    }
    EventLog::Emit("ad", {{"format", "all"}, {"event", canshowAdsOnRamCheck ? "allowed" : "not_on_this_phone"}});
    if (isUserHaveInternet && canshowAdsOnRamCheck) {
        // The test units have to be in place before InitializeSdk, because each request reads its
        // unit id when it creates its advert.
        if (isTestID) {
            _ad_Banner = _ad_Banner_large = testBannerUnit;
            _ad_Interstitial = _ad_Static_Interstial = testInterstitialUnit;
            _ad_Rewarded = testRewardedUnit;
            _ad_app_open = testAppOpenUnit;
        }
        // No advert is asked for before the player has accepted the privacy panel.
        if (ConsentGiven()) {
            InitializeSdk();
        } else {
            Invoke("AwaitConsent", kConsentPoll);
        }
    }
    // Scheduled whether or not adverts are allowed or consent is given; ServicesInitilization
    // makes its own memory check.
    Invoke("ServicesInitilization", kServicesDelay);
}

// Polls by scheduling itself again until the panel is accepted. The network and phone conditions
// are tested once more afterwards, since the wait can be long and OnFocus may have changed
// isUserHaveInternet in the meantime.
void _ads_manager::AwaitConsent() {
    if (!ConsentGiven()) {
        Invoke("AwaitConsent", kConsentPoll);
        return;
    }
    if (isUserHaveInternet && canshowAdsOnRamCheck) InitializeSdk();
}

void _ads_manager::InitializeSdk() {
    // The SDK reports back through a callback that can outlive this object, so it goes through a
    // Ref and stops if the manager has gone.
    const Ref<_ads_manager> self(this);
    Sdk([&] {
        MobileAds::Initialize([self] {
            _ads_manager* manager = self.Get();
            if (!manager) return;
            manager->Invoke("RequestInterstitial", 0.5f);
            if (Profile::GetInt(keys::kPrivacyPanel) == 1) manager->Invoke("show_Banner", 3.0f);
            manager->Invoke("RewardedInitilize", 4.5f);
            // Opens the show paths: until this is set, show_interstitial_Ad returns at once and
            // showRewarded_ad puts up the not-available panel.
            manager->isAdsInilized = true;
        });
    });
}

void _ads_manager::ServicesInitilization() {
    if (Device::SystemMemoryMB() < kServicesMB) return;
    const Ref<_ads_manager> self(this);
    Sdk([&] {
        AppServices::CheckAndFixDependenciesAsync([self](DependencyStatus status) {
            _ads_manager* manager = self.Get();
            if (!manager) return;
            if (status == DependencyStatus::Available) {
                // Needs its own Sdk wrapper: the outer one guards the call that starts the check,
                // and its try block has ended by the time a later callback runs.
                Sdk([&] { manager->app = AppServices::DefaultInstance(); });
            } else {
                LogError("Could not resolve all app-services dependencies: %s", DependencyStatusName(status));
            }
        });
    });
}

AdRequest _ads_manager::CreateAdRequest() const {
    return AdRequest::Builder().AddExtra("max_ad_content_rating", "MA").Build();
}

// --- Interstitial ------------------------------------------------------------------------------------------------

void _ads_manager::RequestInterstitial() {
    // An interstitial already held, whether loading or loaded, is kept. Failing to load and
    // closing both move it out of `interstitial`, so a null pointer means that a new one is
    // wanted.
    if (!canshowAdsOnRamCheck || interstitial) return;
    Sdk([&] {
        auto advert = std::make_unique<InterstitialAd>(_ad_Interstitial);
        // The callbacks carry the id so that a handler can tell an event of the current advert
        // from a late one of an advert already replaced.
        const uint32_t advertId = advert->Id();
        advert->onAdFailedToLoad = [this, advertId](const AdError& error) {
            HandleInterstitialFailedToLoad(advertId, error);
        };
        advert->onAdOpening = [this, advertId] { HandleInterstitialOnAdOpening(advertId); };
        advert->onAdLoaded = [this, advertId] { HandleInterstitialOnAdLoaded(advertId); };
        advert->onAdClosed = [this, advertId] { HandleInterstitialOnAdClosed(advertId); };
        // Stored before LoadAd, so that a failure reported straight from that call already finds
        // the advert here and can retire it.
        interstitial = std::move(advert);
        interstitial->LoadAd(CreateAdRequest());
    });
}

void _ads_manager::show_interstitial_Ad() {
    if (!isAdsInilized || !canshowAdsOnRamCheck || !isUserHaveInternet) return;
    bool ready = false;
    // `ready` stays false if the SDK throws, so a failing check counts as no advert.
    Sdk([&] { ready = interstitial && interstitial->IsLoaded(); });
    if (!ready) {
        // One that failed to load is gone; ask for another for the next break.
        if (!interstitial) RequestInterstitial();
        return;
    }
    SetShown(loadingAd, true);
    // Has to be read before the scale is forced to 1 on the next line; the methods that close the
    // panel put this value back.
    lastTimeScale = Time::Scale();
    Time::SetScale(1.0f);
    Invoke("ShowAd", 0.5f);
    StartRoutine(DisableLoadingPanel());
    Invoke("DisableLoadingAd", kPanelSeconds);
}

// Runs half a second after its caller found the advert ready, so everything is checked again: the
// advert may have been retired or the network flag cleared since. showRewarded_ad uses it too, on
// phones below kRewardedShowMB.
void _ads_manager::ShowAd() {
    if (!isUserHaveInternet || !canshowAdsOnRamCheck) return;
    Sdk([&] {
        if (interstitial && interstitial->IsLoaded()) interstitial->Show();
    });
}

// --- Rewarded ----------------------------------------------------------------------------------------------------

void _ads_manager::RewardedInitilize() {
    if (isUserHaveInternet && canshowAdsOnRamCheck) RequestRewardBasedVideo();
}

void _ads_manager::RequestRewardBasedVideo() {
    if (!canshowAdsOnRamCheck || Device::SystemMemoryMB() < kRewardedMB) return;
    // One rewarded advert is held at a time, and while it is held no new one is requested. A
    // caller that wants a replacement has to move the old one out first, as showRewarded_ad and
    // HandleRewardedAdClosed do.
    if (rewardBasedVideo) {
        bool ready = false;
        Sdk([&] { ready = rewardBasedVideo->IsLoaded(); });
        return;
    }
    Sdk([&] {
        auto advert = std::make_unique<RewardedAd>(_ad_Rewarded);
        const uint32_t advertId = advert->Id();
        advert->onAdLoaded = [this, advertId] { HandleRewardedAdLoaded(advertId); };
        advert->onAdFailedToLoad = [this, advertId](const AdError& error) {
            HandleRewardedAdFailedToLoad(advertId, error);
        };
        advert->onAdOpening = [this, advertId] { HandleRewardedAdOpening(advertId); };
        advert->onAdFailedToShow = [this, advertId](const AdError& error) {
            HandleRewardedAdFailedToShow(advertId, error);
        };
        advert->onUserEarnedReward = [this, advertId](const Reward& reward) {
            HandleUserEarnedReward(advertId, reward);
        };
        advert->onAdClosed = [this, advertId] { HandleRewardedAdClosed(advertId); };
        rewardBasedVideo = std::move(advert);
        rewardBasedVideo->LoadAd(AdRequest());
    });
}

void _ads_manager::showRewarded() {
    if (!isUserHaveInternet || !canshowAdsOnRamCheck) return;
    Sdk([&] {
        if (!rewardBasedVideo || !rewardBasedVideo->IsLoaded()) return;
        // This showing pays what the request asked for, once.
        showings[nextShowing] = Showing{rewardBasedVideo->Id(), pending, false};
        // The records form a ring, so the oldest is overwritten first. Keeping several lets a
        // reward event that comes late, after its advert has been replaced, still find the request
        // it belongs to. The record is written before Show, so it exists by the time any event of
        // the showing arrives.
        nextShowing = (nextShowing + 1) % showings.size();
        rewardBasedVideo->Show();
    });
}

_ads_manager::Request _ads_manager::TakeRequest() {
    // The flags set now that were not set at the last request of this scene are what the player asked for just
    // now; any others are left over from a request whose advert never played, and the reward does not go to them.
    const uint64_t loads = SceneLoads();
    if (knownAt != loads) {
        knownFlags = 0;
        knownAt = loads;
    }
    const uint32_t flags = PendingRewards();
    // Say the magnet flag (8) was left over from an earlier request and the player now asks for
    // double coins (2): flags is 10, knownFlags is 8, and fresh is 2, so the coins alone are
    // requested. Asking for the same reward again makes fresh 0, and then all the flags that are
    // set are taken.
    const uint32_t fresh = flags & ~knownFlags;
    knownFlags = flags;
    return Request{fresh ? fresh : flags, loads};
}

// The scale stored here is the one that the panel-closing methods put back when the run is not
// paused.
void _ads_manager::NotePanelTimeScale() {
    lastTimeScale = Time::Scale();
    Time::SetScale(1.0f);
}

void _ads_manager::showRewarded_ad() {
    if (!isUserHaveInternet || !canshowAdsOnRamCheck) return;
    // Taken before it is known whether an advert can play. A request that ends in the
    // not-available panel thus still marks its flags as known, and a later request for something
    // else does not pay them.
    pending = TakeRequest();
    if (!isAdsInilized) {
        SetShown(noAdAvailable, true);
        NotePanelTimeScale();
        StartRoutine(DisableNotAvailablePanel());
        return;
    }
    Time::SetScale(1.0f);
    StartRoutine(DisableLoadingPanel());
    Invoke("DisableLoadingAd", kPanelSeconds);
    SetShown(loadingAd, true);
    auto notAvailable = [&] {
        SetShown(noAdAvailable, true);
        NotePanelTimeScale();
        StartRoutine(DisableNotAvailablePanel());
    };
    // Phones below this memory figure get an interstitial in place of the rewarded advert, in the
    // else branch.
    if (Device::SystemMemoryMB() >= kRewardedShowMB) {
        bool ready = false;
        Sdk([&] { ready = rewardBasedVideo && rewardBasedVideo->IsLoaded(); });
        if (ready) {
            NotePanelTimeScale();
            // showRewarded copies `pending` into the showing's record when it runs, so the request
            // stays there until then.
            Invoke("showRewarded", 0.5f);
        } else {
            notAvailable();
            // One that failed to load or to show stays in place until then: it is replaced now, so that the next
            // request can succeed.
            if (rewardBasedVideo && rewardBasedVideo->Id() == rewardedUnusable) {
                // Empties rewardBasedVideo, without which RequestRewardBasedVideo would return
                // early and the unusable advert would stay for good.
                retiredRewarded = std::move(rewardBasedVideo);
                RequestRewardBasedVideo();
            }
        }
    } else {
        bool ready = false;
        Sdk([&] { ready = interstitial && interstitial->IsLoaded(); });
        if (ready) {
            NotePanelTimeScale();
            Invoke("ShowAd", 0.5f);
            // No earned-reward event is wired to an interstitial, so the request is paid here, as
            // soon as the showing is scheduled.
            Dispatch(pending, "interstitial");
        } else {
            notAvailable();
            // A null pointer means the last one failed or closed. One that is still loading is
            // left to finish.
            if (!interstitial) RequestInterstitial();
        }
    }
}

// --- Panels ------------------------------------------------------------------------------------------------------

Routine _ads_manager::DisableLoadingPanel() {
    // Waits in real seconds, so the panel comes down on time whatever happens to the time scale
    // meanwhile.
    co_await WaitRealSeconds{kPanelSeconds};
    SetShown(loadingAd, false);
    const GameController* controller = GameController::manager;
    Time::SetScale(controller && controller->isPaused ? 1.0f : lastTimeScale);
}

Routine _ads_manager::DisableNotAvailablePanel() {
    co_await WaitRealSeconds{kPanelSeconds};
    SetShown(noAdAvailable, false);
    const GameController* controller = GameController::manager;
    Time::SetScale(controller && controller->isPaused ? 1.0f : lastTimeScale);
}

void _ads_manager::DisableLoadingAd() {
    SetShown(loadingAd, false);
    const GameController* controller = GameController::manager;
    // A missing controller counts as not paused, so the saved scale is also put back where there
    // is no run.
    if (!(controller && controller->isPaused)) Time::SetScale(lastTimeScale);
}

// --- Banner ------------------------------------------------------------------------------------------------------

void _ads_manager::ShowBannerAtTop() { show_Banner(AdPosition::Top); }

void _ads_manager::_test_banner_small() {
    isLastSmallBannerShow = true;
    show_Banner(AdPosition::Top);
}

void _ads_manager::show_Banner(AdPosition position) {
    if (!isUserHaveInternet || !canshowAdsOnRamCheck) {
        // Takes down a banner that is already up, as after a return to the game without a network.
        hideBanner();
        return;
    }
    isLastSmallBannerShow = true;
    Sdk([&] {
        // An existing banner is only moved and shown again, without a new request. The else branch
        // is reached the first time and after HandleSmallAdFailedToLoad has moved a failed banner
        // out.
        if (bannerView) {
            bannerView->SetPosition(position);
        } else {
            auto advert = std::make_unique<BannerView>(_ad_Banner, AdSize::Banner(), position);
            const uint32_t advertId = advert->Id();
            advert->onAdFailedToLoad = [this, advertId](const AdError& error) {
                HandleSmallAdFailedToLoad(advertId, error);
            };
            advert->onAdLoaded = [this, advertId] { HandleSmallOnAdLoaded(advertId); };
            advert->onAdOpening = [this, advertId] { HandleSmallOnAdOpened(advertId); };
            advert->onAdClosed = [this, advertId] { HandleSmallOnAdClosed(advertId); };
            bannerView = std::move(advert);
            bannerView->LoadAd(CreateAdRequest());
        }
        bannerView->Show();
    });
}

// Only hides the banner: bannerView is kept, so the next show_Banner brings back the same advert.
void _ads_manager::hideBanner(bool /*isFocus*/) {
    isLastSmallBannerShow = false;
    Sdk([&] {
        if (bannerView) bannerView->Hide();
    });
}

// --- The reward dispatch -----------------------------------------------------------------------------------------

uint32_t _ads_manager::PendingRewards() {
    // Bit 0 comes from the run controller and the rest from the UI manager. If either is absent
    // its bits stay 0, so the mask is 0 in a scene that has neither.
    uint32_t flags = 0;
    if (GameController::manager && GameController::manager->isReviveVideo) flags |= Bit(0);
    if (UIManager* ui = UIManager::ins) {
        for (int i = 1; i < kRewardCount; ++i) {
            if (ui->*kRewards[i].flag) flags |= Bit(i);
        }
    }
    return flags;
}

const char* _ads_manager::RewardName(int index) { return kRewards[index].name; }

uint64_t _ads_manager::SceneLoads() const { return gameObject().engine().SceneLoadCount(); }

void _ads_manager::Grant(int index) {
    // The revive has to be dealt with before the table call below, because its row holds no grant
    // function. With the controller or the UI manager absent nothing is granted.
    if (index == 0) {
        if (GameController* controller = GameController::manager) controller->RewardAfterRevive();
        return;
    }
    if (UIManager* ui = UIManager::ins) kRewards[index].grant(*ui);
}

// Takes and pays the request in one step, so its scene load is always the current one and Dispatch
// never carries it over.
void _ads_manager::GetReward() { Dispatch(TakeRequest(), "rewarded"); }

void _ads_manager::Dispatch(const Request& request, const char* by) {
    Time::SetScale(1.0f);
    if (request.sceneLoad != SceneLoads()) {
        // The scene that asked has gone with its run and its menus: a revive has nothing left to revive, but an
        // upgrade or coins are the player's all the same, granted in the game scene that is up or the next one.
        uint32_t lasting = 0;
        // Only the first lasting reward is carried, in line with the one reward per request paid
        // below. A request with flags 9, the revive (1) and the magnet (8), carries 8 and lets the
        // revive go.
        for (int i = 0; i < kRewardCount; ++i) {
            if ((request.flags & Bit(i)) && kRewards[i].lastsBeyondItsScene) {
                lasting = Bit(i);
                break;
            }
        }
        EventLog::Emit("reward", {{"granted", lasting ? "carried" : "nothing"}, {"by", by}});
        if (lasting) {
            // Added to the mask, so a different reward still waiting from before is kept.
            // GrantCarried then pays at once or schedules its own retry.
            carried |= lasting;
            GrantCarried();
        }
        return;
    }
    if (!InGameScene()) {
        EventLog::Emit("reward", {{"granted", "nothing"}, {"by", by}});
        return;
    }
    // A reward has to be both in the request and still set now. A flag cleared since the request,
    // by another Dispatch for instance, is not paid a second time.
    const uint32_t set = PendingRewards();
    int granted = -1;
    for (int i = 0; i < kRewardCount && granted < 0; ++i) {
        if ((request.flags & Bit(i)) && (set & Bit(i))) granted = i;
    }
    EventLog::Emit("reward", {{"granted", granted >= 0 ? kRewards[granted].name : "nothing"}, {"by", by}});
    if (granted >= 0) Grant(granted);
    // Clears every flag, also those not granted, so that no leftover is paid by the next advert.
    // knownFlags goes back to 0 with them, so the same reward asked for again counts as fresh.
    DisableAllVariables();
    knownFlags = 0;
}

void _ads_manager::GrantCarried() {
    // Dispatch can call this while an earlier retry is still scheduled; once one of the two has
    // paid, the other finds the mask empty and stops.
    if (!carried) return;
    // The grants need the game scene with its UI manager and that manager's controller in place,
    // so until all are there this tries again every half second.
    if (!InGameScene() || !UIManager::ins || !UIManager::ins->gameController) {
        Invoke("GrantCarried", 0.5f);
        return;
    }
    for (int i = 0; i < kRewardCount; ++i) {
        if (!(carried & Bit(i))) continue;
        // Cleared before the grant, so that a call made from within it cannot pay the same reward
        // twice.
        carried &= ~Bit(i);
        EventLog::Emit("reward", {{"granted", kRewards[i].name}, {"by", "carried"}});
        Grant(i);
    }
}

void _ads_manager::DisableAllVariables() {
    if (GameController* controller = GameController::manager) controller->isReviveVideo = false;
    if (UIManager* ui = UIManager::ins) {
        for (int i = 1; i < kRewardCount; ++i) ui->*kRewards[i].flag = false;
    }
}

// --- Focus and pause ---------------------------------------------------------------------------------------------

void _ads_manager::OnFocus(bool hasFocus) {
    UIManager* ui = UIManager::ins;
    if (hasFocus) {
        if (InGameScene()) {
            SetShown(loadingAd, false);
            SetShown(noAdAvailable, false);
            if (ui && IsShown(ui->pausedPanel)) Time::SetScale(0.0f);
            if (ui && IsShown(ui->revivePanel)) {
                _last_time_scale = 1.0f;
                Time::SetScale(1.0f);
            } else {
                Time::SetScale(_last_time_scale);
            }
        }
        // Refreshed before show_Banner reads it below, so a network gained or lost while the game
        // was away takes effect on this return.
        isUserHaveInternet = Device::NetworkReachable();
        if (Profile::GetInt(keys::kPrivacyPanel) == 1) {
            isLastSmallBannerShow = true;
            show_Banner(AdPosition::Top);
        }
        SetShown(loadingAd, false);
        SetShown(noAdAvailable, false);
    } else {
        SetShown(loadingAd, false);
        SetShown(noAdAvailable, false);
        hideBanner(false);
        if (ui && IsShown(ui->pausedPanel)) Time::SetScale(0.0f);
        if (ui && IsShown(ui->revivePanel)) Time::SetScale(1.0f);
        // Saved after the panel lines above and before the near stop below. Leaving the game scene
        // in mid-run at scale 1 stores 1, and the return puts 1 back; leaving with only the pause
        // panel up stores 0, so the game comes back still paused.
        _last_time_scale = Time::Scale();
        Time::SetScale(0.0001f);
    }
    if (!isUserHaveInternet) hideBanner(hasFocus);
}

void _ads_manager::OnPause(bool paused) {
    try {
        // All audio holds while the application is paused, in every scene.
        Audio::SetPaused(paused);
    } catch (const std::exception& failure) {
        LogError("Exception :%s", failure.what());
    }
}

// --- Event handlers ----------------------------------------------------------------------------------------------

void _ads_manager::HandleSmallOnAdLoaded(uint32_t /*advert*/) { isCanShowAppOpenAd = false; }
// The page a banner opens takes the player out of the game, and coming back is a focus gain.
// Clearing the switch keeps AppOpenAdManager from greeting that return with another advert.
void _ads_manager::HandleSmallOnAdOpened(uint32_t /*advert*/) { isCanShowAppOpenAd = false; }
void _ads_manager::HandleSmallOnAdClosed(uint32_t /*advert*/) { isCanShowAppOpenAd = false; }
void _ads_manager::HandleSmallOnAdLeavingApplication(uint32_t /*advert*/) {}

void _ads_manager::HandleSmallAdFailedToLoad(uint32_t advert, const AdError& /*error*/) {
    // The next show_Banner makes a new one.
    if (bannerView && bannerView->Id() == advert) retiredBanner = std::move(bannerView);
}

void _ads_manager::HandleInterstitialFailedToLoad(uint32_t advert, const AdError& /*error*/) {
    // Moved aside instead of destroyed, because this runs inside a callback that the advert itself
    // owns. It is freed when the next one is retired into the same place. The id test ignores an
    // event from an advert no longer held.
    if (interstitial && interstitial->Id() == advert) retiredInterstitial = std::move(interstitial);
}

void _ads_manager::HandleInterstitialOnAdLoaded(uint32_t /*advert*/) {}

void _ads_manager::HandleInterstitialOnAdClosed(uint32_t advert) {
    // Also turns away a second close event for the same advert, which would otherwise schedule
    // another request.
    if (!interstitial || interstitial->Id() != advert) return;
    retiredInterstitial = std::move(interstitial);
    Invoke("RequestInterstitial", 0.5f);
}

void _ads_manager::HandleInterstitialOnAdOpening(uint32_t /*advert*/) { isCanShowAppOpenAd = false; }

void _ads_manager::HandleRewardedAdLoaded(uint32_t /*advert*/) {}
// Both leave the advert in place; they only note that it will not play, so the next request replaces it.
void _ads_manager::HandleRewardedAdFailedToLoad(uint32_t advert, const AdError& /*error*/) {
    // showRewarded_ad compares this id with the advert it holds, so a late failure of one already
    // replaced matches nothing there.
    rewardedUnusable = advert;
}
void _ads_manager::HandleRewardedAdOpening(uint32_t /*advert*/) { isCanShowAppOpenAd = false; }
void _ads_manager::HandleRewardedAdFailedToShow(uint32_t advert, const AdError& /*error*/) {
    rewardedUnusable = advert;
}

void _ads_manager::HandleRewardedAdClosed(uint32_t advert) {
    if (!rewardBasedVideo || rewardBasedVideo->Id() != advert) return;
    // Has to be moved out before the request below, which does nothing while an advert is held. A
    // reward event that comes after the close is still paid, because the showing's record keeps
    // the id and the request.
    retiredRewarded = std::move(rewardBasedVideo);
    RequestRewardBasedVideo();
}

void _ads_manager::HandleUserEarnedReward(uint32_t advert, const Reward& /*reward*/) {
    for (Showing& showing : showings) {
        // Matching goes by id and not by the advert now held, which may already be the next one. A
        // record with id 0 never matches.
        if (showing.advert != advert || showing.advert == 0) continue;
        // One showing pays once: a repeated event is logged and ends here.
        if (showing.paid) {
            EventLog::Emit("reward", {{"granted", "nothing"}, {"by", "repeated"}});
            return;
        }
        // Set before Dispatch, so that an event repeated while the reward is being granted is
        // already refused.
        showing.paid = true;
        Dispatch(showing.request, "rewarded");
        return;
    }
    // An advert the manager never showed cannot have been watched: nothing to pay.
}

}  // namespace lr
