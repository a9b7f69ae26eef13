#pragma once
// The game's scenes, built from content: boot (0), loading (1) and the game scene (2).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "chase/CameraFollow.h"
#include "device/deviceinfo.h"
#include "game/GameController.h"
#include "game/SceneLoadingScript.h"
#include "input/SwipeControl.h"
#include "pickups/Pickup.h"
#include "pickups/PowerUpsManager.h"
#include "platform/animation/Animator.h"
#include "platform/render/Camera.h"
#include "runner/CharacterSettings.h"
#include "world/CurveBehaviour.h"
#include "world/EnvironmentGenerator.h"
#include "world/PatchContent.h"

namespace lr {

class Engine;
struct MenuLayout;

inline constexpr int kBootScene = 0;
inline constexpr int kLoadingScene = 1;
inline constexpr int kGameSceneIndex = 2;

// A capsule collider of the runner, given whole: radius, height (with both caps) and the centre's height above the
// object. A capsule the file leaves out keeps the collider's own shape.
struct CapsuleSettings {
    float radius = 0.0f;
    float height = 0.0f;
    float centerY = 0.0f;
};

// Where a scene object stands: position and Euler angles in degrees; the origin when left out.
struct PoseSettings {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};
};

// The start area behind the first patch: the width of its floor and where it begins (z < 0).
struct StartAreaSettings {
    float width = 9.0f;
    float startZ = -50.0f;

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("width", width, 0.1f, 100.0f);
        field("startZ", startZ, -1000.0f, 0.0f);
    }
};

// Everything the game scene takes from assets/scenes/game.json. Each component's settings are that component's own
// struct, with its own defaults, copied whole into the component when the scene is built; the rest places the
// scene's objects.
struct GameSceneSettings {
    struct Runner {
        glm::vec3 position{0.0f};                  // where the runner stands at the start
        std::optional<float> mass;                 // the rigid body's; its own when left out
        std::optional<CapsuleSettings> body;       // the solid capsule
        std::optional<CapsuleSettings> hitVolume;  // the trigger the runner meets things with
        CharacterSettings character;
        SwipeControlSettings swipe;
    } runner;
    struct Camera {
        CameraFollowSettings follow;
        CameraSettings view;  // the main camera's
        PoseSettings topPoint;
        PoseSettings startPoint;
    } camera;
    GameControllerSettings controller;
    CurveBehaviourSettings bending;
    struct Track {
        StartAreaSettings start;
        EnvironmentGeneratorSettings generator;
    } track;
    struct PowerUps {
        PowerUpsManagerSettings manager;
        // The pickups the manager draws from, in order; a mystery box, if there is one, comes first.
        std::vector<Pickup::Kind> pickups{Pickup::Kind::MysteryBox, Pickup::Kind::JetPack,     Pickup::Kind::Hoverboard,
                                          Pickup::Kind::PowerShoes, Pickup::Kind::DoubleCoins, Pickup::Kind::Magnet,
                                          Pickup::Kind::Keys};
    } powerUps;
    // The sounds and music: files under the asset folder (a sound designer replaces a clip by dropping in a file
    // of the same name), and the sources' volumes. The scene loads the clips and gives them to the components.
    struct Sound {
        float musicVolume = 0.55f;  // the three music tracks
        float effectVolume = 1.0f;  // every effect source
        float coinVolume = 0.45f;   // the coin's, the commonest sound, lower so a row of coins never clips the mix
        std::string menuMusic = "music/menu.ogg";
        std::string gameplayMusic = "music/gameplay.ogg";
        std::string endingMusic = "music/ending.ogg";
        // The sound manager's clips.
        std::string ItemPickup = "sounds/item_pickup.ogg";
        std::string catchPlayer = "sounds/guard_catch.ogg";
        std::string GuardStartRun = "sounds/guard_shout.ogg";
        std::string stumbleGuard = "sounds/guard_stumble.ogg";
        std::string crash = "sounds/crash.ogg";
        std::string shakeCan = "sounds/can_shake.ogg";
        std::string CanSpray = "sounds/can_spray.ogg";
        std::string SaveDeath = "sounds/save_me.ogg";
        std::string MissionComp = "sounds/mission_complete.ogg";
        // The runner's clips, by index: jump, roll, lane change, landing, stumble, death, jump with power shoes.
        std::vector<std::string> runnerClips{"sounds/jump.ogg",      "sounds/roll.ogg",    "sounds/lane_change.ogg",
                                             "sounds/land.ogg",      "sounds/stumble.ogg", "sounds/death.ogg",
                                             "sounds/shoes_jump.ogg"};
        std::string coin = "sounds/coin.ogg";
        std::string button = "sounds/click.ogg";
        std::string powerUpStarted = "sounds/powerup_start.ogg";
        std::string powerUpEnded = "sounds/powerup_end.ogg";
    } sound;
    PatchCatalogue patches;
    std::shared_ptr<const AnimatorController> gateAnimation;
    std::shared_ptr<const AnimatorController> propAnimation;
    std::shared_ptr<const AnimatorController> runnerAnimation;
    std::shared_ptr<const AnimatorController> guardAnimation;
    std::shared_ptr<const AnimatorController> introAnimation;
    std::shared_ptr<const MenuLayout> menus;  // assets/ui/menus.json
};

struct SceneContent {
    SceneLoadingScriptSettings boot;     // the boot scene's loader
    SceneLoadingScriptSettings loading;  // the loading scene's
    DeviceInfoSettings device;           // the device tier, worked out in the boot scene
    GameSceneSettings game;
};

// Reads and checks all scene content. On a problem returns nothing and sets `error` to one line naming the file,
// the entry and what is wrong.
std::optional<SceneContent> LoadSceneContent(std::string& error);

// The two settings files on their own, from their text (`source` names them in messages), for tests and fuzzing:
// each fills what it reads into `content` and returns false with `error` set on a problem. The game scene's
// settings load the animation controllers they name from the asset folder.
bool ParseLoadingSettings(std::string_view text, const std::string& source, SceneContent& content, std::string& error);
bool ParseGameSettings(std::string_view text, const std::string& source, GameSceneSettings& game, std::string& error);

// Registers the three scenes with the engine; they keep a share of the content.
void RegisterScenes(Engine& engine, std::shared_ptr<const SceneContent> content);

}  // namespace lr
