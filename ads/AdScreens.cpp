#include "ads/AdScreens.h"

#include <cmath>
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/core/Input.h"
#include "platform/gui/UiFocus.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

struct Look {
    glm::vec4 backdrop;
    glm::vec4 ink;  // the art's colour
    const char* icon;
    const char* title;
    const char* body;
};

// Each kind of screen's colours and words; every one is a test advert of our own network.
Look LookOf(const AdOnScreen& advert) {
    if (advert.landingPage) {
        return {{0.93f, 0.94f, 0.96f, 1.0f},
                {0.18f, 0.53f, 0.87f, 1.0f},
                "info",
                "<color=#223046>Advertiser's page</color>",
                "<color=#3A4A66>On a phone this page opens in the browser. Come back to carry on running.</color>"};
    }
    switch (advert.format) {
        case AdFormat::Rewarded:
            return {{0.24f, 0.15f, 0.42f, 1.0f},
                    {1.0f, 0.84f, 0.25f, 1.0f},
                    "video",
                    "<b>Rewarded advert</b>",
                    "Watch it to the end for your reward."};
        case AdFormat::AppOpen:
            return {{0.1f, 0.36f, 0.3f, 1.0f},
                    {0.93f, 0.96f, 0.94f, 1.0f},
                    "play",
                    "<b>Welcome back</b>",
                    "An advert while the game gets ready."};
        default:
            return {{0.12f, 0.22f, 0.4f, 1.0f},
                    {0.93f, 0.94f, 0.97f, 1.0f},
                    "ad",
                    "<b>Advert</b>",
                    "A break in the game for a word from a sponsor."};
    }
}

}  // namespace

void AdScreens::OnCreate() {
    if (ins && ins != this) return;  // a second copy, on its way out with its ad manager
    ins = this;
    if (AdService* service = AdService::Current()) service->SetPresenter(this);
    SetShown(bannerStrip, false);
    SetShown(fullScreen, false);
    if (bannerButton) bannerButton->onClick = [this] { Tap(AdTap::Advert); };
    if (closeButton) closeButton->onClick = [this] { Tap(AdTap::Close); };
}

void AdScreens::OnDestroyed() {
    if (ins != this) return;
    ins = nullptr;
    UiSafeArea& safe = UiSafeArea::Of(gameObject().engine());
    if (bannerRect && safe.topCover.Get() == bannerRect.Get()) safe.topCover = nullptr;
    if (AdService* service = AdService::Current(); service && service->CurrentPresenter() == this) {
        service->SetPresenter(nullptr);
    }
}

void AdScreens::Tap(AdTap tap) {
    AdService* service = AdService::Current();
    if (!service) return;
    const uint32_t advert = tap == AdTap::Advert ? state.banner.id : state.fullScreen.id;
    if (advert != 0) service->Tap(advert, tap);
}

bool AdScreens::PressClose() {
    if (!state.hasFullScreen || !state.fullScreen.canClose || !closeButton) return false;
    return PressButton(*closeButton);
}

void AdScreens::Present(const AdScreenState& screens) {
    state = screens;
    // A banner under a full-screen screen is covered anyway; drawing it would only cost.
    const bool banner = screens.hasBanner && !screens.hasFullScreen;
    SetShown(bannerStrip, banner);
    if (banner && bannerRect) {
        const float y = screens.banner.position == AdPosition::Top ? 0.0f : 1.0f;
        bannerRect->Place({0.5f, y}, {0.0f, 0.0f}, bannerRect->size);
    }
    // The game's top rows lay out below a banner at the top while it shows, as a phone game keeps its top band
    // clear of one, and go back up when it goes.
    UiSafeArea& safe = UiSafeArea::Of(gameObject().engine());
    const bool coversTop = banner && bannerRect && screens.banner.position == AdPosition::Top;
    if (coversTop) {
        if (safe.topCover.Get() != bannerRect.Get()) safe.topCover = bannerRect;
    } else if (safe.topCover.Get() == bannerRect.Get()) {
        safe.topCover = nullptr;
    }
    SetShown(fullScreen, screens.hasFullScreen);
    if (!screens.hasFullScreen) {
        shownAdvert = 0;
        return;
    }
    DrawFullScreen(screens.fullScreen);
    if (!screens.fullScreen.canClose || !closeButton) return;
    // The close control takes the keyboard's and pads' focus as it comes up (the game's menus stand still behind
    // the advert), and the keys a player would reach for press it: Return or Space, a pad's A or Start, and the back
    // key (Escape, a pad's B or Back), which closes a phone's advert too.
    UiFocus& focus = UiFocus::Current();
    if (focus.Focused() != closeButton.Get() && UiFocus::Reachable(*closeButton)) focus.SetFocus(closeButton.Get());
    const bool press = Input::GetKeyDown(Key::Return) || Input::GetKeyDown(Key::Space) ||
                       Input::GetPadButtonDown(PadButton::A) || Input::GetPadButtonDown(PadButton::Start);
    const bool back = Input::GetKeyDown(Key::Escape) || Input::GetPadButtonDown(PadButton::B) ||
                      Input::GetPadButtonDown(PadButton::Back);
    if (press || back) {
        focus.visible = true;
        Tap(AdTap::Close);
    }
}

void AdScreens::DrawFullScreen(const AdOnScreen& advert) {
    const int seconds = static_cast<int>(std::ceil(advert.secondsLeft));
    if (advert.id == shownAdvert && seconds == shownSeconds && advert.canClose == shownClosable &&
        advert.rewardEarned == shownEarned) {
        return;  // nothing to write this frame
    }
    const bool fresh = advert.id != shownAdvert;
    shownAdvert = advert.id;
    shownSeconds = seconds;
    shownClosable = advert.canClose;
    shownEarned = advert.rewardEarned;
    if (fresh) {
        const Look look = LookOf(advert);
        if (fullScreenBackdrop) fullScreenBackdrop->color = look.backdrop;
        if (art) {
            art->icon = look.icon;
            art->color = look.ink;
        }
        if (title) title->SetText(look.title);
        if (body) body->SetText(look.body);
    }
    char line[96];
    if (advert.landingPage) {
        line[0] = '\0';
    } else if (advert.format == AdFormat::Rewarded) {
        if (advert.rewardEarned) {
            std::snprintf(line, sizeof line, "<b>Reward earned!</b>");
        } else {
            std::snprintf(line, sizeof line, "Reward in %d s", seconds);
        }
    } else if (!advert.canClose) {
        std::snprintf(line, sizeof line, "You can close this in %d s", seconds);
    } else {
        line[0] = '\0';
    }
    if (countdown) countdown->SetText(line);
    if (closeButton) closeButton->interactable = advert.canClose;
    if (closeLabel) {
        const char* label = advert.landingPage                   ? "Back to the game"
                            : advert.format == AdFormat::AppOpen ? "Continue to the game \xE2\x80\xBA"
                            : advert.format == AdFormat::Rewarded && !advert.rewardEarned ? "Close, no reward \xC3\x97"
                                                                                          : "Close \xC3\x97";
        closeLabel->SetText(label);
    }
}

}  // namespace lr
