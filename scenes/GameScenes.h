#pragma once
// The game's scenes, built from content: boot (0), loading (1) and the game scene (2).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/animation/Animator.h"
#include "world/PatchContent.h"

namespace lr {

class Engine;
struct MenuLayout;

inline constexpr int kBootScene = 0;
inline constexpr int kLoadingScene = 1;
inline constexpr int kGameSceneIndex = 2;

struct CapsuleSettings {
    float radius = 0.4f;
    float height = 2.0f;
    float centerY = 1.0f;
};

struct PoseSettings {
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // Euler degrees
};

// Everything the game scene takes from assets/scenes/game.json; defaults are the components' own.
struct GameSceneSettings {
    struct Runner {
        glm::vec3 position{0.0f};
        float FwdSpeed = 7.0f;
        float SpeedDodge = 10.0f;
        float JumpPower = 7.0f;
        float SuperJumpPower = 14.0f;
        float JetY_value = 10.0f;
        float JetSpeedMultiple = 3.0f;
        float gravityMultiplayer = 5.0f;
        bool HaveGuard = true;
        float mass = 1.0f;
        CapsuleSettings body;
        CapsuleSettings hitVolume{0.45f, 1.9f, 0.95f};
        float DOUBLE_CLICK_TIME = 0.25f;
    } runner;
    struct Camera {
        float NormalZ = 6.0f;
        float NormalY = 4.0f;
        glm::vec3 Rotation{15.0f, 0.0f, 0.0f};
        float Speedfollow = 5.0f;
        float childLerpSpeed = 3.0f;
        PoseSettings topPoint;
        PoseSettings startPoint;
        float fieldOfView = 60.0f;
        float farClip = 300.0f;
    } camera;
    struct Controller {
        int multiple = 2;
        // The roster: each character's coin price (character 0 is owned from the start) and name.
        std::vector<int> characterPrice{0, 3000, 6000};
        std::vector<std::string> chaacterNameString{"DASH", "RILEY", "MAYA"};
    } controller;
    struct Bending {
        float curveManipulationSpeed = 0.002f;  // bend size stepped per frame
        std::vector<float> upDownTargets{-2.5f, -1.5f, -0.5f, 0.0f};
        std::vector<float> leftRightTargets{-2.5f, -1.0f, 0.0f, 1.0f, 2.5f};
    } bending;
    struct Track {
        float width = 9.0f;
        float startZ = -50.0f;          // the start area's floor runs from here to the first patch
        float thershold = 0.0f;         // score of the first world shift
        float farLimit = 2000.0f;       // score between world shifts
        float backMoveThings = 100.0f;  // distance of one shift
    } track;
    PatchCatalogue patches;
    std::shared_ptr<const AnimatorController> gateAnimation;
    std::shared_ptr<const AnimatorController> propAnimation;
    std::shared_ptr<const AnimatorController> runnerAnimation;
    std::shared_ptr<const AnimatorController> guardAnimation;
    std::shared_ptr<const AnimatorController> introAnimation;
    std::shared_ptr<const MenuLayout> menus;  // assets/ui/menus.json
};

struct LoaderSettings {
    int sceneNumber = 0;
    float timeNeeded = 1.0f;
};

struct SceneContent {
    LoaderSettings boot{kLoadingScene, 0.1f};
    LoaderSettings loading{kGameSceneIndex, 1.0f};
    GameSceneSettings game;
};

// Reads and checks all scene content. On a problem returns nothing and sets `error` to one line naming the file,
// the entry and what is wrong.
std::optional<SceneContent> LoadSceneContent(std::string& error);

// Registers the three scenes with the engine; they keep a share of the content.
void RegisterScenes(Engine& engine, std::shared_ptr<const SceneContent> content);

}  // namespace lr
