#pragma once
// The fixture of the menus' scenario tests: the real game scene with its shipped interface, on the headless
// driver, clicked and keyed as a player would (a click reaches a control only when it is up, usable and not
// covered).

#include <string>
#include <string_view>

#include "support/RunFixture.h"
#include "ui/UIManager.h"

namespace lr::test {

struct MenuOptions {
    bool privacyAccepted = true;  // "privacypanel" = 1 before the scene loads: no privacy panel
    int keys = 5;                 // "TotalKeys" before the scene loads
    bool tutorialPlayed = true;   // "TutorialPlayed" = 1 before the scene loads; false: a fresh player's tutorial
};

class MenuFixture : public RunFixture {
public:
    explicit MenuFixture(MenuOptions options = {});

    // Loads the game scene and runs its first frames, until the menu controller's opening step has run.
    void LoadMenus();
    // Kills the runner and runs until the revive offer is up (1.9 s later).
    void DieAndWaitForTheOffer();

    UIManager& ui() { return *UIManager::ins; }
    bool CameraOn() { return ui().mainCameraa && ui().mainCameraa->Enabled(); }
    // Clicks a control as a tap at its centre; false when it did not take the click.
    bool Click(Button* button);
    bool Click(const Ref<Button>& button) { return Click(button.Get()); }
    // Clicks the interface object of that name (its name in assets/ui/menus.json).
    bool ClickNamed(std::string_view name);
    bool IsReachableNamed(std::string_view name);
    // Taps a text field at its centre, as a finger would, so it takes the focus.
    void TapField(const InputField& field);
    // Types into the focused field as a keyboard would (one frame's typing), or erases `count` characters.
    void Type(std::string_view text);
    void Erase(int count);
    // The end-of-run panel that is up ("highScorePanel" ...), or "" when none is.
    std::string ShownEndPanel();

    using RunFixture::controller;
    using RunFixture::Press;
    using RunFixture::RunFor;
    using RunFixture::runner;
    using RunFixture::StartRun;
    using RunFixture::Step;

    MenuOptions menuOptions;
};

}  // namespace lr::test
