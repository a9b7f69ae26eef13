// The menus on the real game scene, clicked and keyed as a player would: the first start's privacy panel, the back
// key, the settings switches, the tabs, the links, the end-of-run chain, the rewards and the cracked screen.
#include <string>
#include <vector>

#include "game/ProfileKeys.h"
#include "platform/core/EventLog.h"
#include "platform/headless/RecordingUrlOpener.h"
#include "platform/services/Application.h"
#include "platform/services/ProfileStore.h"
#include "support/MenuFixture.h"

namespace lr::test {
namespace {

// Plays through the menus by clicks and key presses on the loaded scene and checks which panels
// show, what the controller holds and what the profile stores. One fixture starts before the
// privacy panel is accepted, the other uses the default options. Profile values a scene should
// start from are set before LoadMenus, and the tests then move game time on with Step, RunFor or
// RunUntil before looking. Tests of a run's end go through StartRun and DieAndWaitForTheOffer
// first, and then decline the revive to reach the end panels.
class FirstStartTest : public MenuFixture {
protected:
    FirstStartTest() : MenuFixture(MenuOptions{.privacyAccepted = false}) {}
};

TEST_F(FirstStartTest, ThePrivacyPanelGatesTheMenuUntilBothTicksAreOnAndOk) {
    LoadMenus();
    EXPECT_TRUE(IsShown(ui().privacyPolicyPanel));
    EXPECT_FALSE(IsShown(ui().mainMenuPanel));
    EXPECT_FALSE(IsShown(ui().bottomPanel));
    EXPECT_FALSE(CameraOn());
    // Showing the panel stores nothing; the key appears with the value 1 once OK has gone through.
    EXPECT_FALSE(driver.profile()->HasKey(keys::kPrivacyPanel));

    Press(Key::Escape);  // the back key is inert before the panel is accepted
    EXPECT_FALSE(IsShown(ui().quitPanel));

    // Ticks, one click each; OK is usable exactly while both are on.
    struct Step {
        const char* tick;  // "ads" or "personalize"
        bool okay;
    };
    // Both ticks start off. The clicks turn ads on, ads off, personalize on, ads on (both on, so
    // OK works), personalize off and personalize on again, which leaves both on for the Return
    // after the loop.
    const Step steps[] = {{"ads", false}, {"ads", false},         {"personalize", false},
                          {"ads", true},  {"personalize", false}, {"personalize", true}};
    for (const Step& step : steps) {
        // The tick is only the mark; the button that takes the click sits on its parent.
        const Ref<GameObject>& tick = std::string(step.tick) == "ads" ? ui().showAdTick : ui().personalizeTick;
        ASSERT_TRUE(Click(tick->Parent()->GetComponent<Button>())) << step.tick;
        EXPECT_EQ(ui().okayButtonOnPrivacy->interactable, step.okay) << step.tick;
        // Return is tried only while OK is unusable, because on a usable OK it would accept the
        // panel and cut the sequence short.
        if (!step.okay) {
            Press(Key::Return);  // Return presses OK only when OK is usable
            EXPECT_TRUE(IsShown(ui().privacyPolicyPanel));
        }
    }

    Press(Key::Return);
    EXPECT_EQ(driver.profile()->GetInt(keys::kPrivacyPanel), 1);
    EXPECT_FALSE(IsShown(ui().privacyPolicyPanel));
    EXPECT_TRUE(IsShown(ui().mainMenuPanel));
    EXPECT_TRUE(IsShown(ui().bottomPanel));
    EXPECT_TRUE(IsShown(ui().homeSelected));

    // A second launch goes straight to the main menu.
    LoadMenus();
    EXPECT_FALSE(IsShown(ui().privacyPolicyPanel));
    EXPECT_TRUE(IsShown(ui().mainMenuPanel));
}

TEST_F(FirstStartTest, TheDefaultsAreStoredAtOnceAndTheNameLabelsShowTheGuest) {
    LoadMenus();
    // Read from the store, with no click made before: loading the scene alone has to write the
    // defaults.
    EXPECT_EQ(driver.profile()->GetInt(keys::kMusicSetting), 1);
    EXPECT_EQ(driver.profile()->GetInt(keys::kSoundSetting), 1);
    EXPECT_EQ(driver.profile()->GetString(keys::kUserName), "GUEST USER");
    ASSERT_FALSE(ui().inputNameTxt.empty());
    for (const Ref<Text>& label : ui().inputNameTxt) EXPECT_EQ(label->text, "GUEST USER");
    EXPECT_EQ(ui().versionNumber->text, Application::Version());
}

// A profile that lost its music setting's row (repaired by the store, so the key reads as absent) keeps the sound
// setting the player chose: the first-start default is written only where a key is absent.
TEST_F(FirstStartTest, AMissingMusicSettingLeavesTheSoundSettingAsThePlayerChoseIt) {
    // Only the sound key exists before the load, so music has to take its default of 1 while sound
    // stays 0, both in the store and in the manager's own value.
    driver.profile()->SetInt(keys::kSoundSetting, 0);
    LoadMenus();
    EXPECT_EQ(driver.profile()->GetInt(keys::kMusicSetting), 1);
    EXPECT_EQ(driver.profile()->GetInt(keys::kSoundSetting), 0);
    EXPECT_EQ(ui().soundEffectValue, 0);
}

TEST_F(FirstStartTest, LinksOpenOnlyWhenTheyAreWebLinks) {
    LoadMenus();
    // The panel's own link buttons reach the browser.
    ASSERT_TRUE(ClickNamed("PrivacyLink"));
    ASSERT_TRUE(ClickNamed("TermsLink"));
    // A fatal check, because the next line indexes the first entry.
    ASSERT_EQ(driver.urls().Opened().size(), 2u);
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(driver.urls().Opened()[0].rfind("https://", 0), 0u);

    struct Case {
        const char* link;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/privacy", true},
        {"HTTP://example.org", true},
        {"http://example.org?q=1", true},
        {"ftp://example.org/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"intent://scan#Intent;end", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.org", false},
        {"https://example.org\n", false},
        {"", false},
        {"market://details?id=x", false},
        {"  https://example.org", false},
    };
    for (const Case& c : cases) {
        // Cleared for each link, so the count below belongs to this link alone.
        driver.urls().Clear();
        ui().OpenLinks(c.link);
        EXPECT_EQ(driver.urls().Opened().size(), c.opened ? 1u : 0u) << c.link;
        // IsWebLink has to give the same verdict as the opening itself, so the two cannot drift
        // apart.
        EXPECT_EQ(Application::IsWebLink(c.link), c.opened) << c.link;
    }
}

// With the fixture's default options the privacy panel does not hold the menu back, so these tests
// can click its controls straight after LoadMenus.
class MenuTest : public MenuFixture {};

TEST_F(MenuTest, EveryPanelMarkAndControlTheGameSwitchesIsInTheScene) {
    LoadMenus();
    UIManager& u = ui();
    const Ref<GameObject>* objects[] = {&u.revivePanel,
                                        &u.deathPanel,
                                        &u.pausedPanel,
                                        &u.afterPausedWaitPanel,
                                        &u.loadingGamePanel,
                                        &u.settingsPanel,
                                        &u.mainMenuPanel,
                                        &u.gamePlayPanel,
                                        &u.notEnoughCashPanel,
                                        &u.shopPanel,
                                        &u.upgradePanel,
                                        &u.notEnoughKeys,
                                        &u.buyHoverBoardPanel,
                                        &u.gameplaySettingPanel,
                                        &u.characterSelectionPanel,
                                        &u.highScorePanel,
                                        &u.openMysteryBoxPanel,
                                        &u.openKeyPanel,
                                        &u.quitPanel,
                                        &u.ClaimFreeReward,
                                        &u.privacyPolicyPanel,
                                        &u.showAdTick,
                                        &u.personalizeTick,
                                        &u.bottomPanel,
                                        &u.homeSelected,
                                        &u.characterSelected,
                                        &u.upgradeSelected,
                                        &u.settingsSelected,
                                        &u.shopSelected,
                                        &u.screenCrack,
                                        &u.garageCharacters,
                                        &u.musicOnOffButtons[0],
                                        &u.musicOnOffButtons[1],
                                        &u.musicOnOffButtonsGamePlay[0],
                                        &u.musicOnOffButtonsGamePlay[1],
                                        &u.soundOnOffButtons[0],
                                        &u.soundOnOffButtons[1],
                                        &u.soundOnOffButtonsGamePlay[0],
                                        &u.soundOnOffButtonsGamePlay[1]};
    // A reference tests true only while there is an object behind it, so a field the scene left
    // unbound fails here.
    for (const Ref<GameObject>* object : objects) EXPECT_TRUE(*object) << object - &u.revivePanel;
    EXPECT_TRUE(u.okayButtonOnPrivacy && u.claimButton && u.pauseControl && u.nameTxtField && u.ageTxtField);
    EXPECT_TRUE(u.mysteryBoxAnimator && u.openKeyAnimator && u.mainCameraa && u.versionNumber && u.versionNumber1);
    GameController& run = controller();
    EXPECT_TRUE(run.watchAdButtonRevive && run.ReviveCloseButton && run.RunButtonRevive && run.timerImageReset);
    EXPECT_TRUE(run.scoreText && run.coinsTextGameplay && run.highScoreText && run.endScore &&
                run.scoreRemainingFromHighScoreTxt);
    // Other tests loop over these label lists, and a loop over an empty list would pass without
    // checking a label.
    EXPECT_FALSE(run.CoinText.empty());
    EXPECT_FALSE(run.keyTexts.empty());
    EXPECT_FALSE(run.hoverBoardText.empty());
}

TEST_F(MenuTest, TheBackKeyOpensTheQuitPanelOnlyFromTheMenu) {
    LoadMenus();
    Press(Key::Escape);  // the scene's first second is still its start
    EXPECT_FALSE(IsShown(ui().quitPanel));
    RunFor(1.0);
    Press(Key::Escape);
    EXPECT_TRUE(IsShown(ui().quitPanel));
    // The quit panel replaces the menu and the garage characters instead of lying over them, and
    // answering "no" has to bring both back.
    EXPECT_FALSE(IsShown(ui().mainMenuPanel));
    EXPECT_FALSE(IsShown(ui().garageCharacters));
    Press(Key::Return);  // "no" is the quit panel's primary control
    EXPECT_FALSE(IsShown(ui().quitPanel));
    EXPECT_TRUE(IsShown(ui().mainMenuPanel));
    EXPECT_TRUE(IsShown(ui().garageCharacters));
    EXPECT_FALSE(driver.engine().QuitRequested());
}

TEST_F(MenuTest, TheBackKeyDoesNothingInTheRunTheIntroAfterDeathOrOverTheFreeCoinsOffer) {
    struct Case {
        const char* name;
        void (*setUp)(MenuTest&);
    };
    // The set-up steps capture nothing, so they convert to plain function pointers and take the
    // fixture as their argument.
    const Case cases[] = {
        {"free-coins offer",
         [](MenuTest& t) {
             // The wait goes past the scene's first second, in which the back key is inert anyway,
             // so it is the offer that has to hold the key back.
             t.RunFor(1.5);
             ASSERT_TRUE(t.ClickNamed("FreeCoinsButton"));
         }},
        {"intro, play pressed at once",
         [](MenuTest& t) {
             // Play comes before the scene's first second is over and the wait runs beyond it, so
             // the end of that second must not wake the back key during the intro.
             t.controller().StartGame();
             t.RunFor(1.5);
         }},
        {"intro",
         [](MenuTest& t) {
             t.RunFor(1.5);
             t.controller().StartGame();
             t.RunFor(1.0);
         }},
        {"run", [](MenuTest& t) { t.StartRun(); }},
        {"dying",
         [](MenuTest& t) {
             t.StartRun();
             t.runner().DeathPlayer("death_bounce");
             // Half a second into the death, without the wait for the revive offer that the next
             // case makes.
             t.RunFor(0.5);
         }},
        {"revive offer",
         [](MenuTest& t) {
             t.StartRun();
             t.DieAndWaitForTheOffer();
         }},
        {"game over",
         [](MenuTest& t) {
             t.StartRun();
             t.DieAndWaitForTheOffer();
             t.controller().CloseRevivePanel();
         }},
    };
    for (const Case& c : cases) {
        // A fresh scene for each case, so a state reached by one cannot be what blocks the key in
        // the next.
        LoadMenus();
        c.setUp(*this);
        Press(Key::Escape);
        EXPECT_FALSE(IsShown(ui().quitPanel)) << c.name;
    }
}

TEST_F(MenuTest, SwitchesFlipTheirFacesAndAreStoredAtOnce) {
    LoadMenus();
    ASSERT_TRUE(ClickNamed("SettingsTab"));
    EXPECT_TRUE(IsShown(ui().settingsPanel));
    EXPECT_TRUE(IsShown(ui().settingsSelected));
    EXPECT_FALSE(IsShown(ui().homeSelected));
    EXPECT_FALSE(CameraOn());

    struct Case {
        const char* toggle;
        int music, sound;
    };
    // Each row lists both stored values after its click, starting from 1 and 1: music off gives 0
    // and 1, sound off 0 and 0, music on 1 and 0, sound on 1 and 1. Every combination is passed,
    // and no click may touch the other setting.
    for (const Case& c : {Case{"MusicSwitchToggle", 0, 1}, Case{"SoundSwitchToggle", 0, 0},
                          Case{"MusicSwitchToggle", 1, 0}, Case{"SoundSwitchToggle", 1, 1}}) {
        ASSERT_TRUE(ClickNamed(c.toggle)) << c.toggle;
        EXPECT_EQ(driver.profile()->GetInt(keys::kMusicSetting), c.music) << c.toggle;
        EXPECT_EQ(driver.profile()->GetInt(keys::kSoundSetting), c.sound) << c.toggle;
        // Face 0 is the "on" picture and face 1 the "off" one. The settings panel and the gameplay
        // settings have their own pair, and a single click has to change both pairs.
        for (const auto* faces : {&ui().musicOnOffButtons, &ui().musicOnOffButtonsGamePlay}) {
            EXPECT_EQ(IsShown((*faces)[0]), c.music == 1) << c.toggle;
            EXPECT_EQ(IsShown((*faces)[1]), c.music == 0) << c.toggle;
        }
        for (const auto* faces : {&ui().soundOnOffButtons, &ui().soundOnOffButtonsGamePlay}) {
            EXPECT_EQ(IsShown((*faces)[0]), c.sound == 1) << c.toggle;
            EXPECT_EQ(IsShown((*faces)[1]), c.sound == 0) << c.toggle;
        }
    }
    // The stored switches come back with the next scene.
    ASSERT_TRUE(ClickNamed("MusicSwitchToggle"));
    LoadMenus();
    // The loop ended with music at 1, so the extra click before the reload stored 0, and that 0
    // has to come back.
    EXPECT_EQ(ui().musicEffectValue, 0);
    EXPECT_TRUE(IsShown(ui().musicOnOffButtons[1]));
}

TEST_F(MenuTest, EveryTabOpensItsPanelWithItsHighlightAndHomeClosesIt) {
    LoadMenus();
    struct Case {
        const char* tab;
        // Pointers to members let the table name a field once, while the object behind it is
        // looked up through ui() at each use.
        Ref<GameObject> UIManager::*panel;
        Ref<GameObject> UIManager::*highlight;
        const char* close;
    };
    const Case cases[] = {
        {"CharactersTab", &UIManager::characterSelectionPanel, &UIManager::characterSelected, "CharacterClose"},
        {"UpgradesTab", &UIManager::upgradePanel, &UIManager::upgradeSelected, "UpgradeClose"},
        {"SettingsTab", &UIManager::settingsPanel, &UIManager::settingsSelected, "SettingsClose"},
        {"ShopTab", &UIManager::shopPanel, &UIManager::shopSelected, "ShopClose"},
    };
    const std::vector<Ref<GameObject> UIManager::*> highlights = {
        &UIManager::homeSelected, &UIManager::characterSelected, &UIManager::upgradeSelected,
        &UIManager::settingsSelected, &UIManager::shopSelected};
    for (const Case& c : cases) {
        ASSERT_TRUE(ClickNamed(c.tab)) << c.tab;
        EXPECT_TRUE(IsShown(ui().*c.panel)) << c.tab;
        EXPECT_TRUE(IsShown(ui().bottomPanel)) << c.tab;
        EXPECT_FALSE(CameraOn()) << c.tab;
        // Compares each of the five highlights with the one expected, so a highlight left on from
        // the tab before fails as well.
        for (auto highlight : highlights) EXPECT_EQ(IsShown(ui().*highlight), highlight == c.highlight) << c.tab;
        // Each tab reaches the next from here, as well as through its close control.
        ASSERT_TRUE(ClickNamed(c.close)) << c.close;
        EXPECT_FALSE(IsShown(ui().*c.panel)) << c.close;
        EXPECT_TRUE(IsShown(ui().mainMenuPanel)) << c.close;
        EXPECT_TRUE(IsShown(ui().homeSelected)) << c.close;
    }
    // Tab to tab without closing: the newest panel is the one up.
    for (const Case& c : cases) {
        // This second pass closes nothing, so from the second tab on each click is made with the
        // previous tab's panel still open.
        ASSERT_TRUE(ClickNamed(c.tab)) << c.tab;
        EXPECT_TRUE(IsShown(ui().*c.panel)) << c.tab;
        // A panel could count as shown and still lie beneath an older one, so its close control
        // has to be reachable too.
        EXPECT_TRUE(IsReachableNamed(c.close)) << c.tab;
    }
    ASSERT_TRUE(ClickNamed("HomeTab"));
    for (const Case& c : cases) EXPECT_FALSE(IsShown(ui().*c.panel)) << c.tab;
    EXPECT_TRUE(IsShown(ui().mainMenuPanel));
}

TEST_F(MenuTest, PlayStartsTheIntroAndTheMenusGoWhenTheRunBegins) {
    LoadMenus();
    Press(Key::Space);
    // onlyOnce marks that play has been started; a return to the main menu finds it false again.
    EXPECT_TRUE(controller().onlyOnce);
    EXPECT_FALSE(IsShown(ui().mainMenuPanel));
    EXPECT_FALSE(IsShown(ui().bottomPanel));
    EXPECT_TRUE(CameraOn());
    // A copy of the reference, taken while the panel exists. It does not keep the panel alive, so
    // it turns false once the object is destroyed.
    Ref<GameObject> menu = ui().mainMenuPanel;
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 6.0));
    // 5 s after play the gameplay panel comes up and the menu panels are destroyed.
    ASSERT_TRUE(RunUntil([&] { return IsShown(ui().gamePlayPanel); }, 1.0));
    // Leaves the destruction a frame to take effect before the reference is read.
    Step();
    EXPECT_FALSE(menu);
}

TEST_F(MenuTest, TheClaimPaysFiveHundredOnceAndTheFreeCoinsOfferPaysAThousand) {
    LoadMenus();
    ASSERT_TRUE(ClickNamed("ClaimButton"));
    // The click raises the flag, and the test then calls the reward step itself instead of playing
    // a video. A balance of 500 after it relies on a profile that starts without coins.
    EXPECT_TRUE(ui().isWatchVideoClaim);
    ui().ClaimWatchVideo();
    EXPECT_EQ(controller().Coin, 500);
    EXPECT_EQ(driver.profile()->GetInt(keys::kCoins), 500);
    EXPECT_FALSE(ui().claimButton->interactable);
    // The child is found by its index, so the order of the button's children in the scene matters
    // here.
    EXPECT_FALSE(ui().claimButton->gameObject().Child(1)->ActiveSelf());
    // The button is no longer interactable, so a second click fails and the reward cannot be
    // claimed again.
    EXPECT_FALSE(ClickNamed("ClaimButton"));

    ASSERT_TRUE(ClickNamed("FreeCoinsButton"));
    EXPECT_TRUE(IsShown(ui().ClaimFreeReward));
    ASSERT_TRUE(ClickNamed("FreeCoinsWatch"));
    EXPECT_TRUE(ui().addFreeCoins);
    ui().GrantFreeCoins();
    // The 500 from the claim and the 1000 from this offer make 1500, which the store and the label
    // have to show too.
    EXPECT_EQ(controller().Coin, 1500);
    EXPECT_EQ(driver.profile()->GetInt(keys::kCoins), 1500);
    EXPECT_EQ(ui().gameController->CoinText.front()->text, "1500");
    EXPECT_FALSE(IsShown(ui().ClaimFreeReward));

    // This path raises its own flag and WatchAdForReward clears it, but no coins are credited: the
    // balance stays at 1500.
    ui().AddRewardForClaimVideo();
    EXPECT_TRUE(ui().isWatchReward);
    ui().WatchAdForReward();
    EXPECT_FALSE(ui().isWatchReward);
    EXPECT_EQ(controller().Coin, 1500);
}

// --- The end of a run ------------------------------------------------------------------------------------------

TEST_F(MenuTest, TheStoredBestShowsInWholePointsOnTheMenu) {
    // Fractions are cut off, so 44.2344 shows as 44 and 0.4 as 0, and seven digits are written out
    // in full with no exponent.
    const struct {
        float stored;
        const char* shown;
    } cases[] = {{44.2344f, "44"}, {1234567.0f, "1234567"}, {0.4f, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        driver.profile()->SetInt(keys::kTotalKeys, 5);
        driver.profile()->SetFloat(keys::kHighScore, c.stored);
        LoadMenus();
        EXPECT_EQ(controller().highScoreText->text, c.shown);
    }
}

TEST_F(MenuTest, ARunThatTiesTheHighScoreShowsTheHighScorePanelAndStoresItAgain) {
    driver.profile()->SetFloat(keys::kHighScore, 500.0f);
    LoadMenus();
    StartRun();
    DieAndWaitForTheOffer();
    controller().Score = 500.0f;  // exactly the stored best
    // The controller keeps its own copy of the best, so it is set along with the score to make the
    // tie exact.
    controller().highScore = 500.0f;
    driver.profile()->SetFloat(keys::kHighScore, 0.0f);  // so the second store shows
    ASSERT_TRUE(ClickNamed("ReviveDecline"));
    // Reaching the best counts like beating it: 500 against 500 leads to the high score panel, not
    // to the death panel.
    EXPECT_TRUE(IsShown(ui().highScorePanel));
    EXPECT_FALSE(IsShown(ui().deathPanel));
    EXPECT_FLOAT_EQ(driver.profile()->GetFloat(keys::kHighScore), 500.0f);
    EXPECT_EQ(controller().highScoreText->text, "500");
}

TEST_F(MenuTest, ARunBelowTheBestShowsThePointsNeededAndEndsOnTheDeathPanel) {
    // Far above what this short run can score, so the run stays below the best.
    driver.profile()->SetFloat(keys::kHighScore, 100000.0f);
    LoadMenus();
    StartRun();
    DieAndWaitForTheOffer();
    // The missing points are cut to a whole number. With a score of 123.6 the difference is
    // 99876.4 and the label says 99876.
    const long long missing = static_cast<long long>(std::trunc(100000.0f - controller().Score));
    EXPECT_EQ(controller().scoreRemainingFromHighScoreTxt->text,
              "in <size=50><color=#FFE14B><b>" + std::to_string(missing) + "</b></color></size> points");
    ASSERT_TRUE(ClickNamed("ReviveDecline"));
    EXPECT_TRUE(IsShown(ui().deathPanel));
    EXPECT_FALSE(IsShown(ui().highScorePanel));
    // The end score is rounded, unlike the missing points above: 123.6 shows as 124.
    EXPECT_EQ(controller().endScore->text, std::to_string(static_cast<long long>(std::lround(controller().Score))));
}

TEST_F(MenuTest, TheEndPanelsChainThroughWhatTheRunPickedUpToTheDeathPanel) {
    struct Case {
        bool best, keys, box;
        std::vector<std::string> panels;  // shown one after the other, each left by its primary control
        int bonus;                        // coins the chain credits
    };
    // The order is fixed: best, keys, box, and the death panel closes each chain. The 1000 coins
    // belong to the key panel, so the row with all three ends 1000 up, while leaving the box panel
    // by its primary control credits nothing.
    const Case cases[] = {
        {false, false, false, {"deathPanel"}, 0},
        {false, true, false, {"openKeyPanel", "deathPanel"}, 1000},
        {false, false, true, {"openMysteryBoxPanel", "deathPanel"}, 0},
        {false, true, true, {"openKeyPanel", "openMysteryBoxPanel", "deathPanel"}, 1000},
        {true, false, false, {"highScorePanel", "deathPanel"}, 0},
        {true, true, true, {"highScorePanel", "openKeyPanel", "openMysteryBoxPanel", "deathPanel"}, 1000},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.best ? "best " : "") + (c.keys ? "keys " : "") + (c.box ? "box" : "");
        // With a stored best of 0 the run reaches it whatever it scores; 100000 keeps the high
        // score panel out of the chain.
        driver.profile()->SetFloat(keys::kHighScore, c.best ? 0.0f : 100000.0f);
        driver.profile()->SetInt(keys::kCoins, 40);
        LoadMenus();
        StartRun();
        // The pickups are set as flags, so the case does not depend on what the run happens to
        // meet on the track.
        ui().isKeysPickedUp = c.keys;
        ui().isMysteryBoxPickedUp = c.box;
        DieAndWaitForTheOffer();
        const int32_t coinsAtTheEnd = controller().Coin;  // the store's 40 and what the run collected
        ASSERT_TRUE(ClickNamed("ReviveDecline")) << name;
        for (size_t i = 0; i < c.panels.size(); ++i) {
            EXPECT_EQ(ShownEndPanel(), c.panels[i]) << name << " step " << i;
            EXPECT_FALSE(CameraOn()) << name;
            EXPECT_TRUE(controller().isGameEnd) << name;
            // The last panel is the death panel, where Return would start the next run, so the
            // loop stops there and the balance is read with the panel still up.
            if (i + 1 < c.panels.size()) {
                Press(Key::Return);
                Step();  // a real key stays down at least a frame
            }
        }
        EXPECT_EQ(controller().Coin, coinsAtTheEnd + c.bonus) << name;
        EXPECT_EQ(driver.profile()->GetInt(keys::kCoins), controller().Coin) << name;
    }
}

TEST_F(MenuTest, OpeningTheMysteryBoxCostsItsPriceOnceAndPaysItsPrize) {
    struct Case {
        int coins;
        bool opens;
    };
    // The price is 500: 499 is one coin short and opens nothing, 500 is just enough, and 2000
    // leaves a remainder to check the deduction against.
    for (const Case& c : {Case{499, false}, Case{500, true}, Case{2000, true}}) {
        // Keeps the high score panel out of the chain, so declining the revive leads straight to
        // the mystery box.
        driver.profile()->SetFloat(keys::kHighScore, 100000.0f);
        driver.profile()->SetInt(keys::kCoins, c.coins);
        driver.profile()->SetInt(keys::kTotalKeys, 5);
        LoadMenus();
        StartRun();
        ui().isMysteryBoxPickedUp = true;
        DieAndWaitForTheOffer();
        // The balance the box is opened with, whatever the run collected on its way.
        controller().Coin = c.coins;
        controller().UpdateCoinsText();
        ASSERT_TRUE(ClickNamed("ReviveDecline"));
        ASSERT_TRUE(IsShown(ui().openMysteryBoxPanel));
        const int keysBefore = controller().availableKeys;
        const int boardsBefore = driver.profile()->GetInt(keys::kTotalHoverBoard);
        ASSERT_TRUE(ClickNamed("MysteryOpen"));
        if (!c.opens) {
            EXPECT_EQ(controller().Coin, c.coins);
            EXPECT_TRUE(ui().mysteryBoxPrizeText->text.empty());
            continue;
        }
        // The prize may be coins, keys or hoverboards, so the gains of all three are added up,
        // with the price taken off the starting coins first. Opened with 500 coins for a prize of
        // 3 keys, this gives (0 - 0) + 3 + 0 = 3.
        const int gained = (controller().Coin - (c.coins - ui().mysteryBoxPrice)) +
                           (controller().availableKeys - keysBefore) +
                           (driver.profile()->GetInt(keys::kTotalHoverBoard) - boardsBefore);
        EXPECT_GT(gained, 0) << c.coins;
        EXPECT_FALSE(ui().mysteryBoxPrizeText->text.empty());
        EXPECT_EQ(driver.profile()->GetInt(keys::kCoins), controller().Coin);
        EXPECT_EQ(driver.profile()->GetInt(keys::kTotalKeys), controller().availableKeys);
        const int afterOpen = controller().Coin;
        EXPECT_FALSE(ClickNamed("MysteryOpen"));  // one box, one opening
        // Called directly, past the button, so the method itself has to refuse a second opening.
        ui().MysteryBoxOpenNow();
        EXPECT_EQ(controller().Coin, afterOpen);
    }
}

TEST_F(MenuTest, PlayAgainSkipsTheMenuAndHomeComesBackToIt) {
    std::vector<std::string> lines;
    // The sink writes into a local vector through a raw pointer, so it has to be closed before
    // this test returns.
    EventLog::OpenSink(
        [](std::string_view line, void* out) { static_cast<std::vector<std::string>*>(out)->emplace_back(line); },
        &lines);
    driver.profile()->SetFloat(keys::kHighScore, 100000.0f);
    LoadMenus();
    StartRun();
    DieAndWaitForTheOffer();
    ASSERT_TRUE(ClickNamed("ReviveDecline"));
    ASSERT_TRUE(IsShown(ui().deathPanel));
    // Drops the events of the first load and run, in which the main menu was rightly shown.
    lines.clear();
    Press(Key::Return);  // play again
    EXPECT_TRUE(IsShown(ui().loadingGamePanel));
    // Refers to the controller of the scene being left, and turns false when that scene is torn
    // down. Without waiting for this, the next wait could read isInGame from the old controller.
    Ref<GameController> before(GameController::manager);
    ASSERT_TRUE(RunUntil([&] { return !before; }, 4.0));
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 8.0));
    EventLog::Close();
    for (const std::string& line : lines) {
        // This searches the raw text of the event, so it depends on the order of the fields and on
        // there being no spaces between them.
        EXPECT_EQ(line.find("\"name\":\"mainMenuPanel\",\"shown\":true"), std::string::npos) << line;
    }
    EXPECT_TRUE(IsShown(ui().gamePlayPanel));
    EXPECT_FALSE(IsShown(ui().loadingGamePanel));

    // Home from the next run's death panel reloads into the main menu.
    DieAndWaitForTheOffer();
    ASSERT_TRUE(ClickNamed("ReviveDecline"));
    ASSERT_TRUE(ClickNamed("DeathHome"));
    // The same wait as above, for the controller of the second run.
    Ref<GameController> second(GameController::manager);
    ASSERT_TRUE(RunUntil([&] { return !second; }, 4.0));
    Step(2);
    EXPECT_TRUE(IsShown(ui().mainMenuPanel));
    EXPECT_FALSE(controller().onlyOnce);
}

// --- The cracked screen ----------------------------------------------------------------------------------------

TEST_F(MenuTest, AMovingTrainDeathCracksTheScreenUnlessTheGuardHasJustCaughtTheRunner) {
    struct Case {
        bool caught;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        LoadMenus();
        // The flag works as a block: when it is true the crack must stay hidden, and when it is
        // false the crack has to appear.
        ui().canEnableCrackImage = c.caught;
        const double at = Time::Now();
        ui().EnableScreenCrack();
        // A value of -1 means not seen yet, so only the first showing and the first hiding after
        // it are recorded.
        double shownAt = -1.0, hiddenAt = -1.0;
        RunUntil(
            [&] {
                const bool shown = IsShown(ui().screenCrack);
                if (shown && shownAt < 0) shownAt = Time::Now() - at;
                if (!shown && shownAt >= 0 && hiddenAt < 0) hiddenAt = Time::Now() - at;
                // Stops after 2 s, inside the 3 s limit. The crack should be over by then, since
                // 0.55 s and 0.95 s make 1.5 s.
                return Time::Now() - at > 2.0;
            },
            3.0);
        if (c.caught) {
            // Still -1, so the crack was not seen at any check.
            EXPECT_LT(shownAt, 0.0);
            EXPECT_FALSE(ui().canEnableCrackImage);  // cleared 0.5 s after the suppressed crack
        } else {
            // The times are sampled as the game steps, so they may be off by a little; 0.02 s is
            // allowed.
            EXPECT_NEAR(shownAt, 0.55, 0.02);
            EXPECT_NEAR(hiddenAt - shownAt, 0.95, 0.02);
        }
    }
}

}  // namespace
}  // namespace lr::test
