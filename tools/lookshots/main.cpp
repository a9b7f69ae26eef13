// lr_lookshots: draws the game's power-up looks in the real game scene offscreen and writes one PNG per picture,
// for looking at them at a phone's size: each pickup on the track ahead of the runner, the runner with each
// power-up on, the coin burst, the pickup banner of each kind, and the guard close behind and dropping back. Each
// picture is a fresh game on a fresh profile, past the tutorial, at a fixed frame time and seed; power-ups are
// switched on through the runner's own operations and pickups are taken by running into them.
//
//   lr_lookshots OUT_FOLDER [WIDTHxHEIGHT [NAME_PART]]
//
// The size defaults to 540x960, a phone in portrait; with NAME_PART only the pictures whose names hold it are drawn.
// Each picture's line on standard output gives the runner's pose, the runner's and the guard's places, the chase
// distance, and the frame's draw calls and instances.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chase/FollowGuard.h"
#include "game/GameController.h"
#include "game/ProfileKeys.h"
#include "pickups/Pickup.h"
#include "pickups/PowerUpsManager.h"
#include "platform/animation/Animator.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderView.h"
#include "platform/sdl/GlWindow.h"
#include "platform/sdl/RenderService.h"
#include "platform/services/ProfileStore.h"
#include "runner/Character.h"
#include "scenes/GameScenes.h"
#include "tools/shots/OffscreenSetup.h"

namespace lr {
namespace {

struct Shot {
    std::string name;
    std::function<void(HeadlessDriver&)> reach;
};

Character& Runner() { return *Character::main; }

// Runs `seconds` of frames at the driver's fixed frame time, so every picture is the same each time.
void Run(HeadlessDriver& driver, float seconds) { driver.Step(static_cast<int>(seconds * 60.0f + 0.5f)); }

// The game scene in a live run, a few seconds in (the first pickup is placed later than this).
void Live(HeadlessDriver& driver, float seconds = 2.0f) {
    Run(driver, 1.5f);
    GameController::manager->StartGame();
    for (int i = 0; i < 600 && !GameController::manager->isInGame; ++i) driver.Step();
    Run(driver, seconds);
}

// Plays character `number` (its figure shown, the others hidden), as the roster does.
void PlayCharacter(int number) {
    GameController::manager->characterNumber = number;
    GameObject& runner = Runner().gameObject();
    for (GameObject* child : runner.Children()) {
        if (child->name.rfind("Character", 0) == 0)
            child->SetActive(child->name == "Character" + std::to_string(number));
    }
}

// A pickup of `kind` from the power-up manager's templates, placed on the track at `at`.
GameObject* PlacePickup(HeadlessDriver& driver, Pickup::Kind kind, glm::vec3 at) {
    for (const Ref<GameObject>& prefab : PowerUpsManager::ins->powerUpPrefabs) {
        const Pickup* pickup = prefab ? prefab->GetComponent<Pickup>() : nullptr;
        if (!pickup || pickup->FirstKind() != kind) continue;
        GameObject* object = driver.engine().Instantiate(*prefab);
        object->transform.SetPosition(at);
        return object;
    }
    std::fprintf(stderr, "lr_lookshots: no pickup of kind %s\n", Pickup::KindName(kind));
    return nullptr;
}

glm::vec3 RunnerAt() { return Runner().transform().Position(); }

// The guard far behind, out of the picture, so the runner's props show whole.
void GuardAway() { Runner().curDistance = 5.0f; }

constexpr Pickup::Kind kKinds[] = {Pickup::Kind::JetPack,     Pickup::Kind::Hoverboard, Pickup::Kind::PowerShoes,
                                   Pickup::Kind::DoubleCoins, Pickup::Kind::Magnet,     Pickup::Kind::MysteryBox,
                                   Pickup::Kind::Keys};

std::vector<Shot> Shots() {
    std::vector<Shot> shots;
    for (Pickup::Kind kind : kKinds) {
        // The pickup in the runner's lane, about a second ahead.
        shots.push_back({std::string("pickup-") + Pickup::KindName(kind), [kind](HeadlessDriver& d) {
                             Live(d);
                             PlacePickup(d, kind, {RunnerAt().x, 1.0f, RunnerAt().z + 11.0f});
                             d.Step(2);
                         }});
    }
    shots.push_back(
        {"pickups-all", [](HeadlessDriver& d) {
             // All seven across the three lanes, nearest first, to tell them apart side by side.
             Live(d);
             const float lanes[] = {-3.0f, 0.0f, 3.0f};
             for (size_t i = 0; i < std::size(kKinds); ++i) {
                 PlacePickup(d, kKinds[i], {lanes[i % 3], 1.0f, RunnerAt().z + 12.0f + 5.0f * static_cast<float>(i)});
             }
             d.Step(2);
         }});
    shots.push_back({"jet", [](HeadlessDriver& d) {
                         Live(d);
                         GuardAway();
                         Runner().EnableJet();
                         Run(d, 2.5f);
                     }});
    shots.push_back({"hoverboard", [](HeadlessDriver& d) {
                         Live(d);
                         GuardAway();
                         Runner().EnableHoverboards();
                         Run(d, 1.0f);
                     }});
    for (int character : {0, 1, 2}) {
        shots.push_back({"shoes-" + std::to_string(character), [character](HeadlessDriver& d) {
                             Live(d);
                             PlayCharacter(character);
                             GuardAway();
                             Runner().EnableSneakers();
                             Run(d, 0.6f);
                         }});
    }
    shots.push_back({"magnet", [](HeadlessDriver& d) {
                         Live(d);
                         GuardAway();
                         Runner().EnableMagnet();
                         Run(d, 1.2f);
                     }});
    shots.push_back({"double-coins", [](HeadlessDriver& d) {
                         Live(d);
                         GuardAway();
                         Runner().Enable2XCoins();
                         Run(d, 1.2f);
                     }});
    shots.push_back({"coin-burst", [](HeadlessDriver& d) {
                         Live(d);
                         if (Runner().coinParticle) Runner().coinParticle->Play();
                         d.Step(8);
                     }});
    for (Pickup::Kind kind : kKinds) {
        // The banner just after the runner took a pickup of `kind`.
        shots.push_back({std::string("banner-") + Pickup::KindName(kind), [kind](HeadlessDriver& d) {
                             Live(d);
                             PlacePickup(d, kind, {RunnerAt().x, 1.0f, RunnerAt().z + 1.5f});
                             Run(d, 0.5f);
                         }});
    }
    shots.push_back({"guard-close", [](HeadlessDriver& d) {
                         // Close behind, as after a stumble: the guard solid.
                         Live(d, 1.0f);
                         Runner().curDistance = 0.6f;
                         Run(d, 0.5f);
                     }});
    for (float distance : {0.8f, 1.0f, 1.4f, 2.0f, 3.5f}) {
        char name[32];
        std::snprintf(name, sizeof name, "guard-back-%.1f", static_cast<double>(distance));
        shots.push_back({name, [distance](HeadlessDriver& d) {
                             Live(d, 2.5f);
                             Runner().curDistance = distance;
                             Run(d, 1.5f);
                             Runner().curDistance = distance;
                             d.Step();
                         }});
    }
    return shots;
}

int Main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lr_lookshots OUT_FOLDER [WIDTHxHEIGHT [NAME_PART]]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    glm::ivec2 size(540, 960);
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &size.x, &size.y) != 2) {
        std::fprintf(stderr, "lr_lookshots: the size is WIDTHxHEIGHT, like 540x960\n");
        return 2;
    }
    OffscreenSetup setup;
    if (const int status = OpenOffscreen("lr_lookshots", out, size, setup)) return status;
    const std::shared_ptr<const SceneContent>& content = setup.content;
    GlWindow* window = setup.window.get();
    std::string error;
    int failed = 0;
    for (const Shot& shot : Shots()) {
        if (argc > 3 && shot.name.find(argv[3]) == std::string::npos) continue;
        GameController::isPlayAgain = false;
        HeadlessConfig config;
        config.services = true;
        HeadlessDriver driver(config);
        if (!driver.profile()) return 1;
        driver.profile()->SetInt(keys::kTutorialPlayed, 1);
        driver.profile()->SetInt(keys::kPrivacyPanel, 1);
        RenderService render(*window, size);
        if (!render.Init(error)) {
            std::fprintf(stderr, "lr_lookshots: %s\n", error.c_str());
            return 1;
        }
        render.SetDrawing(false);
        SceneView view;
        render.SetViewSource([&view, &driver] { return view.Follow(driver.engine()); });
        driver.engine().AddService(&render);
        RegisterScenes(driver.engine(), content);
        driver.engine().LoadScene(kGameSceneIndex);
        driver.Step();
        shot.reach(driver);
        render.DrawFrame();
        const std::filesystem::path file = out / (shot.name + ".png");
        if (!render.SaveScreenshot(file, error)) {
            std::fprintf(stderr, "lr_lookshots: %s\n", error.c_str());
            ++failed;
        } else {
            const glm::vec3 runner = RunnerAt();
            const glm::vec3 guard =
                Runner().guard ? Runner().guard->gameObject().transform.Position() : glm::vec3(0.0f);
            std::printf(
                "%s  pose %s  runner %.2f %.2f %.2f  guard %.2f %.2f %.2f  chase distance %.2f  draw calls %d  "
                "instances %d\n",
                file.c_str(), std::string(Runner().anim ? Runner().anim->CurrentVariantName(0) : "").c_str(),
                static_cast<double>(runner.x), static_cast<double>(runner.y), static_cast<double>(runner.z),
                static_cast<double>(guard.x), static_cast<double>(guard.y), static_cast<double>(guard.z),
                static_cast<double>(Runner().curDistance), render.Stats().drawCalls, render.Stats().instances);
        }
        driver.engine().RemoveService(&render);
    }
    return failed ? 1 : 0;
}

}  // namespace
}  // namespace lr

int main(int argc, char** argv) { return lr::Main(argc, argv); }
