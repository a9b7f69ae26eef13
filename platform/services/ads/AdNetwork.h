#pragma once
// The advertising seam's lower side: what a network binding implements. The game never sees it; it uses the
// advert objects of Ads.h, and the AdService hands their calls on to the one network installed.
//
// A binding is called on the main thread only. It answers through the AdEventSink, from whatever thread its SDK
// calls back on: the sink queues, and the AdService delivers on the main thread at its point of the frame. A phone
// SDK's binding forwards each call to the SDK and posts each SDK callback; docs/android.md says how. The simulated
// network (SimulatedAdNetwork.h) is the binding of the desktop and headless builds.
//
// Adverts are named by ids the AdService hands out; a binding keeps whatever it needs per id.

#include <cstdint>
#include <string_view>

#include "platform/services/ads/AdTypes.h"

namespace lr {

// One callback of a network on its way to the main thread.
struct AdEvent {
    enum class Kind : uint8_t {
        Initialized,        // the network is ready (target: the initialisation's callback id)
        DependencyChecked,  // the app-services check is done (target: its callback id; `status`)
        Loaded,
        FailedToLoad,  // `error`
        Opening,       // a full-screen advert opened, or the player opened a banner's page
        Closed,        // it closed, or the player came back from the banner's page
        FailedToShow,  // `error`
        EarnedReward,  // `reward`
        Impression,
        Paid,  // `value`
        // Not callbacks of the SDK but what the system does: another screen (a full-screen advert, the advertiser's
        // page) covers the game, or stops covering it. The service turns them into focus and pause changes.
        AppCovered,
        AppUncovered,
    };
    Kind kind = Kind::Loaded;
    uint32_t target = 0;  // the advert's id, or a callback's
    AdError error;
    Reward reward;
    AdValue value;
    DependencyStatus status = DependencyStatus::Available;
    // Kept back by the service until the game has loaded a scene after the one that was up when it was posted
    // (a fault testers can ask for: callbacks that come after the scene was reloaded).
    bool afterSceneLoad = false;
};

const char* AdEventKindName(AdEvent::Kind kind);

// Where a binding posts its callbacks. Safe to call from any thread.
class AdEventSink {
public:
    virtual ~AdEventSink() = default;
    virtual void Post(AdEvent event) = 0;
};

// What a network that does not draw its own adverts asks the game to draw, and what the player can do with it.
struct AdOnScreen {
    uint32_t id = 0;
    AdFormat format = AdFormat::Banner;
    AdPosition position = AdPosition::Top;  // banners
    bool landingPage = false;               // the page a tapped banner opened (full-screen)
    float secondsLeft = 0.0f;  // until the reward (rewarded) or until it may be closed (others); 0 once there
    bool canClose = false;     // the close control is up
    bool rewardEarned = false;
};

struct AdScreenState {
    bool hasBanner = false;
    AdOnScreen banner;
    bool hasFullScreen = false;
    AdOnScreen fullScreen;  // an interstitial, rewarded or app-open advert, or a banner's page
};

// The player's taps on a drawn advert.
enum class AdTap : uint8_t {
    Close,   // the close control (a full-screen advert, a banner's page)
    Advert,  // the advert itself (a banner: opens the advertiser's page)
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Called once, before any other call, with the sink the binding posts to until it is destroyed.
    virtual void Attach(AdEventSink& sink) = 0;

    virtual void Initialize(uint32_t callbackId) = 0;
    // The app-services SDK's dependency check.
    virtual void CheckDependencies(uint32_t callbackId) = 0;

    virtual void Create(uint32_t id, AdFormat format, std::string_view unit, AdSize size, AdPosition position) = 0;
    virtual void Load(uint32_t id, const AdRequest& request, ScreenOrientation orientation) = 0;
    // Whether the advert is loaded and not yet shown (full-screen adverts show once).
    virtual bool IsLoaded(uint32_t id) const = 0;
    virtual void Show(uint32_t id) = 0;
    virtual void Hide(uint32_t id) = 0;  // banners
    virtual void SetPosition(uint32_t id, AdPosition position) = 0;
    virtual void Destroy(uint32_t id) = 0;

    // Once a frame on the main thread, with the game's real time in seconds: a binding that keeps time by the game's
    // clock (the simulated network) advances here and has posted what fell due when it returns.
    virtual void Tick(double /*realSeconds*/) {}

    // A network that draws its own adverts (a phone SDK) says so and the game draws nothing.
    virtual bool DrawsOwnScreens() const { return true; }
    // Otherwise, what is on screen now, and the player's taps on it.
    virtual void Screens(AdScreenState& out) const { out = {}; }
    virtual void Tap(uint32_t /*id*/, AdTap /*tap*/) {}
};

}  // namespace lr
