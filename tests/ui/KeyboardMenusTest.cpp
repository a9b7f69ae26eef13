// Every screen of the menus worked with keys alone, on the real game scene: where the focus starts, that the arrows
// reach every control and go the way the layout reads, that each control is pressed by Return, and that every
// control stays on a phone's screen, clear of the others, with the larger text and controls too. Then a whole first
// start played with keys alone, and again with a pad alone.
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/PlayerOptions.h"
#include "game/ProfileKeys.h"
#include "platform/core/EventLog.h"
#include "platform/gui/UiFocus.h"
#include "platform/headless/RecordingUrlOpener.h"
#include "platform/services/Application.h"
#include "platform/services/ProfileStore.h"
#include "support/MenuFixture.h"

namespace lr::test {
namespace {

class KeyboardMenus : public MenuFixture {
public:
    explicit KeyboardMenus(MenuOptions menu = {}) : MenuFixture(menu) {}
    using RunFixture::driver;

    UiFocus& Focus() { return UiFocus::Current(); }
    std::string Focused() {
        const Component* control = Focus().Focused();
        return control ? control->gameObject().name : "";
    }
    std::vector<Component*> Controls() {
        std::vector<Component*> out;
        Focus().Controls(out);
        return out;
    }
    static std::string NameOf(const Component* c) { return c ? c->gameObject().name : ""; }
    Component* ControlNamed(const std::string& name) {
        for (Component* c : Controls()) {
            if (NameOf(c) == name) return c;
        }
        return nullptr;
    }
    // A key down and up between two frames, as a quick tap of it.
    void Tap(Key key) {
        input().KeyDown(key);
        input().KeyUp(key);
        Step(2);
    }
    void PadTap(PadButton button) {
        input().PadButtonDown(0, button);
        input().PadButtonUp(0, button);
        Step(2);
    }
};

// How a screen is brought up (by whatever means: the test is of what the keys then do on it).
using Reach = std::function<void(KeyboardMenus&)>;

struct ScreenCase {
    const char* name;
    Reach reach;
    const char* start;                               // the control the focus starts on, "" for none
    std::vector<std::pair<Key, const char*>> moves;  // from the start: each key and where the focus goes
    bool privacyAccepted = true;
    int keys = 5;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

void Menu(KeyboardMenus& t) {
    GameController::isPlayAgain = false;  // a play control pressed before (PLAY on the character screen) is forgotten
    t.LoadMenus();
    t.RunFor(1.2);  // past the scene's first second
}
void Tab(KeyboardMenus& t, const char* tab) {
    Menu(t);
    t.ClickNamed(tab);
}
void Live(KeyboardMenus& t) {
    Menu(t);
    t.StartRun();
    t.runner().curDistance = 5.0f;
    t.RunFor(1.0);
}
void Paused(KeyboardMenus& t) {
    Live(t);
    t.controller().PauseGameFunction();
    t.Step(2);
}
void Offer(KeyboardMenus& t) {
    Live(t);
    t.DieAndWaitForTheOffer();
}
// The first end panel of a run below the best, with these pick-ups.
void Ended(KeyboardMenus& t, bool keys, bool box, float best) {
    t.driver.profile()->SetFloat(keys::kHighScore, best);
    Live(t);
    t.ui().isKeysPickedUp = keys;
    t.ui().isMysteryBoxPickedUp = box;
    t.DieAndWaitForTheOffer();
    t.controller().CloseRevivePanel();
    t.Step(2);
}

const std::vector<ScreenCase>& Screens() {
    static const std::vector<ScreenCase> screens = {
        {"Privacy",
         [](KeyboardMenus& t) { t.LoadMenus(); },
         "",
         {{Key::Down, "NameField"},
          {Key::Down, "AgeField"},
          {Key::Down, "AdsConsentBox"},
          {Key::Down, "PersonalConsentBox"},
          {Key::Down, "PrivacyLink"},
          {Key::Right, "TermsLink"},
          {Key::Left, "PrivacyLink"},
          {Key::Up, "PersonalConsentBox"}},
         false},
        {"MainMenu",
         Menu,
         "PlayButton",
         {{Key::Down, "UpgradesTab"},
          {Key::Right, "SettingsTab"},
          {Key::Right, "ShopTab"},
          {Key::Up, "PlayButton"},
          {Key::Up, "ClaimButton"},
          {Key::Up, "FreeCoinsButton"}}},
        {"Characters",
         [](KeyboardMenus& t) { Tab(t, "CharactersTab"); },
         "CharacterPlay",
         {{Key::Up, "CharacterSlot1Plain"},
          {Key::Left, "CharacterSlot0Button"},
          {Key::Right, "CharacterSlot1Plain"},
          {Key::Right, "CharacterSlot2Plain"},
          {Key::Up, "CharacterClose"},
          {Key::Down, "CharacterSlot2Plain"},
          {Key::Down, "CharacterPlay"},
          {Key::Down, "UpgradesTab"}}},
        {"Upgrades",
         [](KeyboardMenus& t) { Tab(t, "UpgradesTab"); },
         "",
         {{Key::Down, "UpgradeClose"},
          {Key::Down, "UpgradeMagnetVideo"},
          {Key::Left, "UpgradeMagnetBuy"},
          {Key::Down, "UpgradeHoverboardBuy"},
          {Key::Right, "UpgradeHoverboardVideo"},
          {Key::Down, "UpgradeHeadStartVideo"}}},
        {"Shop",
         [](KeyboardMenus& t) { Tab(t, "ShopTab"); },
         "",
         {{Key::Down, "ShopClose"},
          {Key::Down, "ShopOffer0Buy"},
          {Key::Down, "ShopOffer1Buy"},
          {Key::Down, "ShopOffer2Buy"},
          {Key::Down, "ShopOffer3Buy"},
          {Key::Down, "ShopFreeCoinsWatch"},
          {Key::Up, "ShopOffer3Buy"}}},
        {"Settings",
         [](KeyboardMenus& t) { Tab(t, "SettingsTab"); },
         "",
         {{Key::Down, "SettingsClose"},
          {Key::Down, "MusicSwitchToggle"},
          {Key::Down, "SoundSwitchToggle"},
          {Key::Down, "ReducedMotionSwitchToggle"},
          {Key::Down, "VibrationSwitchToggle"},
          {Key::Down, "LargeInterfaceSwitchToggle"},
          {Key::Down, "SettingsKeys"},
          {Key::Up, "LargeInterfaceSwitchToggle"}}},
        {"Keys",
         [](KeyboardMenus& t) {
             Tab(t, "SettingsTab");
             t.ClickNamed("SettingsKeys");
         },
         "",
         {{Key::Down, "ControlsClose"},
          {Key::Down, "KeysLeftSlot2"},
          {Key::Left, "KeysLeftSlot1"},
          {Key::Down, "KeysRightSlot1"},
          {Key::Down, "KeysJumpSlot1"},
          {Key::Right, "KeysJumpSlot2"},
          {Key::Down, "KeysRollSlot2"}}},
        {"FreeCoins",
         [](KeyboardMenus& t) {
             Menu(t);
             t.ClickNamed("FreeCoinsButton");
         },
         "FreeCoinsWatch",
         {{Key::Up, "FreeCoinsClose"}, {Key::Down, "FreeCoinsWatch"}}},
        {"BuyHoverboard",
         [](KeyboardMenus& t) {
             Menu(t);
             t.controller().HoverBoardFunction(true);
             t.Step();
         },
         "",
         {{Key::Down, "BuyBoardClose"},
          {Key::Down, "BuyBoardOffer0Buy"},
          {Key::Down, "BuyBoardOffer1Buy"},
          {Key::Up, "BuyBoardOffer0Buy"}}},
        {"NotEnoughCoins",
         [](KeyboardMenus& t) {
             Menu(t);
             SetShown(t.ui().notEnoughCashPanel, true);
             t.Step();
         },
         "NotEnoughCashPanelOkay",
         {}},
        {"NotEnoughKeys",
         [](KeyboardMenus& t) {
             Menu(t);
             SetShown(t.ui().notEnoughKeys, true);
             t.Step();
         },
         "NotEnoughKeysPanelOkay",
         {}},
        {"Quit",
         [](KeyboardMenus& t) {
             Menu(t);
             t.Tap(Key::Escape);
         },
         "QuitNo",
         {{Key::Left, "QuitYes"}, {Key::Right, "QuitNo"}}},
        {"Paused",
         Paused,
         "ResumeButton",
         {{Key::Down, "PausedSettings"}, {Key::Down, "PausedHome"}, {Key::Up, "PausedSettings"}}},
        {"GameplaySettings",
         [](KeyboardMenus& t) {
             Paused(t);
             t.ClickNamed("PausedSettings");
         },
         "",
         {{Key::Down, "GameplaySettingsClose"},
          {Key::Down, "GameMusicSwitchToggle"},
          {Key::Down, "GameSoundSwitchToggle"}}},
        {"Revive",
         Offer,
         "",
         {{Key::Down, "ReviveByKey"},
          {Key::Down, "ReviveByAdvert"},
          {Key::Down, "ReviveDecline"},
          {Key::Up, "ReviveByAdvert"}}},
        {"HighScore", [](KeyboardMenus& t) { Ended(t, false, false, 0.0f); }, "HighScoreContinue", {}},
        {"OpenedKey", [](KeyboardMenus& t) { Ended(t, true, false, 1e9f); }, "OpenKeyContinue", {}},
        {"MysteryBox",
         [](KeyboardMenus& t) { Ended(t, false, true, 1e9f); },
         "MysteryContinue",
         {{Key::Up, "MysteryOpen"}, {Key::Down, "MysteryContinue"}}},
        {"Death",
         [](KeyboardMenus& t) { Ended(t, false, false, 1e9f); },
         "DeathPlayAgain",
         {{Key::Down, "DeathHome"}, {Key::Up, "DeathPlayAgain"}}},
    };
    return screens;
}

class ScreenTest : public KeyboardMenus, public ::testing::WithParamInterface<ScreenCase> {
public:
    ScreenTest() : KeyboardMenus(MenuOptions{.privacyAccepted = GetParam().privacyAccepted, .keys = GetParam().keys}) {}

    void SetUp() override {
        previousOpener = Application::SetUrlOpener(&opener);
        GetParam().reach(*this);
    }
    void TearDown() override { Application::SetUrlOpener(previousOpener); }

    // The arrows' moves from every control the focus can reach, found by trying each arrow from each: control ->
    // (arrow -> control), "" standing for no focus.
    std::map<std::string, std::map<Key, std::string>> Graph() {
        std::map<std::string, std::map<Key, std::string>> graph;
        std::deque<std::string> open = {Focused()};
        while (!open.empty()) {
            const std::string from = open.front();
            open.pop_front();
            if (graph.count(from)) continue;
            for (Key arrow : {Key::Up, Key::Down, Key::Left, Key::Right}) {
                Focus().SetFocus(from.empty() ? nullptr : ControlNamed(from));
                Tap(arrow);
                graph[from][arrow] = Focused();
                open.push_back(Focused());
            }
        }
        return graph;
    }
    // The arrows that take the focus from the start to `target`, from the graph.
    static std::vector<Key> Path(const std::map<std::string, std::map<Key, std::string>>& graph,
                                 const std::string& start, const std::string& target) {
        std::map<std::string, std::vector<Key>> paths = {{start, {}}};
        std::deque<std::string> open = {start};
        while (!open.empty()) {
            const std::string from = open.front();
            open.pop_front();
            if (from == target) return paths[from];
            for (const auto& [arrow, to] : graph.at(from)) {
                if (paths.count(to)) continue;
                paths[to] = paths[from];
                paths[to].push_back(arrow);
                open.push_back(to);
            }
        }
        return {};
    }

    RecordingUrlOpener opener;
    UrlOpener* previousOpener = nullptr;
};

TEST_P(ScreenTest, TheFocusStartsOnThePrimaryControl) {
    Step(2);
    EXPECT_EQ(Focused(), GetParam().start);
    EXPECT_FALSE(Focus().visible);  // nothing is drawn for a player who has not touched a key yet
    if (*GetParam().start) {
        // Return presses the primary control, as it did before there was a focus.
        Button* primary = Focus().Focused()->gameObject().GetComponent<Button>();
        const int before = primary->clicks;
        Tap(Key::Return);
        EXPECT_EQ(primary->clicks, before + 1);
    }
}

TEST_P(ScreenTest, TheArrowsGoTheWayTheLayoutReads) {
    Step(2);
    const std::string start = Focused();
    for (const auto& [key, expected] : GetParam().moves) {
        Tap(key);
        EXPECT_EQ(Focused(), expected) << "after " << KeyName(key);
        EXPECT_TRUE(Focus().visible);
    }
}

TEST_P(ScreenTest, EveryControlCanGetTheFocusAndBePressed) {
    Step(2);
    const std::string start = Focused();
    const auto graph = Graph();
    std::set<std::string> reached;
    for (const auto& [from, moves] : graph) {
        for (const auto& [arrow, to] : moves) reached.insert(to);
    }
    std::vector<std::string> all;
    for (Component* c : Controls()) all.push_back(NameOf(c));
    ASSERT_FALSE(all.empty());
    for (const std::string& name : all) EXPECT_TRUE(reached.count(name)) << name << " never gets the focus";

    // Each control, on a fresh screen, reached by the arrows alone and pressed by Return; the quit panel's yes ends
    // the game, so it goes last.
    std::stable_partition(all.begin(), all.end(), [](const std::string& name) { return name != "QuitYes"; });
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        const std::vector<Key> path = Path(graph, start, name);
        // The larger-text switch pressed before changes the layout the path was found in: back to as it comes.
        driver.profile()->SetInt(keys::kInterfaceScale, 100);
        GetParam().reach(*this);
        Step(2);
        ASSERT_EQ(Focused(), start);
        for (Key arrow : path) Tap(arrow);
        ASSERT_EQ(Focused(), name);
        Component* control = Focus().Focused();
        if (auto* button = dynamic_cast<Button*>(control)) {
            const int before = button->clicks;
            Tap(Key::Return);
            EXPECT_EQ(button->clicks, before + 1);
        } else {
            Tap(Key::Return);
            EXPECT_EQ(Focus().Editing(), control) << "Return on a field starts editing it";
            Tap(Key::Return);
            EXPECT_EQ(Focus().Editing(), nullptr);
        }
    }
}

// Every control on the screen of a 540x960 phone and clear of every other, by the layout's own arithmetic, as
// laid out and with the larger text and controls.
TEST_P(ScreenTest, EveryControlStaysOnAPhoneScreenAndClearOfTheOthers) {
    Step(2);
    const glm::vec2 phone(540.0f, 960.0f);
    for (const int percent : {100, PlayerOptions::kLargeInterface}) {
        SCOPED_TRACE(percent);
        for (const Ref<Canvas>& canvas : ui().canvases) canvas->interfaceScale = static_cast<float>(percent) / 100.0f;
        const std::vector<Component*> controls = Controls();
        ASSERT_FALSE(controls.empty());
        std::vector<UiBox> boxes;
        for (const Component* c : controls) {
            const UiBox box = c->gameObject().GetComponent<UiRect>()->ScreenBox(phone);
            EXPECT_GE(box.min.x, 0.0f) << NameOf(c);
            EXPECT_GE(box.min.y, 0.0f) << NameOf(c);
            EXPECT_LE(box.max.x, phone.x) << NameOf(c);
            EXPECT_LE(box.max.y, phone.y) << NameOf(c);
            EXPECT_GT(box.Size().x, 0.0f) << NameOf(c);
            boxes.push_back(box);
        }
        for (size_t i = 0; i < boxes.size(); ++i) {
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const bool overlap = boxes[i].min.x < boxes[j].max.x && boxes[j].min.x < boxes[i].max.x &&
                                     boxes[i].min.y < boxes[j].max.y && boxes[j].min.y < boxes[i].max.y;
                EXPECT_FALSE(overlap) << NameOf(controls[i]) << " overlaps " << NameOf(controls[j]);
            }
        }
        // Each control still a tap's target where it is drawn (nothing grew over it).
        EXPECT_EQ(Controls().size(), controls.size());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenTest, ::testing::ValuesIn(Screens()),
                         [](const ::testing::TestParamInfo<ScreenCase>& c) { return std::string(c.param.name); });

// --- A whole first start ---------------------------------------------------------------------------------------

// One way of playing: the keyboard alone or a pad alone.
struct Hands {
    const char* name;
    bool pad;
};

class FirstStartByHand : public KeyboardMenus, public ::testing::WithParamInterface<Hands> {
public:
    FirstStartByHand() : KeyboardMenus(MenuOptions{.privacyAccepted = false, .tutorialPlayed = false}) {
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                const std::string text(line);
                if (text.find("\"type\":\"focus\"") != std::string::npos) {
                    static_cast<FirstStartByHand*>(self)->focusEvents.push_back(text);
                }
            },
            this);
    }
    ~FirstStartByHand() override { EventLog::Close(); }

    void Move(FocusMove move) {
        if (GetParam().pad) {
            static const PadButton pads[] = {PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft,
                                             PadButton::DpadRight};
            PadTap(pads[static_cast<int>(move)]);
        } else {
            static const Key arrows[] = {Key::Up, Key::Down, Key::Left, Key::Right};
            Tap(arrows[static_cast<int>(move)]);
        }
    }
    void Press() { GetParam().pad ? PadTap(PadButton::A) : Tap(Key::Return); }
    // Moves down until the focus is on `name`; false if it never gets there.
    bool DownTo(const std::string& name) {
        for (int i = 0; i < 12 && Focused() != name; ++i) Move(FocusMove::Down);
        return Focused() == name;
    }
    // The tutorial, as a player following its hints: the move each lesson waits for, when it waits.
    bool PlayTheTutorial() {
        return RunUntil(
            [&] {
                if (runner().isStopController || runner().stopInputForTutorial) {
                    const GameController& c = controller();
                    const FocusMove move = c.tutRight  ? FocusMove::Right
                                           : c.tutLeft ? FocusMove::Left
                                           : c.tutUp   ? FocusMove::Up
                                                       : FocusMove::Down;
                    Move(move);
                }
                return driver.profile()->GetInt(keys::kTutorialPlayed) == 1;
            },
            180.0);
    }

    std::vector<std::string> focusEvents;
};

TEST_P(FirstStartByHand, PrivacyNamePlayARunReviveDeclinedAndPlayAgain) {
    LoadMenus();
    ASSERT_TRUE(IsShown(ui().privacyPolicyPanel));
    EXPECT_EQ(Focused(), "");  // OK is not usable yet: no focus until the first move

    // The name: the field takes the focus and is pressed into editing, and let go again. (Text comes from the
    // keyboard of the window or the phone, which a headless run has not.)
    Move(FocusMove::Down);
    ASSERT_EQ(Focused(), "NameField");
    Press();
    EXPECT_EQ(Focus().Editing(), ui().nameTxtField.Get());
    EXPECT_TRUE(ui().nameTxtField->focused);
    Press();
    EXPECT_EQ(Focus().Editing(), nullptr);

    // Both consents, then OK.
    ASSERT_TRUE(DownTo("AdsConsentBox"));
    Press();
    ASSERT_TRUE(DownTo("PersonalConsentBox"));
    Press();
    EXPECT_TRUE(ui().okayButtonOnPrivacy->interactable);
    ASSERT_TRUE(DownTo("PrivacyOkay"));
    Press();
    EXPECT_EQ(driver.profile()->GetInt(keys::kPrivacyPanel), 1);
    ASSERT_TRUE(IsShown(ui().mainMenuPanel));

    // Play: the focus is on it already.
    EXPECT_EQ(Focused(), "PlayButton");
    Press();
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 8.0));
    ASSERT_TRUE(PlayTheTutorial());

    // The tutorial's end panels, pressed on to play again.
    ASSERT_TRUE(RunUntil([&] { return !ShownEndPanel().empty(); }, 4.0));
    for (int i = 0; i < 4 && !IsShown(ui().deathPanel); ++i) Press();
    ASSERT_TRUE(IsShown(ui().deathPanel));
    EXPECT_EQ(Focused(), "DeathPlayAgain");
    Press();
    ASSERT_TRUE(RunUntil([&] { return UIManager::ins && GameController::manager && controller().isInGame; }, 10.0));

    // A run played by nobody: the runner meets something, and the revive is declined.
    ASSERT_TRUE(RunUntil([&] { return IsShown(ui().revivePanel); }, 120.0));
    Step();
    EXPECT_EQ(Focused(), "");  // no key or advert is spent by a key held from the run
    ASSERT_TRUE(DownTo("ReviveDecline"));
    Press();
    EXPECT_FALSE(IsShown(ui().revivePanel));
    for (int i = 0; i < 4 && !IsShown(ui().deathPanel); ++i) Press();
    ASSERT_TRUE(IsShown(ui().deathPanel));
    EXPECT_EQ(controller().availableKeys, menuOptions.keys);  // declined: no key spent
    Press();                                                  // play again
    ASSERT_TRUE(RunUntil([&] { return UIManager::ins && GameController::manager && controller().isInGame; }, 10.0));

    EXPECT_FALSE(focusEvents.empty());
    EXPECT_NE(focusEvents.front().find("\"control\":\"NameField\""), std::string::npos) << focusEvents.front();
    EXPECT_NE(focusEvents.front().find("\"screen\":\"PrivacyPolicyPanel\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(OneWayOfPlaying, FirstStartByHand,
                         ::testing::Values(Hands{"KeysOnly", false}, Hands{"PadOnly", true}),
                         [](const ::testing::TestParamInfo<Hands>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace lr::test
