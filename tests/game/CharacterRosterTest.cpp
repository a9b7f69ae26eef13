// The character roster on the real game scene: the character screen's slots, buying and choosing a character, the
// not-enough-coins notice, and the character that runs after a purchase, a reload and a relaunch.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/ProfileKeys.h"
#include "platform/core/EventLog.h"
#include "platform/render/Renderable.h"
#include "platform/render/WorldBending.h"
#include "platform/services/ProfileStore.h"
#include "support/MenuFixture.h"

namespace lr::test {
namespace {

// Plays the character screen through its named controls and checks that the places holding the
// choice agree: the stored profile key, the figure in the run, the figure behind the main menu and
// the one on the character screen. Tests put ownership and the stored choice into the profile,
// load the menus, click, then read these back through the helpers. Viewing a character and
// choosing it are separate: an owned one is chosen as soon as it is viewed, while one not owned
// leaves the stored choice alone. Logged events are collected in `events`, which shows what was
// bought, selected or written.
class RosterTest : public MenuFixture {
protected:
    RosterTest() {
        // Opened in the constructor, before a test loads the scene, so that events logged during
        // the launch are collected too.
        EventLog::OpenSink(
            [](std::string_view line, void* self) {
                static_cast<RosterTest*>(self)->events.push_back(nlohmann::json::parse(line));
            },
            this);
    }
    // The sink holds a bare pointer to this fixture, so it is closed while `events` still exists.
    ~RosterTest() override { EventLog::Close(); }

    void SetCoins(int coins) { driver.profile()->SetInt(keys::kCoins, coins); }
    // Meant for characters 1 and 2 only: any number other than 1 sets the key of character 2.
    void Own(int number) { driver.profile()->SetInt(number == 1 ? keys::kPlayerUnlocked1 : keys::kPlayerUnlocked2, 1); }
    int Stored(const char* key) { return driver.profile()->GetInt(key); }
    // Prices are indexed by character number, with character 0 included.
    int Price(int number) { return controller().characterPrice[static_cast<size_t>(number)]; }

    // Opens the character screen from the tab bar.
    void OpenCharacters() {
        RunFor(1.0);
        // A failed assertion in a helper ends the helper alone; the calling test carries on with
        // the failure recorded.
        ASSERT_TRUE(ClickNamed("CharactersTab"));
        ASSERT_TRUE(IsShown(ui().characterSelectionPanel));
    }
    // Clicks slot `number` as a player would: whichever of its buttons is up.
    void ClickSlot(int number) {
        // Which button is up depends on the slot's state, so the names are tried in turn: for slot
        // 1, CharacterSlot1Button, CharacterSlot1Plain, then CharacterSlot1Highlight. The first
        // reachable one is clicked.
        for (const char* part : {"Button", "Plain", "Highlight"}) {
            const std::string name = "CharacterSlot" + std::to_string(number) + part;
            if (IsReachableNamed(name)) {
                ASSERT_TRUE(ClickNamed(name));
                return;
            }
        }
        FAIL() << "slot " << number << " cannot be clicked";
    }

    // The figure the runner shows in the run: the one run model that is up.
    int RunFigure() {
        // Stays -1 when no figure is up. A second visible figure records a failure, so a test that
        // compares the result with a number also checks that no other figure is showing.
        int shown = -1;
        for (size_t i = 0; i < controller().gameplayChracters.size(); ++i) {
            if (IsShown(controller().gameplayChracters[i])) {
                EXPECT_EQ(shown, -1) << "two run figures are up";
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }
    // The character of the figure behind the main menu.
    int GarageFigure() {
        int shown = -1;
        // Each character has its own list of menu objects, and the first entry stands for the
        // whole list. The check for an empty list comes before that entry is read.
        const std::vector<Ref<GameObject>>* lists[] = {&ui()._character1, &ui()._character2, &ui()._character3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(lists[i]->empty());
            if (!lists[i]->empty() && IsShown((*lists[i])[0])) {
                EXPECT_EQ(shown, -1) << "two menu figures are up";
                shown = i;
            }
        }
        return shown;
    }
    // Gives the highest-numbered figure that is up, or -1. Unlike the two helpers above, it does
    // not report a second one.
    int ScreenFigure() {
        int shown = -1;
        for (size_t i = 0; i < controller().character.size(); ++i) {
            if (IsShown(controller().character[i])) shown = static_cast<int>(i);
        }
        return shown;
    }

    // Copies the events of one type in the order they were logged. Each event must have a "type"
    // field, because the lookup on a const object does not allow for a missing key.
    std::vector<nlohmann::json> Of(const std::string& type) const {
        std::vector<nlohmann::json> out;
        for (const nlohmann::json& e : events) {
            if (e["type"] == type) out.push_back(e);
        }
        return out;
    }

    std::vector<nlohmann::json> events;
};

TEST_F(RosterTest, AFreshProfileOwnsTheFirstCharacterAndViewingAnotherLeavesTheChoiceAlone) {
    LoadMenus();
    EXPECT_EQ(Stored(keys::kSelectedPlayer), 0);
    // The test never sets this key, so the launch must provide the first character's ownership.
    EXPECT_EQ(Stored(keys::kPlayerUnlocked0), 1);
    EXPECT_EQ(RunFigure(), 0);
    EXPECT_EQ(GarageFigure(), 0);
    // The sizes are asserted because entries of these lists are indexed directly further down.
    ASSERT_EQ(controller().character.size(), 3u);
    ASSERT_EQ(controller().tickImages.size(), 3u);

    OpenCharacters();
    EXPECT_EQ(ScreenFigure(), 0);
    EXPECT_EQ(controller().characterName->text, controller().chaacterNameString[0]);
    EXPECT_TRUE(IsShown(controller().selectButton));
    EXPECT_FALSE(IsShown(controller().buyButton));
    // The padlocks have no entry for character 0, so index 0 is slot 1's and index 1 is slot 2's.
    // The ticks are indexed by the character number itself.
    EXPECT_TRUE(IsShown(controller().lockedImages[0]));
    EXPECT_TRUE(IsShown(controller().lockedImages[1]));

    ClickSlot(1);
    EXPECT_EQ(controller().characterNumber, 1);
    EXPECT_EQ(ScreenFigure(), 1);
    EXPECT_EQ(controller().characterName->text, controller().chaacterNameString[1]);
    EXPECT_EQ(controller().characterPurchaseText->text, std::to_string(Price(1)));
    EXPECT_TRUE(IsShown(controller().buyButton));
    EXPECT_FALSE(IsShown(controller().selectButton));
    EXPECT_TRUE(IsShown(controller().lockedImages[0]));
    EXPECT_TRUE(IsShown(controller().tickImages[1]));
    EXPECT_FALSE(IsShown(controller().tickImages[0]));
    EXPECT_TRUE(IsShown(controller().hero1GrayImage));
    EXPECT_FALSE(IsShown(controller().hero1NormalImage));
    // Only looked at: the played character, its figure in the run and the stored choice stay.
    EXPECT_EQ(Stored(keys::kSelectedPlayer), 0);
    EXPECT_EQ(RunFigure(), 0);
    // Viewing a character that is not owned must not log a selection either.
    EXPECT_TRUE(Of("select").empty());
}

// The screen's slots for every view and ownership, each case seen after a view of character 0.
TEST_F(RosterTest, TheSlotsShowTheViewAndWhatIsOwned) {
    struct Case {
        int view;
        bool owned1, owned2;
        // True exactly when the viewed character is owned; character 0 counts as owned throughout.
        bool select;        // select shown (buy hidden)
        bool highlighted1;  // slot 1's highlighted button
        bool plain1;        // slot 1's plain button
        bool lock1;         // slot 1's padlock
        bool highlighted2, plain2, lock2;
    };
    // The rows follow three rules for slots 1 and 2: the highlighted button is up when the
    // character is both viewed and owned, the plain one whenever the highlighted one is not, and
    // the padlock whenever the character is not owned. With view 1 and only character 1 owned,
    // slot 1 is highlighted without a padlock, while slot 2 is plain with one.
    const Case cases[] = {
        {0, false, false, true, false, true, true, false, true, true},
        {0, true, false, true, false, true, false, false, true, true},
        {0, true, true, true, false, true, false, false, true, false},
        {1, false, false, false, false, true, true, false, true, true},
        {1, true, false, true, true, false, false, false, true, true},
        {1, true, true, true, true, false, false, false, true, false},
        {2, false, false, false, false, true, true, false, true, true},
        {2, true, false, false, false, true, false, false, true, true},
        {2, false, true, true, false, true, true, true, false, false},
        {2, true, true, true, false, true, false, true, false, false},
    };
    LoadMenus();
    GameController& c = controller();
    for (const Case& k : cases) {
        // Ownership changes under a loaded scene, so the screen must pick it up from the profile
        // on the next selection, without a reload.
        driver.profile()->SetInt(keys::kPlayerUnlocked1, k.owned1 ? 1 : 0);
        driver.profile()->SetInt(keys::kPlayerUnlocked2, k.owned2 ? 1 : 0);
        // Character 0 is owned, so viewing it also sets the stored choice back to 0. Without this,
        // the row with view 2 and nothing owned would still hold the 1 chosen in the row before
        // it, and the last check of the loop would fail.
        c.SelectCharacterButtons(0);
        c.SelectCharacterButtons(k.view);
        const std::string at =
            "view " + std::to_string(k.view) + " owned " + std::to_string(k.owned1) + std::to_string(k.owned2);
        EXPECT_EQ(IsShown(c.selectButton), k.select) << at;
        EXPECT_EQ(IsShown(c.buyButton), !k.select) << at;
        EXPECT_EQ(IsShown(c.unLockedCharacterButtons[1]), k.highlighted1) << at;
        // The plain buttons and padlocks start at character 1, so their index is one less than the
        // slot number. The highlighted buttons include character 0.
        EXPECT_EQ(IsShown(c.lockedCharacterButtons[0]), k.plain1) << at;
        EXPECT_EQ(IsShown(c.lockedImages[0]), k.lock1) << at;
        EXPECT_EQ(IsShown(c.unLockedCharacterButtons[2]), k.highlighted2) << at;
        EXPECT_EQ(IsShown(c.lockedCharacterButtons[1]), k.plain2) << at;
        EXPECT_EQ(IsShown(c.lockedImages[1]), k.lock2) << at;
        EXPECT_EQ(IsShown(c.hero1NormalImage), k.view == 0) << at;
        // Slot 0 keeps this button up in all rows, even when another character is on view; the
        // normal image and the tick are what follow the view.
        EXPECT_EQ(IsShown(c.unLockedCharacterButtons[0]), true) << at;
        for (int t = 0; t < 3; ++t) EXPECT_EQ(IsShown(c.tickImages[t]), t == k.view) << at << " tick " << t;
        // An owned character on view is the played one at once; one not owned leaves the choice as it was.
        EXPECT_EQ(Stored(keys::kSelectedPlayer), k.select ? k.view : 0) << at;
    }
}

TEST_F(RosterTest, BuyingWithExactlyThePriceOwnsAndChoosesTheCharacterAndItRunsNext) {
    driver.profile()->SetInt(keys::kCoins, 0);
    LoadMenus();
    const int price = Price(1);
    // Holding exactly the price is the edge of what is affordable: the purchase must go through
    // and leave 0.
    controller().Coin = price;
    controller().UpdateCoinsText();
    OpenCharacters();
    ClickSlot(1);
    ASSERT_TRUE(ClickNamed("CharacterBuy"));

    EXPECT_EQ(controller().Coin, 0);
    EXPECT_EQ(Stored(keys::kCoins), 0);
    EXPECT_EQ(Stored(keys::kPlayerUnlocked1), 1);
    EXPECT_EQ(Stored(keys::kSelectedPlayer), 1);
    EXPECT_FALSE(IsShown(controller().lockedImages[0]));
    EXPECT_TRUE(IsShown(controller().selectButton));
    EXPECT_FALSE(IsShown(controller().buyButton));
    EXPECT_TRUE(IsShown(controller().unLockedCharacterButtons[1]));
    // Buying also chooses, so both figures change at once, before any reload.
    EXPECT_EQ(RunFigure(), 1);
    EXPECT_EQ(GarageFigure(), 1);
    for (const Ref<Text>& label : controller().CoinText) EXPECT_EQ(label->text, "0");
    const std::vector<nlohmann::json> purchases = Of("purchase");
    // One click must log a single purchase, and the count is asserted before the first entry is
    // read.
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0]["what"], "character:1");
    EXPECT_EQ(purchases[0]["price"], price);
    EXPECT_EQ(purchases[0]["balance"], 0);
    // The purchase makes the choice by itself, with no click on the select button, and logs it
    // once.
    ASSERT_EQ(Of("select").size(), 1u);
    EXPECT_EQ(Of("select")[0]["character"], 1);

    // Play from the character screen: the scene reloads and the run starts by itself with the bought character,
    // which the camera follows and the bend is measured from.
    ASSERT_TRUE(ClickNamed("CharacterPlay"));
    RunFor(3.2);
    // The start is awaited, not timed exactly: this polls isInGame for up to 8 seconds.
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 8.0));
    EXPECT_EQ(RunFigure(), 1);
    // The controller, the menus, the camera and the bend each keep their own reference. All must
    // lead to the bought runner, or the camera, for one, would follow a figure that is not
    // running.
    EXPECT_EQ(controller()._char.Get(), &runner());
    EXPECT_EQ(ui().playerCharacter.Get(), &runner());
    EXPECT_EQ(camera().Player.Get(), &runner().gameObject());
    ASSERT_NE(controller().curveWorldController.Get(), nullptr);
    EXPECT_EQ(controller().curveWorldController->pivotObject.Get(), runner().headObject.Get());
    const Renderable* look = controller().gameplayChracters[1]->GetComponent<Renderable>();
    ASSERT_NE(look, nullptr);
    // The run model's variant is the character's number, here 1.
    EXPECT_EQ(look->variant, 1);
}

TEST_F(RosterTest, OneCoinShortShowsTheNoticeForASecondAndAHalfAndChangesNothing) {
    LoadMenus();
    // One coin under the price is the nearest amount that must be refused.
    controller().Coin = Price(2) - 1;
    controller().UpdateCoinsText();
    OpenCharacters();
    ClickSlot(2);
    ASSERT_TRUE(ClickNamed("CharacterBuy"));
    EXPECT_TRUE(IsShown(ui().notEnoughCashPanel));
    // The two waits bracket the second and a half: the notice is still up after 1.4 seconds and
    // gone by 1.6.
    RunFor(1.4);
    EXPECT_TRUE(IsShown(ui().notEnoughCashPanel));
    RunFor(0.2);
    EXPECT_FALSE(IsShown(ui().notEnoughCashPanel));
    EXPECT_EQ(controller().Coin, Price(2) - 1);
    // The stored balance must match the one in memory, so the refused purchase took nothing from
    // either.
    EXPECT_EQ(Stored(keys::kCoins), Price(2) - 1);
    EXPECT_EQ(Stored(keys::kPlayerUnlocked2), 0);
    EXPECT_EQ(Stored(keys::kSelectedPlayer), 0);
    EXPECT_TRUE(IsShown(controller().buyButton));
    EXPECT_EQ(RunFigure(), 0);
    EXPECT_TRUE(Of("purchase").empty());
}

TEST_F(RosterTest, PlayingWhileACharacterNotOwnedIsOnViewPlaysTheStoredChoice) {
    Own(2);
    // Written before LoadMenus, because the launch is what reads the stored choice and puts up the
    // figure.
    driver.profile()->SetInt(keys::kSelectedPlayer, 2);
    LoadMenus();
    EXPECT_EQ(RunFigure(), 2);
    OpenCharacters();
    EXPECT_EQ(ScreenFigure(), 2);
    // The view is now 1 while the stored choice is still 2, and the run must go by the stored one.
    ClickSlot(1);  // not owned
    ASSERT_TRUE(ClickNamed("CharacterPlay"));
    RunFor(3.2);
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 8.0));
    EXPECT_EQ(RunFigure(), 2);
    EXPECT_EQ(Stored(keys::kSelectedPlayer), 2);
}

TEST_F(RosterTest, LeavingTheScreenPutsItBackOnThePlayedCharacter) {
    Own(1);
    driver.profile()->SetInt(keys::kSelectedPlayer, 1);
    LoadMenus();
    EXPECT_EQ(GarageFigure(), 1);

    struct Case {
        const char* way;  // the control that leaves the character screen
        const char* shows;
    };
    // The close button and both tabs are covered, since each way out has to undo the view. The
    // scene is not reloaded between cases, so each one starts from what the last one left.
    const Case cases[] = {{"CharacterClose", "home"}, {"HomeTab", "home"}, {"UpgradesTab", "upgrades"}};
    for (const Case& k : cases) {
        OpenCharacters();
        ClickSlot(2);  // not owned: on view, not chosen
        EXPECT_EQ(ScreenFigure(), 2) << k.way;
        ASSERT_TRUE(ClickNamed(k.way)) << k.way;
        EXPECT_FALSE(IsShown(ui().characterSelectionPanel)) << k.way;
        // The view returns from 2 to the played character 1, so the screen opens on the played one
        // next time.
        EXPECT_EQ(controller().characterNumber, 1) << k.way;
        EXPECT_EQ(GarageFigure(), 1) << k.way;
        EXPECT_EQ(RunFigure(), 1) << k.way;
        if (std::string(k.shows) == "home") {
            EXPECT_TRUE(IsShown(ui().mainMenuPanel)) << k.way;
            EXPECT_TRUE(IsShown(ui().homeSelected)) << k.way;
        } else {
            EXPECT_TRUE(IsShown(ui().upgradePanel)) << k.way;
            // Ends this case on the main menu, where the other two already are.
            ASSERT_TRUE(ClickNamed("HomeTab"));
        }
    }
}

TEST_F(RosterTest, TheChoiceHoldsOverARelaunchAndADamagedChoiceFallsBackToTheFirstCharacter) {
    struct Case {
        int stored;
        bool owns2;
        int runs;
        bool storedAgain;  // the launch writes "selectedPlayer": only to put a damaged one right
    };
    // With characters 0 to 2, the value 7 lies above the range and -1 below it. Both must run
    // character 0 and be stored as 0, while the owned 2 is kept.
    const Case cases[] = {{2, true, 2, false}, {7, false, 0, true}, {-1, false, 0, true}};
    for (const Case& k : cases) {
        driver.profile()->SetInt(keys::kSelectedPlayer, k.stored);
        driver.profile()->SetInt(keys::kPlayerUnlocked2, k.owns2 ? 1 : 0);
        // Cleared after the profile is prepared and before the launch, so the counts below cover
        // the launch alone and not the test's own writes.
        events.clear();
        LoadMenus();
        EXPECT_EQ(RunFigure(), k.runs) << k.stored;
        EXPECT_EQ(GarageFigure(), k.runs) << k.stored;
        EXPECT_EQ(Stored(keys::kSelectedPlayer), k.runs) << k.stored;
        // A kept choice is read, not written again.
        int selectWrites = 0, unlockWrites = 0;
        for (const nlohmann::json& e : Of("prefs")) {
            // Each comparison adds 1 when the written key matches, which counts the writes to that
            // key.
            selectWrites += e["key"] == keys::kSelectedPlayer;
            unlockWrites += e["key"] == keys::kPlayerUnlocked2;
        }
        EXPECT_EQ(selectWrites, k.storedAgain ? 1 : 0) << k.stored;
        // Repairing a damaged choice must not touch ownership of character 2.
        EXPECT_EQ(unlockWrites, 0) << k.stored;
        controller().StartGame();
        ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 8.0));
        // Checked again once the run is on, because starting it must not bring back the damaged
        // number.
        EXPECT_EQ(RunFigure(), k.runs) << k.stored;
    }
}

}  // namespace
}  // namespace lr::test
