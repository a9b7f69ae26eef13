/*
 * Drives the game's menus by finding interface objects by name on the shown canvases and pressing,
 * tapping or typing into them. The constructor writes the profile before any scene is loaded,
 * LoadMenus brings the interface up, and the input helpers then step the driver so that their
 * effect has happened when they return.
 */
#include "support/MenuFixture.h"

#include <vector>

#include "game/ProfileKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/gui/UiPointer.h"
#include "platform/gui/Widgets.h"
#include "platform/services/ProfileStore.h"

namespace lr::test {
namespace {

// Depth first, the root before its children; where names repeat, the first one met is returned.
GameObject* FindNamed(GameObject& root, std::string_view name) {
    if (root.name == name) return &root;
    for (GameObject* child : root.Children()) {
        if (GameObject* found = FindNamed(*child, name)) return found;
    }
    return nullptr;
}

// The interface object of that name on any shown canvas.
GameObject* FindOnCanvases(std::string_view name) {
    std::vector<const Canvas*> canvases;
    ActiveCanvases(canvases);
    for (const Canvas* canvas : canvases) {
        if (GameObject* found = FindNamed(canvas->gameObject(), name)) return found;
    }
    return nullptr;
}

}  // namespace

MenuFixture::MenuFixture(MenuOptions menu)
    : RunFixture(RunOptions{.tutorialPlayed = menu.tutorialPlayed}), menuOptions(menu) {
    // Left unset when not accepted, so the game sees a profile that has never answered the panel.
    if (menu.privacyAccepted) driver.profile()->SetInt(keys::kPrivacyPanel, 1);
    driver.profile()->SetInt(keys::kTotalKeys, menu.keys);
}

void MenuFixture::LoadMenus() {
    LoadGame();
    ASSERT_NE(UIManager::ins, nullptr);
    Step(2);  // the first frame schedules the main menu after 0 s; it shows on the next
}

void MenuFixture::DieAndWaitForTheOffer() {
    runner().DeathPlayer("death_bounce");
    // The offer comes after about 1.9 s, so 3 s leaves a margin without hiding a long delay.
    ASSERT_TRUE(RunUntil([&] { return IsShown(ui().revivePanel); }, 3.0));
    Step();  // the offer's first frame makes its buttons usable
}

bool MenuFixture::Click(Button* button) {
    if (!button) return false;
    // The answer is kept before the step, since the frame may destroy the button.
    const bool taken = PressButton(*button);
    Step();
    return taken;
}

bool MenuFixture::ClickNamed(std::string_view name) {
    if (GameObject* object = FindOnCanvases(name)) return Click(object->GetComponent<Button>());
    ADD_FAILURE() << "no interface object is called " << name;
    return false;
}

// An unknown name is just false here, not a test failure as in ClickNamed, so a test can check
// that a control is absent.
bool MenuFixture::IsReachableNamed(std::string_view name) {
    const GameObject* object = FindOnCanvases(name);
    const Button* button = object ? object->GetComponent<Button>() : nullptr;
    return button && IsReachable(*button);
}

void MenuFixture::TapField(const InputField& field) {
    const glm::vec2 screen = driver.uiPointer()->ScreenSize();
    const UiBox box = field.gameObject().GetComponent<UiRect>()->ScreenBox(screen);
    const glm::vec2 middle = (box.min + box.max) * 0.5f;
    // On a screen 1280 high, a field centred at y 200 from the top is tapped at 1080.
    Tap({middle.x, screen.y - middle.y});  // the input service's y grows upward
}

void MenuFixture::Type(std::string_view text) {
    input().TypeText(text);
    Step();
}

void MenuFixture::Erase(int count) {
    for (int i = 0; i < count; ++i) input().EraseText();
    Step();
}

// Joins the names of all listed panels that are up, as in "highScorePanel+deathPanel", so a test
// expecting one panel fails when two overlap.
std::string MenuFixture::ShownEndPanel() {
    struct Panel {
        const char* name;
        Ref<GameObject> UIManager::*field;
    };
    static const Panel panels[] = {{"highScorePanel", &UIManager::highScorePanel},
                                   {"openKeyPanel", &UIManager::openKeyPanel},
                                   {"openMysteryBoxPanel", &UIManager::openMysteryBoxPanel},
                                   {"deathPanel", &UIManager::deathPanel}};
    std::string shown;
    for (const Panel& panel : panels) {
        if (IsShown(ui().*panel.field)) shown += shown.empty() ? panel.name : std::string("+") + panel.name;
    }
    return shown;
}

}  // namespace lr::test
