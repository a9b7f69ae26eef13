/*
 * Closes full-screen adverts from the engine's BeginFrame, as a service registered for its own
 * lifetime. A new advert id restarts the look timer, which begins only once the advert can be
 * closed and has been watched.
 */
#include "game/autoplay/AdPilot.h"

#include "ads/AdScreens.h"
#include "platform/core/FrameStats.h"
#include "platform/core/Time.h"

namespace lr {

AdPilot::AdPilot(Engine& owner) : engine(owner) { engine.AddService(this); }

AdPilot::~AdPilot() { engine.RemoveService(this); }

void AdPilot::BeginFrame() {
    const FrameStats::PilotScope timed;  // the built-in player's time, out of the game's frame
    AdScreens* screens = AdScreens::ins;
    if (!screens || !screens->FullScreenShown()) {
        watching = 0;
        return;
    }
    const AdOnScreen& advert = screens->State().fullScreen;
    if (advert.id != watching) {
        watching = advert.id;
        closableAt = -1.0;
    }
    const bool watched = advert.format != AdFormat::Rewarded || advert.landingPage || advert.rewardEarned;
    if (!advert.canClose || !watched) return;
    const double now = Time::RealNow();
    // Closable first at 10.0 s, it is pressed from 10.3 s on; a refused press is tried again next
    // frame.
    if (closableAt < 0.0) closableAt = now;
    if (now - closableAt >= lookSeconds && screens->PressClose()) ++closed;
}

}  // namespace lr
