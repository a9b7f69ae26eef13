/*
 * Plays the part of an advert network with no real one behind it: it keeps a list of adverts,
 * moves each through loading and showing by the clock, and applies planned or random faults on the
 * way. Calls from the game only queue commands; Tick hands them to Process, either in place or on
 * a worker thread it waits for, which applies them, advances the adverts and posts to the sink the
 * events that have fallen due. One mutex guards the commands, adverts, outbox and fault plan on
 * both sides. A sink has to be attached before events fall due, because events sent without one
 * are lost.
 */
#include "platform/services/ads/SimulatedAdNetwork.h"

#include <algorithm>
#include <chrono>

#include "platform/core/Log.h"

namespace lr {

// One queued call. Initialize and Check carry a callback id in `id`, the other kinds an advert id;
// the fields after it mean something only for the kinds whose caller fills them in.
struct SimulatedAdNetwork::Command {
    enum class Kind : uint8_t { Initialize, Check, Create, Load, Show, Hide, Position, Destroy, Tap };
    Kind kind = Kind::Initialize;
    uint32_t id = 0;
    AdFormat format = AdFormat::Banner;
    std::string unit;
    AdPosition position = AdPosition::Top;
    AdTap tap = AdTap::Close;
    AdRequest request;

    static Command Of(Kind kind, uint32_t id) {
        Command command;
        command.kind = kind;
        command.id = id;
        return command;
    }
};

// The network's side of one advert. A full-screen advert goes Idle, Loading, Loaded, Showing,
// Shown, with Failed in place of Loaded after a failed load; a new Load takes it back to Loading
// from any state but Showing. A banner never enters Showing: it stays Loaded, and `visible`
// decides whether it is drawn.
struct SimulatedAdNetwork::Advert {
    enum class State : uint8_t { Idle, Loading, Loaded, Failed, Showing, Shown };
    uint32_t id = 0;
    AdFormat format = AdFormat::Banner;
    std::string unit;
    AdPosition position = AdPosition::Top;
    State state = State::Idle;
    bool visible = false;  // a banner asked to show
    // Loading.
    double loadDue = 0.0;
    // The outcome is settled when the load is asked for and only revealed at loadDue, so a later
    // change of the fault plan does not alter a load under way.
    bool fails = false;
    AdError error;
    Shape loadShape;
    // Showing.
    Shape showShape;
    double closeAt = 0.0;   // the close control comes
    double rewardAt = 0.0;  // a rewarded advert has played to its end
    // Negative means not planned, for this time and offlineAt; both are tested with >= 0 before
    // use.
    double earlyCloseAt = -1.0;
    double offlineAt = -1.0;
    double offlineFor = 0.0;
    bool earned = false;
    // A banner whose page the player opened.
    bool landing = false;
    double landingAt = 0.0;

    bool FullScreen() const { return format != AdFormat::Banner; }
};

namespace {

// Leaves error, reward and value at their defaults; a caller whose event carries one of them sets
// it before emitting.
AdEvent Event(AdEvent::Kind kind, uint32_t target) {
    AdEvent event;
    event.kind = kind;
    event.target = target;
    return event;
}

}  // namespace

// An event waiting for its time. `order` counts up across all events and settles ties, so events
// due at the same moment leave in the order they were made.
struct SimulatedAdNetwork::Outgoing {
    double due = 0.0;
    uint64_t order = 0;
    AdEvent event;
};

// The seed is read from the member `plan`, so `plan` has to be declared ahead of `random` in the
// class.
SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdSettings networkSettings, AdFaultPlan faults)
    : settings(std::move(networkSettings)), plan(std::move(faults)), random(plan.seed) {}

// The lock is released before the join: the worker needs it to wake, see `stopping` and return,
// and joining with it held would hang. An offline fault still running is undone here, or the
// device would stay overridden after the network is gone.
SimulatedAdNetwork::~SimulatedAdNetwork() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        if (offlineUntil >= 0.0) Device::OverrideNetwork(beforeOffline);
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
}

// Stored without the lock, so it belongs before the first Tick that may start the worker.
void SimulatedAdNetwork::Attach(AdEventSink& eventSink) { sink = &eventSink; }

// Reseeding restarts the draws, so the same plan set again gives the same faults for the same
// sequence of loads and shows. Faults already drawn for a load or show stay with that advert.
void SimulatedAdNetwork::SetFaults(AdFaultPlan faults) {
    std::lock_guard lock(mutex);
    plan = std::move(faults);
    random.seed(plan.seed);
}

// Returns a copy, since the worker may append to the list as soon as the lock is released.
std::vector<SimulatedAdNetwork::Asked> SimulatedAdNetwork::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

// --- Calls from the main thread: queued for the network's next tick ----------------------------------------------

void SimulatedAdNetwork::Initialize(uint32_t callbackId) {
    std::lock_guard lock(mutex);
    commands.push_back(Command::Of(Command::Kind::Initialize, callbackId));
}

void SimulatedAdNetwork::CheckDependencies(uint32_t callbackId) {
    std::lock_guard lock(mutex);
    commands.push_back(Command::Of(Command::Kind::Check, callbackId));
}

void SimulatedAdNetwork::Create(uint32_t id, AdFormat format, std::string_view unit, AdSize /*size*/,
                                AdPosition position) {
    // The advert exists only once a tick has applied this command. Commands keep their order, so a
    // Load called right after Create still finds it.
    std::lock_guard lock(mutex);
    Command command = Command::Of(Command::Kind::Create, id);
    command.format = format;
    command.unit = unit;
    command.position = position;
    commands.push_back(std::move(command));
}

void SimulatedAdNetwork::Load(uint32_t id, const AdRequest& request, ScreenOrientation /*orientation*/) {
    std::lock_guard lock(mutex);
    Command command = Command::Of(Command::Kind::Load, id);
    command.request = request;
    commands.push_back(std::move(command));
}

bool SimulatedAdNetwork::IsLoaded(uint32_t id) const {
    // Answers from the state of the last processed tick: false right after Load, and still true
    // between a call to Show and the tick that applies it.
    std::lock_guard lock(mutex);
    const Advert* advert = Find(id);
    return advert && advert->state == Advert::State::Loaded;
}

void SimulatedAdNetwork::Show(uint32_t id) {
    std::lock_guard lock(mutex);
    commands.push_back(Command::Of(Command::Kind::Show, id));
}

void SimulatedAdNetwork::Hide(uint32_t id) {
    std::lock_guard lock(mutex);
    commands.push_back(Command::Of(Command::Kind::Hide, id));
}

void SimulatedAdNetwork::SetPosition(uint32_t id, AdPosition position) {
    std::lock_guard lock(mutex);
    Command command = Command::Of(Command::Kind::Position, id);
    command.position = position;
    commands.push_back(std::move(command));
}

void SimulatedAdNetwork::Destroy(uint32_t id) {
    std::lock_guard lock(mutex);
    commands.push_back(Command::Of(Command::Kind::Destroy, id));
}

void SimulatedAdNetwork::Tap(uint32_t id, AdTap tap) {
    std::lock_guard lock(mutex);
    Command command = Command::Of(Command::Kind::Tap, id);
    command.tap = tap;
    commands.push_back(std::move(command));
}

// --- The clock -------------------------------------------------------------------------------------------------

void SimulatedAdNetwork::Tick(double now) {
    // Called from the game's frame with the current time. All times kept here are on the same
    // clock as `now`. In threaded mode the call blocks until the worker has caught up, so what
    // fell due has normally been posted by the time it returns.
    std::unique_lock lock(mutex);
    // Set before the early return, so that Screens keeps counting down on ticks where nothing
    // falls due.
    lastNow = now;
    if (commands.empty() && NextDue() > now) return;  // nothing falls due: no need to wake the thread
    if (!settings.threaded) {
        Process(now);
        return;
    }
    // The worker is started by the first tick that has work for it.
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
    // The target and the count change under the lock, which wait_for then gives up so that the
    // worker can take it. After a timeout the game carries on, and the next tick with work asks
    // again.
    tickTarget = now;
    ++ticksAsked;
    wake.notify_one();
    // The thread does in a few microseconds what fell due; a bound keeps a wedged thread from hanging the game.
    if (!done.wait_for(lock, std::chrono::seconds(2), [&] { return ticksDone == ticksAsked; })) {
        LogWarning("the simulated ad network did not answer within 2 s; its callbacks come later");
    }
}

// The worker's loop. It holds the lock except while waiting, so Process runs under it just as in
// the unthreaded case.
void SimulatedAdNetwork::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || ticksDone < ticksAsked; });
        if (stopping) return;
        Process(tickTarget);
        // Catches up with every tick asked for, not just one: if two were asked while the worker
        // was held up, a single Process at the latest target serves both.
        ticksDone = ticksAsked;
        done.notify_all();
    }
}

// The earliest moment at which something happens by itself, or 1e300 when nothing is planned. Tick
// skips its work on this answer, so a new timed step in Advance or Process must be added here too,
// or it waits until something else falls due. closeAt and landingAt are left out because they only
// permit a tap, and a tap arrives as a command.
double SimulatedAdNetwork::NextDue() const {
    double due = offlineUntil >= 0.0 ? offlineUntil : 1e300;
    for (const Outgoing& out : outbox) due = std::min(due, out.due);
    for (const auto& advert : adverts) {
        if (advert->state == Advert::State::Loading) due = std::min(due, advert->loadDue);
        if (advert->state == Advert::State::Showing) {
            if (advert->format == AdFormat::Rewarded && !advert->earned) due = std::min(due, advert->rewardAt);
            if (advert->earlyCloseAt >= 0.0) due = std::min(due, advert->earlyCloseAt);
            if (advert->offlineAt >= 0.0) due = std::min(due, advert->offlineAt);
        }
    }
    return due;
}

// Runs with the lock held. Commands come before Advance, so a load with zero latency completes in
// the tick that applies it; a Show queued in that same tick is applied while the advert is still
// Loading, and is refused as not ready. Flush comes last, to send what the earlier steps have just
// made due.
void SimulatedAdNetwork::Process(double now) {
    // Commands swapped out first: posting may not add any, but the loop must not see its own list change.
    std::vector<Command> work;
    work.swap(commands);
    for (const Command& command : work) Apply(command, now);
    for (auto& advert : adverts) Advance(*advert, now);
    // Kept apart from the adverts, so the connection comes back on time even if the advert that
    // took it down has been closed or destroyed.
    if (offlineUntil >= 0.0 && now >= offlineUntil) {
        Device::OverrideNetwork(beforeOffline);
        offlineUntil = -1.0;
    }
    Flush(now);
}

// --- What the network does -------------------------------------------------------------------------------------

SimulatedAdNetwork::Advert* SimulatedAdNetwork::Find(uint32_t id) {
    for (auto& advert : adverts) {
        if (advert->id == id) return advert.get();
    }
    return nullptr;
}

const SimulatedAdNetwork::Advert* SimulatedAdNetwork::Find(uint32_t id) const {
    for (const auto& advert : adverts) {
        if (advert->id == id) return advert.get();
    }
    return nullptr;
}

// Picks the faults for one load or one show. Without `random` every matching rule applies,
// together; with it at most one does, drawn from the matching rules or, if the plan lists none,
// from the full set.
std::vector<AdFaultRule> SimulatedAdNetwork::Strike(AdFormat format, bool atLoad) {
    std::vector<AdFaultRule> candidates;
    auto fits = [&](AdFault fault) { return atLoad ? StrikesAtLoad(fault) : StrikesAtShow(fault); };
    for (const AdFaultRule& rule : plan.rules) {
        if (rule.Strikes(format) && fits(rule.fault)) candidates.push_back(rule);
    }
    if (!plan.random) return candidates;
    if (plan.rules.empty()) {
        // Random over every fault, with its usual value.
        AdFaultPlan all;
        std::string ignored;
        ParseAdFaults("nofill,slow,noshow,late,twice,reload,offline,closeearly", all, ignored);
        for (const AdFaultRule& rule : all.rules) {
            if (fits(rule.fault)) candidates.push_back(rule);
        }
    }
    // A third of the time, one of them; the raw draws keep a seed's faults the same on every standard library.
    if (candidates.empty() || random() % 3 != 0) return {};
    // A second draw chooses the rule: with four candidates and a draw of 10, the one at index 2.
    // An empty candidate list returns before either draw, and so leaves the random sequence where
    // it was.
    return {candidates[random() % candidates.size()]};
}

// Carries out one command at the time of the tick, not of the call. Commands for an id that is not
// in the list are dropped without an event.
void SimulatedAdNetwork::Apply(const Command& command, double now) {
    using Kind = Command::Kind;
    if (command.kind == Kind::Initialize || command.kind == Kind::Check) {
        AdEvent event =
            Event(command.kind == Kind::Initialize ? AdEvent::Kind::Initialized : AdEvent::Kind::DependencyChecked,
                  command.id);
        const double after = command.kind == Kind::Initialize ? settings.initSeconds : settings.dependencySeconds;
        Emit(std::move(event), {}, now + after);
        return;
    }
    if (command.kind == Kind::Create) {
        auto advert = std::make_unique<Advert>();
        advert->id = command.id;
        advert->format = command.format;
        advert->unit = command.unit;
        advert->position = command.position;
        adverts.push_back(std::move(advert));
        return;
    }
    Advert* advert = Find(command.id);
    if (!advert) return;
    switch (command.kind) {
        case Kind::Load: {
            // Recorded before the Showing test, so Requests also lists loads that were ignored
            // because the advert was on screen.
            requests.push_back({advert->format, advert->unit, command.request});
            if (advert->state == Advert::State::Showing) return;
            advert->state = Advert::State::Loading;
            advert->loadShape = {};
            advert->fails = false;
            double latency = settings.loadSeconds;
            // Several rules may strike one load: a no-fill with a slow load of 8 s fails 8 s from
            // now, and a late of 3 s puts its callback at 11 s.
            for (const AdFaultRule& rule : Strike(advert->format, true)) {
                if (rule.fault == AdFault::NoFill) {
                    advert->fails = true;
                    advert->error = {ad_error::kNoFill, "No fill."};
                }
                if (rule.fault == AdFault::SlowLoad) latency = rule.seconds;
                if (rule.fault == AdFault::Late) advert->loadShape.late = rule.seconds;
                if (rule.fault == AdFault::Twice) advert->loadShape.twice = true;
            }
            // Tested after the faults, so an unreachable network replaces a no-fill error. Only
            // this moment counts: a connection lost later does not fail the load.
            if (!Device::NetworkReachable()) {
                advert->fails = true;
                advert->error = {ad_error::kNetwork, "Network error."};
            }
            advert->loadDue = now + latency;
            break;
        }
        case Kind::Show:
            if (advert->FullScreen()) {
                StartShow(*advert, now);
            } else {
                advert->visible = true;
            }
            break;
        case Kind::Hide: advert->visible = false; break;
        case Kind::Position: advert->position = command.position; break;
        case Kind::Destroy:
            // Destroying the advert on screen must still uncover the game, or it would stay
            // suspended. No Closed event is made, as its receiver is going away.
            if (fullScreen == advert->id) {
                fullScreen = 0;
                Notice(AdEvent::Kind::AppUncovered, advert->id, now);
            }
            // `advert` dangles after this erase, so nothing may use it before the break.
            adverts.erase(
                std::find_if(adverts.begin(), adverts.end(), [&](const auto& a) { return a.get() == advert; }));
            break;
        case Kind::Tap:
            if (command.tap == AdTap::Close && fullScreen == advert->id) {
                // The landing page is tested first because a banner is never in the Showing state.
                // A close tap that comes before its control is due does nothing, and the player
                // has to tap again.
                if (advert->landing) {
                    if (now < advert->landingAt + settings.landingCloseAfter) return;
                    advert->landing = false;
                    fullScreen = 0;
                    Notice(AdEvent::Kind::AppUncovered, advert->id, now);
                    Emit(Event(AdEvent::Kind::Closed, advert->id), {}, now);
                } else if (advert->state == Advert::State::Showing && now >= advert->closeAt) {
                    Close(*advert, now, false);
                }
            } else if (command.tap == AdTap::Advert && !advert->FullScreen() && advert->visible &&
                       advert->state == Advert::State::Loaded && fullScreen == 0) {
                // The advertiser's page opens over the game, as a browser would.
                advert->landing = true;
                advert->landingAt = now;
                fullScreen = advert->id;
                Emit(Event(AdEvent::Kind::Opening, advert->id), {}, now);
                Notice(AdEvent::Kind::AppCovered, advert->id, now);
            }
            break;
        default: break;
    }
}

// Starts a full-screen advert or reports why it cannot. The three refusals at the top leave the
// state alone, so an advert still loading goes on loading and a loaded one can be shown later;
// they also go out with no fault applied to them.
void SimulatedAdNetwork::StartShow(Advert& advert, double now) {
    auto fail = [&](int code, const char* message) {
        AdEvent event = Event(AdEvent::Kind::FailedToShow, advert.id);
        event.error = {code, message};
        Emit(std::move(event), {}, now);
    };
    if (advert.state == Advert::State::Shown)
        return fail(ad_error::kAlreadyShown, "The advert has already been shown.");
    if (advert.state != Advert::State::Loaded) return fail(ad_error::kNotReady, "The advert is not ready.");
    if (fullScreen != 0) return fail(ad_error::kAnotherShowing, "Another full-screen advert is on screen.");
    advert.showShape = {};
    advert.earlyCloseAt = -1.0;
    advert.offlineAt = -1.0;
    advert.earned = false;
    const double length = advert.format == AdFormat::Rewarded       ? settings.rewardedSeconds
                          : advert.format == AdFormat::Interstitial ? settings.interstitialSeconds
                                                                    : settings.appOpenSeconds;
    bool refused = false;
    for (const AdFaultRule& rule : Strike(advert.format, false)) {
        switch (rule.fault) {
            case AdFault::NoShow: refused = true; break;
            case AdFault::Late: advert.showShape.late = rule.seconds; break;
            case AdFault::Twice: advert.showShape.twice = true; break;
            case AdFault::AfterReload: advert.showShape.afterReload = true; break;
            case AdFault::Offline:
                // Both faults are placed inside the advert's length: for 10 s the connection drops
                // at 5 s and the early close comes at 4 s, ahead of a reward due at 10 s.
                advert.offlineAt = now + length * 0.5;
                advert.offlineFor = rule.seconds;
                break;
            case AdFault::ClosedEarly: advert.earlyCloseAt = now + length * 0.4; break;
            default: break;
        }
    }
    if (refused) {
        // A network that cannot show an advert spends it; the game loads another.
        advert.state = Advert::State::Shown;
        AdEvent event = Event(AdEvent::Kind::FailedToShow, advert.id);
        event.error = {ad_error::kShowFailed, "The advert could not be shown."};
        Emit(std::move(event), advert.showShape, now);
        return;
    }
    advert.state = Advert::State::Showing;
    // A rewarded advert may be closed before it pays. With a length of 10 and a rewardedCloseAfter
    // of 3, a show at 100 can be closed from 103 but earns its reward at 110; a close at 105 earns
    // nothing. The other formats can be closed once their length has passed.
    advert.closeAt = now + (advert.format == AdFormat::Rewarded ? settings.rewardedCloseAfter : length);
    advert.rewardAt = now + length;
    fullScreen = advert.id;
    // Opening is queued ahead of AppCovered, so with no delay it leaves first. The events after
    // the cover reach the service while the game is suspended, and it holds them until the game is
    // back.
    Emit(Event(AdEvent::Kind::Opening, advert.id), advert.showShape, now);
    Notice(AdEvent::Kind::AppCovered, advert.id, now);
    Emit(Event(AdEvent::Kind::Impression, advert.id), advert.showShape, now);
    AdEvent paid = Event(AdEvent::Kind::Paid, advert.id);
    paid.value = settings.paid;
    Emit(std::move(paid), advert.showShape, now);
}

// Moves one advert on to `now`. Events are stamped with the time they were due, not the time of
// the tick, so two loads due at 1.0 and 1.2 and found by a tick at 1.5 still go out in that order.
void SimulatedAdNetwork::Advance(Advert& advert, double now) {
    if (advert.state == Advert::State::Loading && now >= advert.loadDue) {
        advert.state = advert.fails ? Advert::State::Failed : Advert::State::Loaded;
        AdEvent event = Event(advert.fails ? AdEvent::Kind::FailedToLoad : AdEvent::Kind::Loaded, advert.id);
        if (advert.fails) event.error = advert.error;
        Emit(std::move(event), advert.loadShape, advert.loadDue);
    }
    if (advert.state != Advert::State::Showing) return;
    if (advert.offlineAt >= 0.0 && now >= advert.offlineAt) {
        // Saved only when no outage is running. Otherwise a second one would record the first
        // one's Down as the state to return to, and the device would stay offline.
        if (offlineUntil < 0.0) beforeOffline = Device::NetworkOverridden();
        Device::OverrideNetwork(NetworkOverride::Down);
        offlineUntil = advert.offlineAt + advert.offlineFor;
        advert.offlineAt = -1.0;
    }
    // Tested before the reward and returning at once, so a long tick that passes both times closes
    // the advert without paying.
    if (advert.earlyCloseAt >= 0.0 && now >= advert.earlyCloseAt) {
        Close(advert, advert.earlyCloseAt, true);
        return;
    }
    if (advert.format == AdFormat::Rewarded && !advert.earned && now >= advert.rewardAt) {
        advert.earned = true;
        AdEvent event = Event(AdEvent::Kind::EarnedReward, advert.id);
        event.reward = settings.reward;
        Emit(std::move(event), advert.showShape, advert.rewardAt);
    }
}

// Shared by the player's tap and the early-close fault. AppUncovered is queued before Closed, so
// with equal times the game is uncovered first. The time comes by value, which lets earlyCloseAt
// be reset here even when it was the argument.
void SimulatedAdNetwork::Close(Advert& advert, double now, bool /*early*/) {
    advert.state = Advert::State::Shown;
    advert.earlyCloseAt = -1.0;
    if (fullScreen == advert.id) fullScreen = 0;
    Notice(AdEvent::Kind::AppUncovered, advert.id, now);
    Emit(Event(AdEvent::Kind::Closed, advert.id), advert.showShape, now);
}

// Queues an event with the advert's faults applied: `late` is added to its time, `twice` queues a
// copy with the same time and the next order number, and `afterReload` marks it to be kept back
// until a scene load.
void SimulatedAdNetwork::Emit(AdEvent event, const Shape& shape, double at) {
    event.afterSceneLoad = shape.afterReload;
    if (shape.twice) outbox.push_back({at + shape.late, order++, event});
    outbox.push_back({at + shape.late, order++, std::move(event)});
}

// For covering and uncovering, which take no fault: with a late of 3 s the Closed callback trails
// by 3 s, but the game is uncovered at the moment the advert goes.
void SimulatedAdNetwork::Notice(AdEvent::Kind kind, uint32_t target, double at) {
    outbox.push_back({at, order++, Event(kind, target)});
}

// Sorting puts everything due at the front, so the loop stops at the first event still in the
// future and the rest stay for a later tick. Post runs with the lock held, so a sink must queue
// the event and not call back into the network from there.
void SimulatedAdNetwork::Flush(double now) {
    std::stable_sort(outbox.begin(), outbox.end(), [](const Outgoing& a, const Outgoing& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    size_t sent = 0;
    while (sent < outbox.size() && outbox[sent].due <= now) {
        if (sink) sink->Post(std::move(outbox[sent].event));
        ++sent;
    }
    outbox.erase(outbox.begin(), outbox.begin() + static_cast<std::ptrdiff_t>(sent));
}

// --- What is on screen -----------------------------------------------------------------------------------------

void SimulatedAdNetwork::Screens(AdScreenState& out) const {
    // Describes the screen as of the last tick. `out` is reset first, so nothing remains from the
    // frame before. If several banners are loaded and visible, the one created last is reported.
    std::lock_guard lock(mutex);
    out = {};
    for (const auto& advert : adverts) {
        if (!advert->FullScreen() && advert->visible && advert->state == Advert::State::Loaded) {
            out.hasBanner = true;
            out.banner.id = advert->id;
            out.banner.format = AdFormat::Banner;
            out.banner.position = advert->position;
        }
    }
    // `fullScreen` is 0 when nothing covers the game; the service's ids start at 1, so the search
    // then finds no advert.
    const Advert* shown = Find(fullScreen);
    if (!shown) return;
    out.hasFullScreen = true;
    AdOnScreen& screen = out.fullScreen;
    screen.id = shown->id;
    screen.format = shown->format;
    if (shown->landing) {
        screen.landingPage = true;
        screen.canClose = lastNow >= shown->landingAt + settings.landingCloseAfter;
        return;
    }
    const bool rewarded = shown->format == AdFormat::Rewarded;
    // The countdown of a rewarded advert runs to its reward, not to its close control, so canClose
    // may turn true while seconds are still left.
    const double until = rewarded ? shown->rewardAt : shown->closeAt;
    screen.secondsLeft = static_cast<float>(std::max(0.0, until - lastNow));
    screen.canClose = lastNow >= shown->closeAt;
    screen.rewardEarned = shown->earned;
}

}  // namespace lr
