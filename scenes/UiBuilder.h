#pragma once
// The game's interface as content: the canvases, panels and controls of assets/ui/menus.json, read and checked
// once at start, then built into every game scene and wired to the menu controller and the run controller.
//
// The layout names what each control does by the operation it calls ("StartGame", {"call": "SettingPanel",
// "arg": true}) and what each object is to the game by the field it fills ("bind": "revivePanel"). Both names
// are checked against the tables in UiBuilder.cpp when the file is read, so a misspelt one stops the game at start
// with a message naming the file and the entry. The format is in docs/menus.md.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/animation/Animator.h"
#include "platform/gui/Widgets.h"
#include "ui/UIManager.h"

namespace lr {

class Camera;
class Engine;
class GameController;
class GameObject;
class PowerUpsManager;

// One operation a button calls on a click.
struct UiActionDef {
    int operation = -1;  // index into the operation table
    bool flag = false;   // the argument of operations that take a bool
    int number = 0;      // the argument of operations that take a whole number
    std::string text;    // the argument of operations that take a string (a link, an object's name)
};

struct UiRectDef {
    glm::vec2 anchorMin{0.0f}, anchorMax{1.0f}, pivot{0.5f}, position{0.0f}, size{0.0f};  // default: fill
    bool clearOfTop = false;  // lays out below a strip covering the screen's top (UiRect::clearOfTop)
};

struct UiImageDef {
    glm::vec4 color{1.0f};
    std::string icon;
    float cornerRadius = 0.0f;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1.0f;
    bool blocksClicks = false;
};

struct UiTextDef {
    std::string text;
    float size = 40.0f;
    glm::vec3 color{1.0f};
    TextAlign align = TextAlign::Center;
    bool richText = true;
};

struct UiButtonDef {
    bool interactable = true;
    std::vector<UiActionDef> onClick;
};

struct UiInputDef {
    std::string placeholder;
    int characterLimit = 0;
};

// The cleaning of what is typed into the node's field (a SettingsScript).
struct UiSettingsScriptDef {
    bool isName = false;
    bool isAge = false;
    int maxNameLength = 12;
    int maxAgeLength = 4;
};

// A figure standing on a stage: a character of the roster, turned about its upright axis.
struct UiFigureDef {
    int character = 0;
    float turn = 180.0f;     // degrees about y; 180 faces the eye
    glm::vec3 at{0.0f};      // where it stands on the stage
    std::vector<int> binds;  // indices into the bind table
};

// A stage view: a stage of its own in the 3D scene, far from everything else, seen from `eye` looking at `lookAt`
// (both on the stage), with the figures that stand on it.
struct UiStageDef {
    glm::vec3 eye{0.0f, 1.2f, 4.5f};
    glm::vec3 lookAt{0.0f, 0.9f, 0.0f};
    float fieldOfView = 30.0f;
    float farClip = 20.0f;
    std::vector<UiFigureDef> figures;
};

// What the scene gives the menus for their stages: the object layer the stages stand on (which the main camera
// leaves out) and how a character's figure is dressed (its look, its animation).
struct MenuStaging {
    int layer = 0;
    std::function<void(GameObject& figure, int character)> dressFigure;
};

// One object of the interface with the widgets it carries and its children, drawn in order.
struct UiNodeDef {
    std::string name;
    std::string entry;  // where it stands in the file, for messages
    bool active = true;
    UiRectDef rect;
    std::optional<UiImageDef> image;
    std::optional<UiTextDef> text;
    std::optional<UiButtonDef> button;
    std::optional<UiInputDef> input;
    std::optional<UiSettingsScriptDef> settingsScript;
    std::shared_ptr<const AnimatorController> animator;
    std::optional<UiStageDef> stage;
    bool countdown = false;  // a ResumeCountdown shows its text
    std::string copies;      // the object whose label this label shows (a TextCopy)
    std::vector<int> binds;  // indices into the bind table
    std::vector<UiNodeDef> children;
};

struct UiCanvasDef {
    std::string name;
    int order = 0;
    std::vector<UiNodeDef> children;
};

struct MenuLayout {
    glm::vec2 referenceSize{1080.0f, 1920.0f};
    CanvasScale scaleMode = CanvasScale::Fit;  // the screens are laid out top to bottom for a portrait phone
    std::vector<UiCanvasDef> canvases;
    int32_t mysteryBoxPrice = 500;
    std::vector<MysteryBoxPrize> mysteryBoxPrizes;
    std::vector<ShopOffer> shopOffers;
    // The upgrade shop's tables (UIManager::upgradePrices, upgradedSeconds), entries 0 to the top level.
    std::vector<int32_t> upgradePrices{0, 250, 500, 900, 1500, 2400, 3800, 6000, 0};
    std::vector<int32_t> upgradedSeconds{0, 8, 10, 12, 14, 16, 18, 20, 22};
};

// Reads and checks assets/ui/menus.json. On a problem returns null and sets `error` to one line naming the file,
// the entry and what is wrong.
std::shared_ptr<const MenuLayout> LoadMenuLayout(std::string& error);
// Parses a layout from JSON text; `source` names it in messages. For tests and tools.
std::shared_ptr<const MenuLayout> ParseMenuLayout(const std::string& text, const std::string& source,
                                                  std::string& error);

// Builds the interface into the scene being built: a UIManager on its own object and every canvas of the layout,
// wired to `controller` (and through it to the runner), to the main camera and, when given, to the power-up
// manager (its bars and banner); the stages of its stage views stand on `staging`'s layer, their figures dressed by
// it.
UIManager& BuildMenus(Engine& engine, const MenuLayout& layout, GameController& controller, Camera& mainCamera,
                      PowerUpsManager* powerUps = nullptr, const MenuStaging& staging = {});

}  // namespace lr
