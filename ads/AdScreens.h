#pragma once
// The adverts of a network that does not draw its own (the simulated network of the desktop and headless
// builds), drawn with the game's widgets: the banner strip at the top or bottom, and one full-screen screen for an
// interstitial, a rewarded advert, an app-open advert or the page a tapped banner opened, each with its "Test
// advert" label, a countdown and a close control. A phone SDK draws its own, and then these stay hidden.
//
// The advertising service calls Present at its point of every frame, also while a full-screen advert has the
// game suspended (when no component runs); the close control is clicked through the pointer as any button, takes
// the keyboard's and pads' focus once it is up, and Return, Space, a pad's A or Start, or the back key (Escape, a
// pad's B or Back) press it.
//
// It lives on the ad manager's kept-alive object; scenes/AdsBuilder makes its widgets.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/gui/Widgets.h"
#include "platform/services/ads/Ads.h"

namespace lr {

class AdScreens final : public Component, public AdService::Presenter {
public:
    static inline AdScreens* ins = nullptr;

    Ref<GameObject> bannerStrip;
    Ref<UiRect> bannerRect;
    Ref<Button> bannerButton;  // the banner itself: a tap opens the advertiser's page
    Ref<GameObject> fullScreen;
    Ref<Image> fullScreenBackdrop;
    Ref<Image> art;
    Ref<Text> title, body, countdown;
    Ref<Button> closeButton;
    Ref<Text> closeLabel;

    // What is drawn now, for pilots and tests.
    bool FullScreenShown() const { return state.hasFullScreen; }
    const AdScreenState& State() const { return state; }
    // Presses the close control as a tap would, if it is up. Returns whether it was.
    bool PressClose();

    void Present(const AdScreenState& screens) override;

    void OnCreate() override;
    void OnDestroyed() override;

private:
    void DrawFullScreen(const AdOnScreen& advert);
    void Tap(AdTap tap);

    AdScreenState state;
    int shownSeconds = -1;  // the countdown's last whole second, so a label is written only when it changes
    uint32_t shownAdvert = 0;
    bool shownClosable = false;
    bool shownEarned = false;
};

}  // namespace lr
