/*
 * Carries the game's advert calls down to the one installed AdNetwork and brings its answers back
 * on the main thread. Each advert and each start-up callback gets an id from AdService, and the
 * network answers with AdEvents naming that id. Post queues them under a mutex; BeginFrame drains
 * the queue and Deliver finds the callback or advert meant. Two further lists delay events:
 * `afterLoad` until a scene has loaded, `held` while another screen covers the game. Advert
 * objects need a service that has joined the current engine; without one their calls throw
 * AdUnavailable.
 */
#include "platform/services/ads/Ads.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/EventLog.h"
#include "platform/core/Log.h"

namespace lr {
namespace {

// The engine's advertising service: set as it joins the engine's services, cleared as it leaves them.
struct AdSlot {
    AdService* service = nullptr;
};

// The event log's name of a callback.
const char* EventName(AdEvent::Kind kind) {
    switch (kind) {
        case AdEvent::Kind::Initialized: return "initialized";
        case AdEvent::Kind::DependencyChecked: return "dependencies_checked";
        case AdEvent::Kind::Loaded: return "loaded";
        case AdEvent::Kind::FailedToLoad: return "failed_to_load";
        case AdEvent::Kind::Opening: return "opening";
        case AdEvent::Kind::Closed: return "closed";
        case AdEvent::Kind::FailedToShow: return "failed_to_show";
        case AdEvent::Kind::EarnedReward: return "earned_reward";
        case AdEvent::Kind::Impression: return "impression";
        case AdEvent::Kind::Paid: return "paid";
        case AdEvent::Kind::AppCovered: return "covers_game";
        case AdEvent::Kind::AppUncovered: return "leaves_game";
    }
    return "?";
}

// Runs a handler from a copy, so a handler that destroys the advert it belongs to ends safely.
template <class Handler, class... Args>
void Run(const Handler& handler, Args&&... args) {
    // The arguments refer into the event, which the service's lists hold and not the advert, so
    // they outlive an advert destroyed by its own handler.
    if (!handler) return;
    Handler copy = handler;
    copy(std::forward<Args>(args)...);
}

AdService& Require() {
    AdService* service = AdService::Current();
    if (!service) throw AdUnavailable();
    return *service;
}

// Records the game's calls under the same "ad" event that AdService uses for the network's
// callbacks, so the log shows both in sequence.
void LogCall(AdFormat format, const char* call) {
    EventLog::Emit("ad", {{"format", AdFormatName(format)}, {"event", call}});
}

}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::AppOpen: return "appopen";
    }
    return "?";
}

const char* AdEventKindName(AdEvent::Kind kind) { return EventName(kind); }

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "?";
}

// --- Requests --------------------------------------------------------------------------------------------------

AdRequest::Builder& AdRequest::Builder::AddExtra(std::string key, std::string value) {
    extras.emplace_back(std::move(key), std::move(value));
    return *this;
}

// Copies the extras, so the builder can go on adding without changing requests already built.
AdRequest AdRequest::Builder::Build() const {
    AdRequest request;
    request.extras = extras;
    return request;
}

// The first extra with a matching key wins when a key was added twice. The view points into this
// request's strings and is valid only as long as they are.
std::string_view AdRequest::Extra(std::string_view key) const {
    for (const auto& [k, v] : extras) {
        if (k == key) return v;
    }
    return {};
}

// --- Advert objects --------------------------------------------------------------------------------------------

AdObject::AdObject(AdFormat ofFormat, std::string_view forUnit, AdSize size, AdPosition position)
    : adFormat(ofFormat), adUnit(forUnit) {
    // Require throws before anything is registered when no service is current. The id has to exist
    // before Create, which names the advert to the network by it.
    service = &Require();
    id = service->Register(*this);
    service->network->Create(id, adFormat, adUnit, size, position);
}

// An advert may outlive its service, so the stored pointer is followed only while it is still the
// current one. Events already queued for the id find no object afterwards and are dropped in
// Deliver.
AdObject::~AdObject() {
    if (service && AdService::Current() == service) {
        service->network->Destroy(id);
        service->Unregister(id);
    }
}

// Compares addresses before following the pointer. An advert whose service has left, or which is
// used while another engine is current, throws here.
AdNetwork& AdObject::Network() const {
    if (!service || AdService::Current() != service) throw AdUnavailable();
    return *service->network;
}

BannerView::BannerView(std::string_view unit, AdSize size, AdPosition position)
    : AdObject(AdFormat::Banner, unit, size, position) {}

void BannerView::LoadAd(const AdRequest& request) {
    // The orientation is fixed for banners, interstitials and rewarded adverts; only
    // AppOpenAd::Load lets the caller choose it.
    Network().Load(Id(), request, ScreenOrientation::Portrait);
    // Logged after the call, so a load that throws AdUnavailable leaves no line.
    LogCall(Format(), "load");
}
void BannerView::Show() { Network().Show(Id()); }
void BannerView::Hide() { Network().Hide(Id()); }
void BannerView::SetPosition(AdPosition position) { Network().SetPosition(Id(), position); }

// Kinds without a case, such as Impression and Paid, run no handler here, though the service has
// already logged them. The same holds for interstitial and rewarded adverts.
void BannerView::Deliver(const AdEvent& event) {
    switch (event.kind) {
        case AdEvent::Kind::Loaded: Run(onAdLoaded); break;
        case AdEvent::Kind::FailedToLoad: Run(onAdFailedToLoad, event.error); break;
        case AdEvent::Kind::Opening: Run(onAdOpening); break;
        case AdEvent::Kind::Closed: Run(onAdClosed); break;
        default: break;
    }
}

InterstitialAd::InterstitialAd(std::string_view unit) : AdObject(AdFormat::Interstitial, unit) {}

void InterstitialAd::LoadAd(const AdRequest& request) {
    Network().Load(Id(), request, ScreenOrientation::Portrait);
    LogCall(Format(), "load");
}
bool InterstitialAd::IsLoaded() const { return Network().IsLoaded(Id()); }
void InterstitialAd::Show() {
    Network().Show(Id());
    LogCall(Format(), "show");
}

void InterstitialAd::Deliver(const AdEvent& event) {
    switch (event.kind) {
        case AdEvent::Kind::Loaded: Run(onAdLoaded); break;
        case AdEvent::Kind::FailedToLoad: Run(onAdFailedToLoad, event.error); break;
        case AdEvent::Kind::Opening: Run(onAdOpening); break;
        case AdEvent::Kind::Closed: Run(onAdClosed); break;
        case AdEvent::Kind::FailedToShow: Run(onAdFailedToShow, event.error); break;
        default: break;
    }
}

RewardedAd::RewardedAd(std::string_view unit) : AdObject(AdFormat::Rewarded, unit) {}

void RewardedAd::LoadAd(const AdRequest& request) {
    Network().Load(Id(), request, ScreenOrientation::Portrait);
    LogCall(Format(), "load");
}
bool RewardedAd::IsLoaded() const { return Network().IsLoaded(Id()); }
void RewardedAd::Show() {
    Network().Show(Id());
    LogCall(Format(), "show");
}

// Reward and close are separate events, and nothing here ties them together: an advert closed
// early simply gets Closed without EarnedReward.
void RewardedAd::Deliver(const AdEvent& event) {
    switch (event.kind) {
        case AdEvent::Kind::Loaded: Run(onAdLoaded); break;
        case AdEvent::Kind::FailedToLoad: Run(onAdFailedToLoad, event.error); break;
        case AdEvent::Kind::Opening: Run(onAdOpening); break;
        case AdEvent::Kind::FailedToShow: Run(onAdFailedToShow, event.error); break;
        case AdEvent::Kind::EarnedReward: Run(onUserEarnedReward, event.reward); break;
        case AdEvent::Kind::Closed: Run(onAdClosed); break;
        default: break;
    }
}

AppOpenAd::AppOpenAd(std::string_view unit) : AdObject(AdFormat::AppOpen, unit) {}

// The caller gets no object yet. The new advert waits in the service's `appOpenLoads`, which owns
// it until the load's answer reaches Deliver and the callback receives it.
void AppOpenAd::Load(std::string_view unit, ScreenOrientation orientation, const AdRequest& request,
                     LoadCallback onLoaded) {
    AdService& service = Require();
    std::unique_ptr<AppOpenAd> ad(new AppOpenAd(unit));
    ad->loading = std::move(onLoaded);
    // Post only queues, so even an answer posted during this call is delivered after the advert
    // has joined `appOpenLoads`.
    service.network->Load(ad->Id(), request, orientation);
    service.appOpenLoads.push_back(std::move(ad));
    LogCall(AdFormat::AppOpen, "load");
}

bool AppOpenAd::CanShowAd() const { return Network().IsLoaded(Id()); }

void AppOpenAd::Show() {
    Network().Show(Id());
    LogCall(Format(), "show");
}

void AppOpenAd::Deliver(const AdEvent& event) {
    // A set `loading` means the load is still unanswered. A second Loaded, as the "twice" fault
    // sends, finds it empty and falls through to the switch, which ignores it.
    if (loading && (event.kind == AdEvent::Kind::Loaded || event.kind == AdEvent::Kind::FailedToLoad)) {
        // The load completes: the advert goes to the caller, or is dropped with the error.
        LoadCallback callback = std::move(loading);
        // Cleared explicitly, because moving from a callable does not promise to leave it empty.
        loading = nullptr;
        AdService& owner = Require();
        auto it = std::find_if(owner.appOpenLoads.begin(), owner.appOpenLoads.end(),
                               [&](const std::unique_ptr<AppOpenAd>& a) { return a.get() == this; });
        if (it == owner.appOpenLoads.end()) return;
        // Ownership leaves the list before the callback runs, so a callback that starts another
        // load can push onto the list freely.
        std::unique_ptr<AppOpenAd> self = std::move(*it);
        owner.appOpenLoads.erase(it);
        if (event.kind == AdEvent::Kind::Loaded) {
            // The callback now owns the advert and may destroy it, so no member is touched after
            // this call.
            callback(std::move(self), nullptr);
        } else {
            // This destroys the object whose method is running. Only the local callback and the
            // event, which belongs to the service, are used afterwards.
            self.reset();
            callback(nullptr, &event.error);
        }
        return;
    }
    switch (event.kind) {
        case AdEvent::Kind::Closed: Run(onAdDidDismissFullScreenContent); break;
        case AdEvent::Kind::FailedToShow: Run(onAdFailedToPresentFullScreenContent, event.error); break;
        case AdEvent::Kind::Opening: Run(onAdDidPresentFullScreenContent); break;
        case AdEvent::Kind::Impression: Run(onAdDidRecordImpression); break;
        case AdEvent::Kind::Paid: Run(onPaidEvent, event.value); break;
        default: break;
    }
}

// --- Start-up and the app-services check ------------------------------------------------------------------------

void MobileAds::Initialize(std::function<void()> onComplete) {
    AdService& service = Require();
    // Registered even when `onComplete` is empty, so that the network's answer still finds its id
    // and is logged instead of dropped.
    const uint32_t id = service.AddCallback([done = std::move(onComplete)](const AdEvent&) {
        if (done) done();
    });
    service.network->Initialize(id);
    EventLog::Emit("ad", {{"format", "all"}, {"event", "initialize"}});
}

void AppServices::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> onChecked) {
    AdService& service = Require();
    const uint32_t id = service.AddCallback([done = std::move(onChecked)](const AdEvent& event) {
        if (done) done(event.status);
    });
    service.network->CheckDependencies(id);
}

AppServices::App AppServices::DefaultInstance() {
    // Called only for its throw when no service is current.
    Require();
    return {"[DEFAULT]"};
}

// --- The service -----------------------------------------------------------------------------------------------

AdService::AdService(Engine& owner, std::unique_ptr<AdNetwork> binding) : engine(owner), network(std::move(binding)) {
    // The network keeps this object as its sink and may post from its own thread from now on, so
    // the service must stay at this address until the network is destroyed.
    network->Attach(*this);
}

AdService::~AdService() {
    // Unanswered app-open adverts go first, while the service can still be the current one: their
    // destructors then tell the network and unregister. Once the service has left the engine they
    // would skip both.
    appOpenLoads.clear();
    // An engine that went first has already let it go (OnRemoved).
    if (joined) engine.RemoveService(this);
    // The network (and its thread) goes before the queue, so nothing posts into a queue that is going.
    network.reset();
}

// Null when no engine is current, when no service has joined it, or when the registered one has
// left.
AdService* AdService::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    const AdSlot* slot = Engine::Current().FindExtension<AdSlot>();
    return slot ? slot->service : nullptr;
}

void AdService::OnAdded(Engine& owner) {
    AdSlot& slot = owner.Extension<AdSlot>();
    // Adverts made through the replaced service still point at it, so their calls throw from then
    // on.
    if (slot.service && slot.service != this) LogWarning("a second advertising service replaces the first");
    slot.service = this;
    joined = true;
}

void AdService::OnRemoved(Engine& owner) {
    AdSlot* slot = owner.FindExtension<AdSlot>();
    // Clears only its own entry, so a replaced service that leaves later does not unhook its
    // successor.
    if (slot && slot->service == this) slot->service = nullptr;
    joined = false;
}

// Runs on whichever thread the network calls from, so it does nothing but queue; no handler runs
// here.
void AdService::Post(AdEvent event) {
    std::lock_guard lock(mutex);
    incoming.push_back(std::move(event));
}

// Shares its counter with AddCallback, so an event's target means either an advert or a callback,
// not both. The service keeps a bare pointer, which ~AdObject takes out again.
uint32_t AdService::Register(AdObject& object) {
    const uint32_t id = nextId++;
    objects.push_back({id, &object});
    return id;
}

void AdService::Unregister(uint32_t id) {
    objects.erase(std::remove_if(objects.begin(), objects.end(), [&](const Live& live) { return live.id == id; }),
                  objects.end());
}

uint32_t AdService::AddCallback(std::function<void(const AdEvent&)> callback) {
    const uint32_t id = nextId++;
    callbacks.push_back({id, std::move(callback)});
    return id;
}

void AdService::BeginFrame() {
    // Ticking before the queue is taken lets callbacks that fall due now be delivered in this same
    // frame.
    network->Tick(Time::RealNow());
    {
        std::lock_guard lock(mutex);
        // `draining` was emptied at the end of the last frame, so the swap leaves an empty queue
        // behind. Handlers run without the lock, and whatever they cause to be posted waits for
        // the next frame.
        draining.swap(incoming);
    }
    // What a fault kept back until a scene load goes first, once a load has happened since.
    if (!afterLoad.empty()) {
        size_t released = 0;
        for (size_t i = 0; i < afterLoad.size(); ++i) {
            // An event kept at load count 3 stays while the count is 3 and is released once it
            // reaches 4.
            if (afterLoad[i].loads >= engine.SceneLoadCount()) continue;
            AdEvent event = std::move(afterLoad[i].event);
            // Left set, the flag would send the event straight back to `afterLoad` in the loop
            // below.
            event.afterSceneLoad = false;
            // Inserting at 0, 1, 2 and so on keeps the released events in their own order, ahead
            // of this frame's.
            draining.insert(draining.begin() + static_cast<std::ptrdiff_t>(released++), std::move(event));
        }
        // Uses the same condition as the loop above, so exactly the entries whose events were
        // moved out are removed.
        afterLoad.erase(std::remove_if(afterLoad.begin(), afterLoad.end(),
                                       [&](const Kept& kept) { return kept.loads < engine.SceneLoadCount(); }),
                        afterLoad.end());
    }
    for (size_t i = 0; i < draining.size(); ++i) {
        AdEvent& event = draining[i];
        if (event.afterSceneLoad) {
            afterLoad.push_back({engine.SceneLoadCount(), std::move(event)});
        } else if (event.kind == AdEvent::Kind::AppCovered || event.kind == AdEvent::Kind::AppUncovered) {
            Cover(event.kind == AdEvent::Kind::AppCovered, event.target);
        } else if (covered) {
            // With AppCovered, Closed, AppUncovered in one queue, Closed is put aside here and
            // then delivered from inside Cover when the third event is handled, ahead of anything
            // queued after it.
            held.push_back(std::move(event));
        } else {
            Deliver(event);
        }
    }
    draining.clear();
    // Read after the deliveries, so a banner that a handler has just shown or hidden is already
    // right in what is drawn.
    network->Screens(screens);
    if (presenter && !network->DrawsOwnScreens()) presenter->Present(screens);
}

void AdService::EndFrame() {}

AdObject* AdService::Find(uint32_t id) const {
    for (const Live& live : objects) {
        if (live.id == id) return live.object;
    }
    return nullptr;
}

void AdService::Cover(bool value, uint32_t by) {
    // `covered` is a flag, not a count: a doubled event changes nothing, and one AppUncovered ends
    // the cover however many AppCovered came before.
    if (value == covered) return;
    covered = value;
    const AdObject* advert = Find(by);
    EventLog::Emit("ad", {{"format", advert ? AdFormatName(advert->Format()) : "?"},
                          {"event", EventName(value ? AdEvent::Kind::AppCovered : AdEvent::Kind::AppUncovered)}});
    // The order a phone gives: focus goes, then the app pauses; on the way back it resumes, then has the focus.
    if (covered) {
        engine.SetFocus(false);
        engine.SetPaused(true);
        engine.SetSuspended(true);
    } else {
        engine.SetSuspended(false);
        engine.SetPaused(false);
        engine.SetFocus(true);
        // Comes last, so the handlers run in a game that is already resumed and focused.
        DeliverHeld();
    }
}

void AdService::DeliverHeld() {
    std::vector<AdEvent> waiting;
    // Taken out first, so the shared list is already empty when the first handler runs.
    waiting.swap(held);
    for (AdEvent& event : waiting) Deliver(event);
}

void AdService::Deliver(AdEvent& event) {
    auto callback =
        std::find_if(callbacks.begin(), callbacks.end(), [&](const Callback& c) { return c.id == event.target; });
    if (callback != callbacks.end()) {
        // Each callback answers once. It is moved out and erased before it runs, because it may
        // add another callback and so reallocate the vector. A repeated answer finds neither
        // callback nor advert and is dropped below.
        auto run = std::move(callback->run);
        callbacks.erase(callback);
        EventLog::Emit("ad", {{"format", "all"}, {"event", EventName(event.kind)}});
        run(event);
        return;
    }
    // Looked up anew for each event, since the handler of an earlier one may have destroyed the
    // advert.
    AdObject* object = Find(event.target);
    if (!object) {
        LogDebug("ad callback %s for advert %u, which has gone: dropped", EventName(event.kind), event.target);
        return;
    }
    EventLog::Emit("ad", {{"format", AdFormatName(object->Format())}, {"event", EventName(event.kind)}});
    // The advert may be gone when this returns, so nothing uses `object` afterwards.
    object->Deliver(event);
}

}  // namespace lr
