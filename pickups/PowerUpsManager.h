#pragma once
// What belongs to the power-ups as a whole: how long each lasts, which are running, the play screen's panel and time
// bar of each running one, and the pickup banner. Each frame it runs the bars of the running power-ups down and,
// when a bar is empty, ends that power-up through the runner's own end operation. From time to time it places a
// pickup on the patch farthest ahead; after a pickup it plays the banner and slows the game for a moment. One lives
// in a game scene; PowerUpsManager::ins points at it.
//
// The jet pack runs down like the others, on its own bar over `jetsTime`, and its end is the end of the flight.
//
// On a low-end phone it places nothing and runs no bar down; a pickup's slow motion still starts and ends.
//
// Pickups come from a pool filled on the first frame, one of each template (another only while every one of that
// template still lies on the track), so placing, taking and passing pickups in a run never reaches the heap. A pickup
// that is taken, passed or removed goes back to the pool.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/gui/Widgets.h"

namespace lr {

class Character;
class EnvironmentGenerator;
class GameController;

// The manager's settings that the scene gives it (assets/scenes/game.json, section "powerUps"), with their defaults.
struct PowerUpsManagerSettings {
    float defaultDuration = 8.0f;                          // seconds of every power-up on a fresh profile
    int32_t firstPlacementMin = 5, firstPlacementMax = 9;  // whole seconds to the first placement, both included
    int32_t placementMin = 7, placementMax = 14;           // whole seconds between the countdown's later expiries
    float placementGap = 20.0f;                            // seconds at least between two placements
    float slowMotionScale = 0.7f;                          // time scale just after a pickup

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("defaultDuration", defaultDuration, 0.1f, 3600.0f);
        field("firstPlacementMin", firstPlacementMin, 0, 3600);
        field("firstPlacementMax", firstPlacementMax, 0, 3600);
        field("placementMin", placementMin, 0, 3600);
        field("placementMax", placementMax, 0, 3600);
        field("placementGap", placementGap, 0.0f, 3600.0f);
        field("slowMotionScale", slowMotionScale, 0.05f, 1.0f);
    }
};

class PowerUpsManager : public Component, public PowerUpsManagerSettings {
public:
    static inline PowerUpsManager* ins = nullptr;

    Ref<Character> playerCharacter;
    Ref<GameController> gameController;
    Ref<EnvironmentGenerator> _EvnrionmentGenerator;
    // The play screen's panel of each power-up, shown while it runs, and its time bar (fill 1 full, 0 empty).
    Ref<GameObject> shoesUI, magnetUI, jetsUI, hoverboardUI, coins2XUI;
    Ref<Image> shoesImage, magnetImage, jetsImage, hoverboardImage, coins2XImage;
    // Seconds each power-up lasts; from the profile (written with `defaultDuration` on a fresh one).
    float shoesTime = 8.0f, magnetTime = 8.0f, jetsTime = 8.0f, hoverboardTime = 8.0f, headStartTime = 8.0f,
          coins2XTime = 8.0f;
    bool isMagnet = false, isShoes = false, isJet = false, is2XCoins = false, isHoverboard = false;  // running
    std::vector<Ref<GameObject>> powerUpPrefabs;  // the pickup templates placed on the track; 0 is the mystery box
    float powerUpInstantiateTime = 0.0f;          // seconds until the next placement
    bool ifPowerUpActivated = false;              // some power-up runs
    bool isPowerupPresentInEnv = false;           // a pickup lies on the track, or a power-up runs
    Ref<GameObject> refferenceOfPowerUp;          // the pickup placed last, while it lies on the track
    Ref<GameObject> pickedUpImage;                // the pickup banner, with its Animator
    // Banner icons: 0 hoverboard, 1 magnet, 2 double coins, 3 power shoes, 4 jet pack, 5 mystery box.
    std::vector<Ref<GameObject>> powerUpImages;
    Ref<Text> powerUpName;           // the banner's text
    bool isPowerUpPickedUp = false;  // set by a pickup, taken up by the next frame
    bool isResetTime = false;        // normal game speed is due

    // defaultDuration, the placement times, slowMotionScale: PowerUpsManagerSettings.
    float slowMotionSeconds = 0.4f;     // game seconds of the slow motion (the scale returns on the next live frame)
    float bannerReverseSeconds = 0.6f;  // the banner plays back out
    float bannerHideSeconds = 1.2f;     // the banner is hidden

    // Removes the pickup lying on the track, if one does (a hoverboard from the stock, or a hoverboard pickup).
    void DestroyActivePowerUp();
    // Clears the five running flags (the run's end does too).
    void DisableAllPowerUps();
    // A pickup leaves the track: back to the pool, hidden. One the pool did not make is destroyed.
    void RemovePickup(GameObject& pickup);
    // Whether `object` is a pickup lying on the track now.
    bool IsPlaced(const GameObject& object) const;
    // The countdown's first expiry of a run (set at creation).
    float FirstPlacementTime() const { return firstPlacement; }

    const NamedCalls& Calls() const override;
    void OnCreate() override;
    void OnDestroyed() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

private:
    struct Pooled {
        size_t prefab = 0;
        Ref<GameObject> object;
        bool placed = false;
    };

    void SetPowerUpSliderValues();
    void DIsablePowerup();
    void InvokeFunctionReset();
    void ReverseAnimatorOnPublic();
    void DisablePowerUpsPanel();
    bool RunIsLive() const;
    void CountDown();
    void Placement();
    // Lays a pickup of template `prefab` at the power-up point of the farthest patch; false when there is none.
    bool Place(size_t prefab);
    Pooled* FreePickup(size_t prefab);

    bool enableOncePower = false;  // a pickup was placed less than placementGap ago
    float firstPlacement = 0.0f;
    std::vector<Pooled> pool;
    Ref<GameObject> poolRoot;  // inactive holder of the pickups off the track
};

}  // namespace lr
