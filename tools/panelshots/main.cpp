// lr_panelshots: draws every screen of the game's interface offscreen and writes one PNG per screen, for looking
// at the layouts. Each screen is reached the way a player reaches it (the real scene, its buttons and keys, a
// crash where a run has to end), on a fresh profile, at a fixed frame time and seed.
//
//   lr_panelshots OUT_FOLDER [WIDTHxHEIGHT] [large]
//
// The size defaults to 540x960, a phone in portrait; "large" draws every screen with the larger text and controls
// of the settings panel.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdScreens.h"
#include "ads/_ads_manager.h"
#include "game/GameController.h"
#include "game/PlayerOptions.h"
#include "game/ProfileKeys.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/Input.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/render/RenderView.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/RenderService.h"
#include "platform/services/ProfileStore.h"
#include "runner/Character.h"
#include "scenes/GameScenes.h"
#include "tools/shots/OffscreenSetup.h"
#include "ui/UIManager.h"

namespace lr {
namespace {

// One screen: a fresh game on its own profile, driven to the screen by `reach`.
struct Shot {
    // Also the picture's file name, with ".png" added, so two shots of one name would write to the
    // same file.
    const char* name;
    // When false, the privacy entry is left out of the profile, which is how the three privacy
    // shots meet that panel. The other shots set it.
    bool privacyAccepted;
    // Called once the scene is loaded and one frame has run. The state it leaves the game in is
    // what the single drawn frame shows, so a wait at its end picks the moment of the picture.
    std::function<void(HeadlessDriver&)> reach;
    float highScore = 25000.0f;  // the stored best; a run of a few seconds stays below it
    int coins = 320;
    int keys = 5;
    // The table fills these fields by position, so a shot that sets a late one has to spell out
    // those before it: "25000.0f, 320, 5, nullptr, true" repeats three defaults and an empty prefs
    // to reach fromFirstScene.
    std::function<void(ProfileStore&)> prefs = nullptr;  // more of the profile, before the scene loads
    // The adverts' screens: the game started from its first scene, with the ad manager, and the simulated
    // network's faults.
    bool fromFirstScene = false;
    // Read by ParseAdFaults before the game is made. Text it refuses ends the whole program, not
    // just this shot.
    const char* adFaults = "none";
};

// Looked up afresh on each call, since each shot builds its own game. It needs a manager to exist,
// so shots from the first scene wait in AdvertsReady or on the ad manager before they touch the
// interface.
UIManager& Ui() { return *UIManager::ins; }
GameController& Run() { return *GameController::manager; }

// The frame between down and up gives the game a moment in which the key is held. With the two
// after the release, a press takes three frames, so the four presses of "settings-focused" take
// twelve.
void Press(HeadlessDriver& driver, Key key) {
    driver.input()->KeyDown(key);
    driver.Step();
    driver.input()->KeyUp(key);
    driver.Step(2);
}

// A null button presses nothing, but the two frames still run and the shot goes on from the screen
// it had.
void Click(HeadlessDriver& driver, Button* button) {
    if (button) PressButton(*button);
    driver.Step(2);
}

// The interface object of that name, on any canvas.
GameObject* Named(GameObject& root, std::string_view name) {
    // Depth first, the object itself before its children and the children in order. Where a name
    // occurs twice, the first one met wins.
    if (root.name == name) return &root;
    for (GameObject* child : root.Children()) {
        if (GameObject* found = Named(*child, name)) return found;
    }
    return nullptr;
}

// Searches just the canvases that ActiveCanvases lists, so a control on a panel has to be looked
// up after the click that opens the panel. The first canvas holding the name ends the search. A
// name that is not found is reported on standard error, and the shot is still drawn and does not
// change the exit status.
void ClickNamed(HeadlessDriver& driver, std::string_view name) {
    std::vector<const Canvas*> canvases;
    ActiveCanvases(canvases);
    for (const Canvas* canvas : canvases) {
        if (GameObject* object = Named(canvas->gameObject(), name)) {
            Click(driver, object->GetComponent<Button>());
            return;
        }
    }
    // A string_view need not end in a zero byte, so the length is passed along, as the int that
    // the precision of %.*s takes.
    std::fprintf(stderr, "lr_panelshots: no control is called %.*s\n", static_cast<int>(name.size()), name.data());
}

// Gives the menu a second and a half of game time before a shot presses or draws anything.
void Menu(HeadlessDriver& driver) { driver.RunFor(1.5); }

// Waits up to 8 seconds for the run to begin, then plays 3 seconds of it. The 3 seconds count from
// isInGame and not from StartGame, so the length of the start does not shift the later shots.
// "gameplay" adds one more and is drawn 4 seconds in.
void Live(HeadlessDriver& driver) {
    Menu(driver);
    Run().StartGame();
    driver.RunUntil([] { return GameController::manager->isInGame; }, 8.0);
    driver.RunFor(3.0);
}

// Three shots share this path and differ in their profile alone: the defaults, no keys, and a
// stored best of 0.
void Offer(HeadlessDriver& driver) {
    Live(driver);
    Character::main->DeathPlayer("death_bounce");
    driver.RunUntil([] { return IsShown(UIManager::ins->revivePanel); }, 3.0);
    driver.RunFor(2.0);  // the ring a quarter down
}

// Ends a run below the best score with these pick-ups, on the first end panel.
void Ended(HeadlessDriver& driver, bool keys, bool box) {
    // The pick-ups are marked once the run is live and before the crash, so they are already set
    // when closing the revive panel moves the game on to its end panels.
    Live(driver);
    Ui().isKeysPickedUp = keys;
    Ui().isMysteryBoxPickedUp = box;
    Character::main->DeathPlayer("death_bounce");
    driver.RunUntil([] { return IsShown(UIManager::ins->revivePanel); }, 3.0);
    driver.Step();
    // Turns the revive down. The panel has to be up first, hence the wait for it and the extra
    // frame.
    Run().CloseRevivePanel();
    driver.Step(2);
}

// The game from its first scene, until the menus are up and every advert has loaded.
void AdvertsReady(HeadlessDriver& driver) {
    // The managers appear some time after the first scene starts, so each pointer is tested before
    // anything is read through it. The wait ends when the rewarded advert is loaded and a banner
    // is there, or after 20 seconds at the latest.
    driver.RunUntil(
        [] {
            const _ads_manager* ads = _ads_manager::Instance();
            return UIManager::ins && ads && ads->isAdsInilized && ads->rewardBasedVideo &&
                   ads->rewardBasedVideo->IsLoaded() && AdScreens::ins && AdScreens::ins->State().hasBanner;
        },
        20.0);
}

// False as long as there is no AdScreens yet. A plain function, so it can be handed to RunUntil as
// the condition.
bool FullScreenUp() { return AdScreens::ins && AdScreens::ins->FullScreenShown(); }

// `into` counts from the moment the full-screen advert is up, or from the end of the 3 second wait
// if none came. The two shots that use this differ only there: 4.0 and 15.5 seconds.
void RewardedAdvert(HeadlessDriver& driver, double into) {
    AdvertsReady(driver);
    Ui().Add1000Coins();
    driver.RunUntil(FullScreenUp, 3.0);
    driver.RunFor(into);
}

// Built on the first call and kept. The order here is the order of drawing and of the printed
// lines. Shots do not build on one another, as each starts a new game, so they can be moved or
// added freely.
const std::vector<Shot>& Shots() {
    static const std::vector<Shot> shots = {
        {"privacy", false, [](HeadlessDriver& d) { d.RunFor(0.5); }},
        {"privacy-ticked", false,
         [](HeadlessDriver& d) {
             d.RunFor(0.5);
             // The tick is a child of the control it marks. The button sits on the parent, so the
             // click goes one level up.
             Click(d, Ui().showAdTick->Parent()->GetComponent<Button>());
             Click(d, Ui().personalizeTick->Parent()->GetComponent<Button>());
         }},
        {"privacy-typed", false,
         [](HeadlessDriver& d) {
             d.RunFor(0.5);
             Ui().nameTxtField->SetTextFromUser("Ada");
             d.Step();
         }},
        {"main-menu", true, Menu},
        {"characters", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "CharactersTab");
         }},
        {"upgrades", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "UpgradesTab");
         }},
        {"upgrades-levels", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "UpgradesTab");
         },
         25000.0f, 5000, 5,
         [](ProfileStore& p) {
             // One level for each upgrade family, in the order of UpgradeFamilies(). The loop runs
             // over the families, so a new family needs a number added here.
             const int levels[] = {3, 8, 5, 1, 7, 2};
             for (size_t i = 0; i < UIManager::UpgradeFamilies().size(); ++i) {
                 p.SetInt(UIManager::UpgradeFamilies()[i].levelKey, levels[i]);
             }
         }},
        {"characters-locked", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "CharactersTab");
             ClickNamed(d, "CharacterSlot2Plain");
         }},
        {"characters-owned", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "CharactersTab");
         },
         25000.0f, 320, 5,
         [](ProfileStore& p) {
             // Unlocked as well as selected, so the profile does not name a character it does not
             // own.
             p.SetInt(keys::kPlayerUnlocked1, 1);
             p.SetInt(keys::kSelectedPlayer, 1);
         }},
        {"characters-no-coins", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "CharactersTab");
             // The slot is chosen before buying. The profile holds the default 320 coins and has
             // not unlocked this character.
             ClickNamed(d, "CharacterSlot1Plain");
             ClickNamed(d, "CharacterBuy");
         }},
        {"main-menu-third-character", true, Menu, 25000.0f, 320, 5,
         [](ProfileStore& p) {
             p.SetInt(keys::kPlayerUnlocked2, 1);
             p.SetInt(keys::kSelectedPlayer, 2);
         }},
        {"settings", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "SettingsTab");
         }},
        {"settings-off", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "SettingsTab");
             ClickNamed(d, "MusicSwitchToggle");
             ClickNamed(d, "SoundSwitchToggle");
         }},
        {"settings-options", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "SettingsTab");
             ClickNamed(d, "ReducedMotionSwitchToggle");
             ClickNamed(d, "VibrationSwitchToggle");
         }},
        {"settings-focused", true,
         [](HeadlessDriver& d) {
             Menu(d);
             Press(d, Key::Down);  // the focus from play to the tab bar, then along it to the settings tab
             Press(d, Key::Right);
             Press(d, Key::Return);
             Press(d, Key::Up);
         }},
        {"main-menu-focused", true,
         [](HeadlessDriver& d) {
             Menu(d);
             Press(d, Key::Up);
         }},
        {"keys", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "SettingsTab");
             ClickNamed(d, "SettingsKeys");
         }},
        {"keys-waiting", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "SettingsTab");
             ClickNamed(d, "SettingsKeys");
             // Stops here with no key pressed, so the slot is still waiting. The next shot goes on
             // from the same point with a key.
             ClickNamed(d, "KeysJumpSlot1");
         }},
        {"keys-refused", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "SettingsTab");
             ClickNamed(d, "SettingsKeys");
             ClickNamed(d, "KeysJumpSlot1");
             Press(d, Key::A);  // moves left already
         }},
        {"shop", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "ShopTab");
         }},
        {"quit", true,
         [](HeadlessDriver& d) {
             Menu(d);
             Press(d, Key::Escape);
         }},
        {"free-coins", true,
         [](HeadlessDriver& d) {
             Menu(d);
             ClickNamed(d, "FreeCoinsButton");
         }},
        {"not-enough-coins", true,
         [](HeadlessDriver& d) {
             Menu(d);
             // Shown directly and not through a purchase that fails, so the coins in the profile
             // do not matter here.
             SetShown(Ui().notEnoughCashPanel, true);
             d.Step();
         }},
        {"not-enough-keys", true,
         [](HeadlessDriver& d) {
             Menu(d);
             SetShown(Ui().notEnoughKeys, true);
             d.Step();
         }},
        {"buy-hoverboard", true,
         [](HeadlessDriver& d) {
             Menu(d);
             Run().HoverBoardFunction(true);
             d.Step();
         }},
        {"intro", true,
         [](HeadlessDriver& d) {
             Menu(d);
             // A fixed 2 seconds, without Live's wait for isInGame, which would carry the shot on
             // into the run.
             Run().StartGame();
             d.RunFor(2.0);
         }},
        {"gameplay", true,
         [](HeadlessDriver& d) {
             Live(d);
             d.RunFor(1.0);
         }},
        {"power-ups", true,
         [](HeadlessDriver& d) {
             // Three power-ups running, their bars part run down, and the banner of a mystery box just taken.
             Live(d);
             Character& runner = *Character::main;
             runner.EnableMagnet();
             runner.Enable2XCoins();
             runner.EnableSneakers();
             // The bars run down first and the box comes after. Placed before this wait, its
             // banner would be 2 seconds old in the picture.
             d.RunFor(2.0);
             PowerUpsManager& powerUps = *PowerUpsManager::ins;
             // Without a first template the shot is still drawn, just with no box taken.
             if (!powerUps.powerUpPrefabs.empty() && powerUps.powerUpPrefabs[0]) {
                 GameObject* box = d.engine().Instantiate(*powerUps.powerUpPrefabs[0]);
                 // On the runner's own spot, one unit up, so it is touched at once and the three
                 // frames below are enough.
                 box->transform.SetPosition(runner.transform().Position() + glm::vec3(0.0f, 1.0f, 0.0f));
             }
             d.Step(3);
         }},
        {"paused", true,
         [](HeadlessDriver& d) {
             Live(d);
             Run().PauseGameFunction();
             d.Step(2);
         }},
        {"gameplay-settings", true,
         [](HeadlessDriver& d) {
             Live(d);
             Run().PauseGameFunction();
             d.Step(2);
             ClickNamed(d, "PausedSettings");
         }},
        {"resume-countdown", true,
         [](HeadlessDriver& d) {
             Live(d);
             Run().PauseGameFunction();
             d.Step(2);
             // Return goes to whatever the pause panel has in focus, so the panel needs the two
             // frames above to come up. The picture is then taken 0.8 seconds after the press.
             Press(d, Key::Return);
             d.RunFor(0.8);
         }},
        {"screen-crack", true,
         [](HeadlessDriver& d) {
             Live(d);
             Ui().EnableScreenCrack();
             d.RunFor(0.7);
         }},
        {"revive", true, Offer},
        {"revive-no-keys", true, Offer, 25000.0f, 320, 0},
        {"revive-new-best", true, Offer, 0.0f},  // the run has beaten the stored best
        {"high-score", true,
         [](HeadlessDriver& d) {
             // The same steps as Ended, with no pick-ups marked. The stored best of 0 at the end
             // of this entry is what makes a run of a few seconds a new best.
             Live(d);
             Character::main->DeathPlayer("death_bounce");
             d.RunUntil([] { return IsShown(UIManager::ins->revivePanel); }, 3.0);
             d.Step();
             Run().CloseRevivePanel();
             d.Step(2);
         },
         0.0f},
        {"opened-key", true, [](HeadlessDriver& d) { Ended(d, true, false); }},
        {"mystery-box", true, [](HeadlessDriver& d) { Ended(d, false, true); }},
        {"mystery-box-opened", true,
         [](HeadlessDriver& d) {
             Ended(d, false, true);
             ClickNamed(d, "MysteryOpen");
             d.RunFor(0.5);
         },
         25000.0f, 2000},
        {"death", true, [](HeadlessDriver& d) { Ended(d, false, false); }},
        {"loading", true,
         [](HeadlessDriver& d) {
             Ended(d, false, false);
             ClickNamed(d, "DeathHome");
             d.RunFor(0.5);
         }},
        {"advert-banner", true, AdvertsReady, 25000.0f, 320, 5, nullptr, true},
        {"advert-banner-run", true,
         [](HeadlessDriver& d) {
             // Live's steps, with AdvertsReady in place of Menu because this game starts from its
             // first scene.
             AdvertsReady(d);
             Run().StartGame();
             d.RunUntil([] { return GameController::manager->isInGame; }, 8.0);
             d.RunFor(3.0);
         },
         25000.0f, 320, 5, nullptr, true},
        {"advert-interstitial", true,
         [](HeadlessDriver& d) {
             AdvertsReady(d);
             Run().StartGame();
             d.RunUntil([] { return GameController::manager->isInGame; }, 8.0);
             d.RunFor(3.0);
             // The full-screen advert is brought up by pressing P during the run, so the run has
             // to be live before this.
             Press(d, Key::P);
             d.RunUntil(FullScreenUp, 3.0);
             d.RunFor(2.0);  // three seconds before it can be closed
         },
         25000.0f, 320, 5, nullptr, true},
        {"advert-rewarded", true, [](HeadlessDriver& d) { RewardedAdvert(d, 4.0); }, 25000.0f, 320, 5, nullptr, true},
        {"advert-rewarded-earned", true, [](HeadlessDriver& d) { RewardedAdvert(d, 15.5); }, 25000.0f, 320, 5, nullptr,
         true},
        {"advert-loading", true,
         [](HeadlessDriver& d) {
             AdvertsReady(d);
             ClickNamed(d, "FreeCoinsButton");
             // No further wait: the two frames of the click are all that pass before the picture,
             // which catches the loading state.
             ClickNamed(d, "FreeCoinsWatch");
         },
         25000.0f, 320, 5, nullptr, true},
        {"advert-not-available", true,
         [](HeadlessDriver& d) {
             // AdvertsReady will not do here. With "nofill:rewarded" it would wait for a rewarded
             // advert that does not load and use up its whole 20 seconds. This waits for the ad
             // manager to start, then gives the requests 8 seconds to come to nothing.
             d.RunUntil([] { return _ads_manager::Instance() && _ads_manager::Instance()->isAdsInilized; }, 10.0);
             d.RunFor(8.0);
             ClickNamed(d, "FreeCoinsButton");
             ClickNamed(d, "FreeCoinsWatch");
             d.RunFor(0.3);
         },
         25000.0f, 320, 5, nullptr, true, "nofill:rewarded"},
        {"advert-app-open", true,
         [](HeadlessDriver& d) {
             AdvertsReady(d);
             // Leaves the app and comes back, at most twice. The advert is looked for before each
             // trip, so a first return that shows it is not followed by another.
             for (int i = 0; i < 2 && !FullScreenUp(); ++i) {
                 // Focus goes before the pause and comes back after it, the two undone in reverse
                 // order, with one frame spent away.
                 d.engine().SetFocus(false);
                 d.engine().SetPaused(true);
                 d.Step();
                 d.engine().SetPaused(false);
                 d.engine().SetFocus(true);
                 d.RunFor(0.5);
             }
         },
         25000.0f, 320, 5, nullptr, true},
        {"advert-page", true,
         [](HeadlessDriver& d) {
             AdvertsReady(d);
             if (AdScreens::ins && AdScreens::ins->bannerButton) Click(d, AdScreens::ins->bannerButton.Get());
             d.RunFor(1.0);
         },
         25000.0f, 320, 5, nullptr, true},
    };
    return shots;
}

// Returns 2 for bad arguments, 1 when a shot cannot be set up or any picture was not saved, and
// OpenOffscreen's own status if that fails. The window and the scene content are opened once and
// shared; the profile, game and renderer are made anew for each shot.
int Main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lr_panelshots OUT_FOLDER [WIDTHxHEIGHT]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    glm::ivec2 size(540, 960);
    // Both numbers must be read: "540" alone gives 1 and is refused.
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &size.x, &size.y) != 2) {
        std::fprintf(stderr, "lr_panelshots: the size is WIDTHxHEIGHT, like 540x960\n");
        return 2;
    }
    // Looked for as the third argument only, so a size has to come before it: OUT_FOLDER 540x960
    // large.
    const bool large = argc > 3 && std::string_view(argv[3]) == "large";
    OffscreenSetup setup;
    if (const int status = OpenOffscreen("lr_panelshots", out, size, setup)) return status;
    const std::shared_ptr<const SceneContent>& content = setup.content;
    GlWindow* window = setup.window.get();
    std::string error;
    int failed = 0;
    for (const Shot& shot : Shots()) {
        // A static, so it would carry over from the shot before.
        GameController::isPlayAgain = false;
        HeadlessConfig config;
        config.services = true;
        // Has to come before the driver, which takes the finished config when it is made.
        if (!ParseAdFaults(shot.adFaults, config.adFaults, error)) {
            std::fprintf(stderr, "lr_panelshots: %s\n", error.c_str());
            return 1;
        }
        HeadlessDriver driver(config);
        if (!driver.profile()) return 1;
        driver.profile()->SetInt(keys::kTutorialPlayed, 1);
        // An established profile, so the first-start defaults stay out.
        driver.profile()->SetInt(keys::kTotalKeys, shot.keys);
        driver.profile()->SetInt(keys::kCoins, shot.coins);
        driver.profile()->SetFloat(keys::kHighScore, shot.highScore);
        if (shot.privacyAccepted) driver.profile()->SetInt(keys::kPrivacyPanel, 1);
        // After the fixed entries, so a shot can override them, and before the scene loads, so the
        // game starts with these values.
        if (shot.prefs) shot.prefs(*driver.profile());
        if (large) driver.profile()->SetInt(keys::kInterfaceScale, PlayerOptions::kLargeInterface);
        // Declared after the driver, so it is destroyed before it. That is why it is taken off the
        // engine at the end of the loop body.
        RenderService render(*window, size);
        if (!render.Init(error)) {
            std::fprintf(stderr, "lr_panelshots: %s\n", error.c_str());
            return 1;
        }
        // The frames stepped on the way to a screen are not drawn. DrawFrame below makes the one
        // picture that is needed.
        render.SetDrawing(false);
        SceneView view;
        // Asked for the view when it is needed, not once up front, so the picture follows the
        // engine's state at that time, even after a shot has changed scene.
        render.SetViewSource([&view, &driver] { return view.Follow(driver.engine()); });
        driver.engine().AddService(&render);
        RegisterScenes(driver.engine(), content);
        driver.engine().LoadScene(shot.fromFirstScene ? kBootScene : kGameSceneIndex);
        // One frame for the new scene before reach starts using it.
        driver.Step();
        shot.reach(driver);
        render.DrawFrame();
        const std::filesystem::path file = out / (std::string(shot.name) + ".png");
        // A picture that cannot be saved is counted and the remaining shots are still drawn,
        // whereas a failed setup above ends the program.
        if (!render.SaveScreenshot(file, error)) {
            std::fprintf(stderr, "lr_panelshots: %s\n", error.c_str());
            ++failed;
        } else {
            std::printf("%s\n", file.c_str());
        }
        driver.engine().RemoveService(&render);
    }
    return failed ? 1 : 0;
}

}  // namespace
}  // namespace lr

int main(int argc, char** argv) { return lr::Main(argc, argv); }
