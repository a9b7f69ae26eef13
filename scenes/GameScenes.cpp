#include "scenes/GameScenes.h"

#include <algorithm>
#include <cmath>

#include "chase/CameraFollow.h"
#include "chase/ChangeGuardMaterial.h"
#include "chase/FollowGuard.h"
#include "game/GameController.h"
#include "game/Layers.h"
#include "game/SceneLoadingScript.h"
#include "input/SwipeControl.h"
#include "platform/core/Engine.h"
#include "platform/gui/Widgets.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraShake.h"
#include "platform/render/Renderable.h"
#include "platform/render/WorldBending.h"
#include "runner/Character.h"
#include "runner/StateEnter.h"
#include "scenes/ContentReader.h"
#include "scenes/PatchBuilder.h"
#include "scenes/UiBuilder.h"
#include "world/CurveBehaviour.h"
#include "world/DisableThingsOnDeviceCaliber.h"
#include "world/EnvironmentGenerator.h"
#include "world/shader.h"

namespace lr {
namespace {

CapsuleSettings ReadCapsule(const ContentReader::Section& section, CapsuleSettings fallback) {
    return {section.Float("radius", fallback.radius), section.Float("height", fallback.height),
            section.Float("centerY", fallback.centerY)};
}

PoseSettings ReadPose(const ContentReader::Section& section, PoseSettings fallback) {
    return {section.Vec3("position", fallback.position), section.Vec3("rotation", fallback.rotation)};
}

std::shared_ptr<const AnimatorController> ReadController(ContentReader& reader, const ContentReader::Section& section,
                                                         const std::string& entry, std::string fallback) {
    const std::string path = section.String(entry, std::move(fallback));
    if (!reader.Ok()) return nullptr;
    std::string error;
    auto controller = AnimatorController::Load((AssetFolder() / path).string(), error);
    if (!controller) reader.Fail(entry, error);
    return controller;
}

bool ReadGameScene(GameSceneSettings& game, std::string& error) {
    ContentReader reader("scenes/game.json");
    ContentReader::Section root = reader.Root();

    const ContentReader::Section runner = root.Child("runner");
    GameSceneSettings::Runner& r = game.runner;
    r.position = runner.Vec3("position", r.position);
    r.FwdSpeed = runner.Float("FwdSpeed", r.FwdSpeed);
    r.SpeedDodge = runner.Float("SpeedDodge", r.SpeedDodge);
    r.JumpPower = runner.Float("JumpPower", r.JumpPower);
    r.SuperJumpPower = runner.Float("SuperJumpPower", r.SuperJumpPower);
    r.JetY_value = runner.Float("JetY_value", r.JetY_value);
    r.JetSpeedMultiple = runner.Float("JetSpeedMultiple", r.JetSpeedMultiple);
    r.gravityMultiplayer = runner.Float("gravityMultiplayer", r.gravityMultiplayer);
    r.HaveGuard = runner.Bool("HaveGuard", r.HaveGuard);
    r.mass = runner.Float("mass", r.mass);
    r.body = ReadCapsule(runner.Child("body"), r.body);
    r.hitVolume = ReadCapsule(runner.Child("hitVolume"), r.hitVolume);
    r.DOUBLE_CLICK_TIME = runner.Float("DOUBLE_CLICK_TIME", r.DOUBLE_CLICK_TIME);
    if (reader.Ok() && (r.body.height < 2 * r.body.radius || r.hitVolume.height < 2 * r.hitVolume.radius)) {
        reader.Fail("runner", "a capsule's height must be at least twice its radius");
    }
    game.runnerAnimation = ReadController(reader, runner, "animation", "animation/runner.json");
    game.guardAnimation = ReadController(reader, root.Child("guard"), "animation", "animation/guard.json");

    const ContentReader::Section camera = root.Child("camera");
    GameSceneSettings::Camera& c = game.camera;
    c.NormalZ = camera.Float("NormalZ", c.NormalZ);
    c.NormalY = camera.Float("NormalY", c.NormalY);
    c.Rotation = camera.Vec3("Rotation", c.Rotation);
    c.Speedfollow = camera.Float("Speedfollow", c.Speedfollow);
    c.childLerpSpeed = camera.Float("childLerpSpeed", c.childLerpSpeed);
    c.topPoint = ReadPose(camera.Child("topPoint"), c.topPoint);
    c.startPoint = ReadPose(camera.Child("startPoint"), c.startPoint);
    c.fieldOfView = camera.Float("fieldOfView", c.fieldOfView);
    c.farClip = camera.Float("farClip", c.farClip);
    game.introAnimation = ReadController(reader, camera, "introAnimation", "animation/introCamera.json");
    const ContentReader::Section trackAnimations = root.Child("track");
    game.gateAnimation = ReadController(reader, trackAnimations, "gateAnimation", "animation/gate.json");
    game.propAnimation = ReadController(reader, trackAnimations, "propAnimation", "animation/prop.json");

    const ContentReader::Section controller = root.Child("controller");
    GameSceneSettings::Controller& gc = game.controller;
    gc.multiple = controller.Int("multiple", gc.multiple);
    gc.characterPrice = controller.Ints("characterPrice", gc.characterPrice);
    gc.chaacterNameString = controller.Strings("chaacterNameString", gc.chaacterNameString);
    if (reader.Ok() && gc.characterPrice.size() != GameController::kCharacterCount) {
        reader.Fail("controller.characterPrice", "needs a price for each of the 3 characters");
    }
    if (reader.Ok() && gc.chaacterNameString.size() != GameController::kCharacterCount) {
        reader.Fail("controller.chaacterNameString", "needs a name for each of the 3 characters");
    }
    for (size_t i = 0; reader.Ok() && i < gc.characterPrice.size(); ++i) {
        if (gc.characterPrice[i] < 0) {
            reader.Fail("controller.characterPrice[" + std::to_string(i) + "]", "must not be negative");
        }
    }

    const ContentReader::Section bending = root.Child("bending");
    game.bending.curveManipulationSpeed = bending.Float("curveManipulationSpeed", game.bending.curveManipulationSpeed);
    game.bending.upDownTargets = bending.Floats("upDownTargets", game.bending.upDownTargets);
    game.bending.leftRightTargets = bending.Floats("leftRightTargets", game.bending.leftRightTargets);

    const ContentReader::Section track = root.Child("track");
    game.track.width = track.Float("width", game.track.width);
    game.track.startZ = track.Float("startZ", game.track.startZ);
    game.track.thershold = track.Float("thershold", game.track.thershold);
    game.track.farLimit = track.Float("farLimit", game.track.farLimit);
    game.track.backMoveThings = track.Float("backMoveThings", game.track.backMoveThings);
    if (reader.Ok() && game.track.startZ >= 0.0f) reader.Fail("track.startZ", "must be behind the first patch (< 0)");

    if (!reader.Ok()) error = reader.Error();
    return reader.Ok();
}

bool ReadLoaders(SceneContent& content, std::string& error) {
    ContentReader reader("scenes/loading.json");
    for (auto [entry, settings] : {std::pair{"boot", &content.boot}, std::pair{"loading", &content.loading}}) {
        const ContentReader::Section section = reader.Root().Child(entry);
        settings->sceneNumber = section.Int("sceneNumber", settings->sceneNumber);
        settings->timeNeeded = section.Float("timeNeeded", settings->timeNeeded);
        if (reader.Ok() && (settings->sceneNumber < 0 || settings->sceneNumber > kGameSceneIndex)) {
            reader.Fail(std::string(entry) + ".sceneNumber", "no scene has that build index");
        }
    }
    if (!reader.Ok()) error = reader.Error();
    return reader.Ok();
}

GameObject* MakePoint(Engine& engine, const char* name, const PoseSettings& pose) {
    GameObject* point = engine.CreateObject(name);
    point->transform.SetLocalPosition(pose.position);
    point->transform.SetLocalEulerDegrees(pose.rotation);
    return point;
}

CapsuleCollider* AddCapsule(GameObject* object, const CapsuleSettings& settings, bool trigger) {
    auto* capsule = object->AddComponent<CapsuleCollider>();
    capsule->SetRadius(settings.radius);
    capsule->SetHeight(settings.height);
    capsule->SetCenter({0.0f, settings.centerY, 0.0f});
    capsule->SetTrigger(trigger);
    return capsule;
}

void AddLook(GameObject* object, VisualKind kind, glm::vec3 color, glm::vec3 size, float opacity = 1.0f) {
    auto* look = object->AddComponent<Renderable>();
    look->kind = kind;
    look->color = color;
    look->size = size;
    look->opacity = opacity;
}

// Character `number`'s figure, as the run shows it and the menus show it.
void AddCharacterLook(GameObject* object, int number) {
    constexpr glm::vec3 kShirts[] = {{0.93f, 0.36f, 0.18f}, {0.16f, 0.6f, 0.62f}, {0.6f, 0.3f, 0.72f}};
    AddLook(object, VisualKind::Runner, kShirts[number % 3], {0.0f, 1.8f, 0.0f});
    object->GetComponent<Renderable>()->variant = static_cast<uint8_t>(number);
}

// A widget object under `parent` placed at `anchor` (fractions of the parent, y down) with its pivot there.
GameObject* UiObject(Engine& engine, GameObject* parent, const char* name, glm::vec2 anchor, glm::vec2 position,
                     glm::vec2 size) {
    GameObject* object = engine.CreateObject(name, parent);
    object->AddComponent<UiRect>()->Place(anchor, position, size);
    return object;
}

Text* AddLabel(GameObject* object, const char* text, float fontSize, glm::vec3 color, TextAlign align) {
    auto* label = object->AddComponent<Text>();
    label->SetText(text);
    label->fontSize = fontSize;
    label->color = color;
    label->align = align;
    return label;
}

// A full-screen canvas of its own, for the boot and loading scenes and the game's overlays.
GameObject* AddCanvas(Engine& engine, const char* name, int order) {
    GameObject* object = engine.CreateObject(name);
    object->AddComponent<Canvas>()->order = order;
    return object;
}

void BuildLoader(Engine& engine, const char* name, const LoaderSettings& settings) {
    auto* loader = engine.CreateObject(name)->AddComponent<SceneLoadingScript>();
    loader->sceneNumber = settings.sceneNumber;
    loader->timeNeeded = settings.timeNeeded;
    // What the player sees while the next scene comes: the game's name on a plain backdrop.
    GameObject* canvas = AddCanvas(engine, "LoadingCanvas", 0);
    GameObject* backdrop = engine.CreateObject("Backdrop", canvas);
    backdrop->AddComponent<UiRect>()->Stretch();
    backdrop->AddComponent<Image>()->color = {0.12f, 0.16f, 0.26f, 1.0f};
    AddLabel(UiObject(engine, canvas, "Title", {0.5f, 0.42f}, {0.0f, 0.0f}, {900.0f, 160.0f}), "<b>LANE RUNNER</b>",
             110.0f, {1.0f, 0.88f, 0.29f}, TextAlign::Center);
    AddLabel(UiObject(engine, canvas, "Loading", {0.5f, 0.55f}, {0.0f, 0.0f}, {900.0f, 80.0f}), "Loading", 48.0f,
             {0.85f, 0.88f, 0.95f}, TextAlign::Center);
}

void BuildGameScene(Engine& engine, const GameSceneSettings& game) {
    // The start area's floor, behind the first patch.
    GameObject* startFloor = engine.CreateObject("StartFloor");
    startFloor->tag = "Floor";
    startFloor->layer = kGroundLayer;
    startFloor->transform.SetLocalPosition({0.0f, -0.5f, game.track.startZ * 0.5f});
    startFloor->AddComponent<BoxCollider>()->SetSize({game.track.width, 1.0f, -game.track.startZ});
    AddLook(startFloor, VisualKind::Track, {0.55f, 0.5f, 0.46f}, {game.track.width, 1.0f, -game.track.startZ});

    // The start area: colliders that wall the intro, and a prop removed when the run begins.
    GameObject* startColliders = engine.CreateObject("StartColliders");
    startColliders->SetActive(false);
    GameObject* startBox = engine.CreateObject("StartBox");
    GameObject* startingObjects = engine.CreateObject("StartingObjects");

    // The runner.
    const GameSceneSettings::Runner& r = game.runner;
    GameObject* runnerObject = engine.CreateObject("Runner");
    runnerObject->tag = "Player";
    runnerObject->layer = kPlayerLayer;
    runnerObject->transform.SetLocalPosition(r.position);
    auto* body = runnerObject->AddComponent<RigidBody>();
    body->SetMass(r.mass);
    CapsuleCollider* solid = AddCapsule(runnerObject, r.body, false);
    CapsuleCollider* hitVolume = AddCapsule(runnerObject, r.hitVolume, true);
    auto* animator = runnerObject->AddComponent<Animator>();
    animator->SetController(game.runnerAnimation);
    auto* swipe = runnerObject->AddComponent<SwipeControl>();
    swipe->DOUBLE_CLICK_TIME = r.DOUBLE_CLICK_TIME;
    auto* runner = runnerObject->AddComponent<Character>();
    runner->FwdSpeed = r.FwdSpeed;
    runner->SpeedDodge = r.SpeedDodge;
    runner->JumpPower = r.JumpPower;
    runner->SuperJumpPower = r.SuperJumpPower;
    runner->JetY_value = r.JetY_value;
    runner->JetSpeedMultiple = r.JetSpeedMultiple;
    runner->gravityMultiplayer = r.gravityMultiplayer;
    runner->HaveGuard = r.HaveGuard;
    runner->anim = animator;
    runner->_col = solid;
    // The three characters' figures share the runner; the first is shown until the roster picks another.
    std::vector<Ref<GameObject>> runModels;
    for (int i = 0; i < GameController::kCharacterCount; ++i) {
        constexpr const char* kNames[] = {"Character0", "Character1", "Character2"};
        GameObject* model = engine.CreateObject(kNames[i], runnerObject);
        AddCharacterLook(model, i);
        model->SetActive(i == 0);
        runModels.emplace_back(model);
    }
    runner->bcol = hitVolume;
    // Roofs of trains and ramps are ground too.
    runner->GroundLayer = LayerBit(kGroundLayer) | LayerBit(kObstacleLayer);
    // Held until its first start: the idle runner must not run off under the menus.
    runner->CanInput = false;
    swipe->_char = runner;
    GameObject* head = engine.CreateObject("Head", runnerObject);
    head->transform.SetLocalPosition({0.0f, 1.8f, 0.0f});
    runner->headObject = head;
    GameObject* stars = engine.CreateObject("HeadStars", head);
    stars->SetActive(false);
    runner->headStars = stars;
    GameObject* spraycan = engine.CreateObject("SprayCan", runnerObject);
    spraycan->SetActive(false);
    runner->_spraycan = spraycan;

    // The guard, behind the runner's start; it only moves as the runner tells it.
    GameObject* guardObject = engine.CreateObject("Guard");
    guardObject->tag = "Nothing";
    guardObject->transform.SetLocalPosition({0.0f, 0.0f, r.position.z - 3.0f});
    auto* guardAnimator = guardObject->AddComponent<Animator>();
    guardAnimator->SetController(game.guardAnimation);
    auto* guard = guardObject->AddComponent<FollowGuard>();
    guard->guardAnimator = guardAnimator;
    guard->Guard = guardObject;
    runner->guard = guard;
    // Its figure and shoes, solid when close behind and see-through when it drops back.
    auto* guardLook = guardObject->AddComponent<ChangeGuardMaterial>();
    guardLook->normalMaterial = RenderMaterial{{0.16f, 0.22f, 0.48f}, 1.0f};
    guardLook->transparentMaterial = RenderMaterial{{0.16f, 0.22f, 0.48f}, 0.35f};
    auto* guardBody = guardObject->AddComponent<Renderable>();
    guardBody->kind = VisualKind::Guard;
    guardBody->size = {0.9f, 2.0f, 0.6f};
    guardLook->FollowerRenderer = guardBody;
    for (int i = 0; i < 2; ++i) {
        GameObject* shoe = engine.CreateObject(i == 0 ? "Shoe1" : "Shoe2", guardObject);
        shoe->transform.SetLocalPosition({i == 0 ? -0.18f : 0.18f, 0.07f, 0.05f});
        auto* look = shoe->AddComponent<Renderable>();
        look->kind = VisualKind::Pole;
        look->size = {0.22f, 0.14f, 0.38f};
        (i == 0 ? guardLook->shoes1 : guardLook->shoes2) = look;
    }
    guardLook->headStars = runner->headStars;
    guard->materialManager = guardLook;

    // The camera rig and its child camera.
    const GameSceneSettings::Camera& c = game.camera;
    GameObject* topPoint = MakePoint(engine, "CameraTopPoint", c.topPoint);
    GameObject* startPoint = MakePoint(engine, "CameraStartPoint", c.startPoint);
    GameObject* rig = engine.CreateObject("CameraRig");
    GameObject* cameraObject = engine.CreateObject("MainCamera", rig);
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->fieldOfView = c.fieldOfView;
    camera->farClip = c.farClip;
    camera->cullingMask = ~LayerBit(kMenuStageLayer);
    auto* shake = cameraObject->AddComponent<CameraShake>();
    auto* follow = rig->AddComponent<CameraFollow>();
    follow->childCameraObject = camera;
    follow->Player = runnerObject;
    follow->TopPoint = topPoint;
    follow->StartPoint = startPoint;
    follow->Rotation = c.Rotation;
    follow->NormalZ = c.NormalZ;
    follow->NormalY = c.NormalY;
    follow->Speedfollow = c.Speedfollow;
    follow->childLerpSpeed = c.childLerpSpeed;
    // A distant skyline that travels with the rig, beyond the patches' own scenery; low-end phones drop it and
    // draw less far.
    GameObject* skyline = engine.CreateObject("Skyline", rig);
    constexpr float kSkyline[][3] = {
        // x, width, height
        {-70, 18, 46}, {-52, 14, 30}, {-38, 12, 58}, {-24, 16, 38}, {24, 14, 44},
        {38, 18, 62},  {54, 12, 34},  {70, 16, 50},  {-86, 20, 40}, {86, 20, 36},
    };
    for (const auto& b : kSkyline) {
        GameObject* tower = engine.CreateObject("Tower", skyline);
        tower->transform.SetLocalPosition({b[0], -8.0f, 120.0f + 0.2f * b[2]});
        auto* look = tower->AddComponent<Renderable>();
        look->kind = VisualKind::Building;
        look->size = {b[1], b[2], b[1]};
        look->color = {0.55f, 0.6f, 0.7f};
    }
    auto* trim = engine.CreateObject("LowEndTrim")->AddComponent<DisableThingsOnDeviceCaliber>();
    trim->disableForLowEndDevice.emplace_back(skyline);
    trim->setCameraValues = camera;
    auto* introCamera = engine.CreateObject("IntroCamera")->AddComponent<Animator>();
    introCamera->SetController(game.introAnimation);

    // The run controller.
    auto* controller = engine.CreateObject("GameController")->AddComponent<GameController>();
    controller->multiple = game.controller.multiple;
    controller->_char = runner;
    controller->_charAnimator = animator;
    controller->mainCameraFollow = follow;
    controller->startingCamera = introCamera;
    controller->colliders = startColliders;
    controller->box = startBox;
    controller->startingObjects = startingObjects;
    controller->cameraShake = shake;
    controller->gameplayChracters = runModels;
    controller->characterPrice.assign(game.controller.characterPrice.begin(), game.controller.characterPrice.end());
    controller->chaacterNameString = game.controller.chaacterNameString;
    // The menus' figures of the characters, as the run shows them: idle, with a shadow at their feet.
    MenuStaging staging;
    staging.layer = kMenuStageLayer;
    staging.dressFigure = [&engine, &game](GameObject& figure, int number) {
        AddCharacterLook(&figure, number);
        figure.AddComponent<Animator>()->SetController(game.runnerAnimation);
        GameObject* shadow = engine.CreateObject("Shadow", &figure);
        shadow->transform.SetLocalPosition({0.0f, 0.01f, 0.0f});
        AddLook(shadow, VisualKind::Marker, glm::vec3(0.0f), {1.1f, 0.0f, 1.1f}, 0.35f);
    };
    UIManager& menus = BuildMenus(engine, *game.menus, *controller, *camera, staging);

    // The endless track: patch templates from content, cloned and recycled by the generator.
    auto* generator = engine.CreateObject("EnvironmentGenerator")->AddComponent<EnvironmentGenerator>();
    const PatchAnimations animations{game.gateAnimation, game.propAnimation};
    for (const std::vector<PatchDef>* list : {&game.patches.opening, &game.patches.pool}) {
        for (const PatchDef& def : *list) {
            generator->_environmentPrefabs.emplace_back(BuildPatchTemplate(engine, def, animations));
        }
    }
    if (game.patches.tutorial) {
        generator->_tutorialPrefab = BuildPatchTemplate(engine, *game.patches.tutorial, animations);
    }
    // The tutorial run has no pause control.
    if (menus.pauseControl) generator->pauseObject = &menus.pauseControl->gameObject();
    generator->thershold = game.track.thershold;
    generator->farLimit = game.track.farLimit;
    generator->backMoveThings = game.track.backMoveThings;
    // The bend of the drawn world, measured from the main camera so it looks the same all along the run.
    GameObject* bending = engine.CreateObject("WorldBending");
    auto* bend = bending->AddComponent<WorldBendingController>();
    bend->pivotObject = cameraObject;  // until the roster puts it on the played runner's head
    controller->curveWorldController = bend;
    auto* curve = bending->AddComponent<CurveBehaviour>();
    curve->curveWorldController = bend;
    curve->curveManipulationSpeed = game.bending.curveManipulationSpeed;
    curve->curveTargetsUpDown = game.bending.upDownTargets;
    curve->curveTargetsLeftRight = game.bending.leftRightTargets;
    // The runner's follower: a marker under the runner (its shadow), lifted clear while it flies.
    GameObject* follower = engine.CreateObject("RunnerFollower");
    auto* followerComponent = follower->AddComponent<shader>();
    followerComponent->playertaget = runnerObject;
    followerComponent->playerObject = runnerObject;
    // The runner's blob shadow, on the track's surface above the follower's low height.
    GameObject* shadow = engine.CreateObject("Shadow", follower);
    shadow->transform.SetLocalPosition({0.0f, 0.17f, 0.0f});
    AddLook(shadow, VisualKind::Marker, glm::vec3(0.0f), {1.1f, 0.0f, 1.1f}, 0.35f);

    // Everything that is not a patch but lives on the track moves back with the world, so a shift is invisible.
    for (GameObject* object : {runnerObject, rig, topPoint, startPoint, startFloor, startColliders, startBox,
                               startingObjects, follower, guardObject}) {
        generator->resetObjectList.emplace_back(object);
    }
}

}  // namespace

std::optional<SceneContent> LoadSceneContent(std::string& error) {
    RegisterStateEnterBehaviour();
    SceneContent content;
    if (!ReadLoaders(content, error) || !ReadGameScene(content.game, error)) return std::nullopt;
    if (!(content.game.menus = LoadMenuLayout(error))) return std::nullopt;
    std::optional<PatchCatalogue> patches = LoadPatchCatalogue((AssetFolder() / "patches").string(), error);
    if (!patches) return std::nullopt;
    content.game.patches = std::move(*patches);
    return content;
}

void RegisterScenes(Engine& engine, std::shared_ptr<const SceneContent> content) {
    engine.RegisterScene(kBootScene, "boot", [content](Engine& e) { BuildLoader(e, "Boot", content->boot); });
    engine.RegisterScene(kLoadingScene, "loading",
                         [content](Engine& e) { BuildLoader(e, "Loading", content->loading); });
    engine.RegisterScene(kGameSceneIndex, "game", [content](Engine& e) { BuildGameScene(e, content->game); });
}

}  // namespace lr
