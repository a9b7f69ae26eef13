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
#include "scenes/Assets.h"
#include "scenes/PatchBuilder.h"
#include "scenes/UiBuilder.h"
#include "world/CurveBehaviour.h"
#include "world/DisableThingsOnDeviceCaliber.h"
#include "world/EnvironmentGenerator.h"
#include "world/shader.h"

namespace lr {
namespace {

constexpr Range kPosition{-1000.0, 1000.0};  // world units
constexpr Range kDegrees{-360.0, 360.0};

std::optional<CapsuleSettings> ReadCapsule(const ContentEntry& entry) {
    if (!entry.Exists() || !entry.Object({"radius", "height", "centerY"})) return std::nullopt;
    CapsuleSettings capsule;
    capsule.radius = entry.Need("radius").Number(Above(0.0, 10.0));
    capsule.height = entry.Need("height").Number(Above(0.0, 20.0));
    capsule.centerY = entry.Need("centerY").Number({-10.0, 10.0});
    if (entry.Reader().Ok() && capsule.height < 2 * capsule.radius) {
        entry.Fail("a capsule's height must be at least twice its radius");
    }
    return capsule;
}

PoseSettings ReadPose(const ContentEntry& entry) {
    PoseSettings pose;
    if (!entry.Object({"position", "rotation"})) return pose;
    pose.position = entry["position"].Vec3(kPosition, pose.position);
    pose.rotation = entry["rotation"].Vec3(kDegrees, pose.rotation);
    return pose;
}

bool Finish(ContentReader& reader, std::string& error) {
    if (!reader.Ok()) error = reader.Error();
    return reader.Ok();
}

// Every section and key may be left out: a missing one keeps the component's own setting (and the section's
// default controller file).
bool ReadGameScene(ContentReader& reader, GameSceneSettings& game, std::string& error) {
    const ContentEntry root = reader.Root();

    const ContentEntry runner = root["runner"];
    GameSceneSettings::Runner& r = game.runner;
    runner.Object();
    ReadSettings(runner, r.character);
    ReadSettings(runner, r.swipe);
    r.position = runner["position"].Vec3(kPosition, r.position);
    if (const ContentEntry mass = runner["mass"]; mass.Exists()) r.mass = mass.Number({0.01, 1000.0}, 1.0f);
    r.body = ReadCapsule(runner["body"]);
    r.hitVolume = ReadCapsule(runner["hitVolume"]);
    game.runnerAnimation = LoadController(runner["animation"], "animation/runner.json");
    runner.NoOtherKeys();

    const ContentEntry guard = root["guard"];
    guard.Object({"animation"});
    game.guardAnimation = LoadController(guard["animation"], "animation/guard.json");

    const ContentEntry camera = root["camera"];
    camera.Object();
    ReadSettings(camera, game.camera.follow);
    ReadSettings(camera, game.camera.view);
    game.camera.topPoint = ReadPose(camera["topPoint"]);
    game.camera.startPoint = ReadPose(camera["startPoint"]);
    game.introAnimation = LoadController(camera["introAnimation"], "animation/introCamera.json");
    camera.NoOtherKeys();

    const ContentEntry controller = root["controller"];
    controller.Object();
    ReadSettings(controller, game.controller);
    controller.NoOtherKeys();

    const ContentEntry bending = root["bending"];
    bending.Object();
    ReadSettings(bending, game.bending);
    bending.NoOtherKeys();

    const ContentEntry track = root["track"];
    track.Object();
    ReadSettings(track, game.track.start);
    ReadSettings(track, game.track.generator);
    if (reader.Ok() && game.track.start.startZ >= 0.0f) track["startZ"].Fail("must be behind the first patch (< 0)");
    game.gateAnimation = LoadController(track["gateAnimation"], "animation/gate.json");
    game.propAnimation = LoadController(track["propAnimation"], "animation/prop.json");
    track.NoOtherKeys();

    root.NoOtherKeys();
    return Finish(reader, error);
}

bool ReadLoaders(ContentReader& reader, SceneContent& content, std::string& error) {
    const ContentEntry root = reader.Root();
    root.Object({"boot", "loading"});
    const std::pair<const char*, SceneLoadingScriptSettings*> loaders[] = {{"boot", &content.boot},
                                                                           {"loading", &content.loading}};
    for (int own = kBootScene; own <= kLoadingScene; ++own) {
        const auto& [key, settings] = loaders[own];
        const ContentEntry section = root[key];
        if (!section.Object()) continue;
        ReadSettings(section, *settings);
        section.NoOtherKeys();
        // A loader that names itself or a scene before it would go round the boot and loading scenes for ever.
        if (reader.Ok() && settings->sceneNumber <= own) {
            section["sceneNumber"].Fail("names build index " + std::to_string(settings->sceneNumber) +
                                        ", which is not after this scene's own (" + std::to_string(own) +
                                        "): the game would never leave the loading screen");
        }
    }
    return Finish(reader, error);
}

GameObject* MakePoint(Engine& engine, const char* name, const PoseSettings& pose) {
    GameObject* point = engine.CreateObject(name);
    point->transform.SetLocalPosition(pose.position);
    point->transform.SetLocalEulerDegrees(pose.rotation);
    return point;
}

CapsuleCollider* AddCapsule(GameObject* object, const std::optional<CapsuleSettings>& settings, bool trigger) {
    auto* capsule = object->AddComponent<CapsuleCollider>();
    if (settings) {
        capsule->SetRadius(settings->radius);
        capsule->SetHeight(settings->height);
        capsule->SetCenter({0.0f, settings->centerY, 0.0f});
    }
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

void BuildLoader(Engine& engine, const char* name, const SceneLoadingScriptSettings& settings) {
    auto* loader = engine.CreateObject(name)->AddComponent<SceneLoadingScript>();
    static_cast<SceneLoadingScriptSettings&>(*loader) = settings;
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
    const StartAreaSettings& start = game.track.start;
    startFloor->transform.SetLocalPosition({0.0f, -0.5f, start.startZ * 0.5f});
    startFloor->AddComponent<BoxCollider>()->SetSize({start.width, 1.0f, -start.startZ});
    AddLook(startFloor, VisualKind::Track, {0.55f, 0.5f, 0.46f}, {start.width, 1.0f, -start.startZ});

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
    if (r.mass) body->SetMass(*r.mass);
    CapsuleCollider* solid = AddCapsule(runnerObject, r.body, false);
    CapsuleCollider* hitVolume = AddCapsule(runnerObject, r.hitVolume, true);
    auto* animator = runnerObject->AddComponent<Animator>();
    animator->SetController(game.runnerAnimation);
    auto* swipe = runnerObject->AddComponent<SwipeControl>();
    static_cast<SwipeControlSettings&>(*swipe) = r.swipe;
    auto* runner = runnerObject->AddComponent<Character>();
    static_cast<CharacterSettings&>(*runner) = r.character;
    runner->anim = animator;
    runner->_col = solid;
    // The three characters' figures share the runner; the first is shown until the roster picks another.
    constexpr glm::vec3 kShirts[] = {{0.93f, 0.36f, 0.18f}, {0.16f, 0.6f, 0.62f}, {0.6f, 0.3f, 0.72f}};
    for (int i = 0; i < 3; ++i) {
        constexpr const char* kNames[] = {"Character0", "Character1", "Character2"};
        GameObject* model = engine.CreateObject(kNames[i], runnerObject);
        AddLook(model, VisualKind::Runner, kShirts[i], {0.0f, 1.8f, 0.0f});
        model->GetComponent<Renderable>()->variant = static_cast<uint8_t>(i);
        model->SetActive(i == 0);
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
    static_cast<CameraSettings&>(*camera) = c.view;
    auto* shake = cameraObject->AddComponent<CameraShake>();
    auto* follow = rig->AddComponent<CameraFollow>();
    follow->childCameraObject = camera;
    follow->Player = runnerObject;
    follow->TopPoint = topPoint;
    follow->StartPoint = startPoint;
    static_cast<CameraFollowSettings&>(*follow) = c.follow;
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
    static_cast<GameControllerSettings&>(*controller) = game.controller;
    controller->_char = runner;
    controller->_charAnimator = animator;
    controller->mainCameraFollow = follow;
    controller->startingCamera = introCamera;
    controller->colliders = startColliders;
    controller->box = startBox;
    controller->startingObjects = startingObjects;
    controller->cameraShake = shake;
    UIManager& menus = BuildMenus(engine, *game.menus, *controller, *camera);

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
    static_cast<EnvironmentGeneratorSettings&>(*generator) = game.track.generator;
    // The bend of the drawn world, measured from the main camera so it looks the same all along the run.
    GameObject* bending = engine.CreateObject("WorldBending");
    auto* bend = bending->AddComponent<WorldBendingController>();
    bend->pivotObject = cameraObject;
    auto* curve = bending->AddComponent<CurveBehaviour>();
    curve->curveWorldController = bend;
    static_cast<CurveBehaviourSettings&>(*curve) = game.bending;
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

bool ParseLoadingSettings(std::string_view text, const std::string& source, SceneContent& content, std::string& error) {
    ContentReader reader = ContentReader::FromText(text, source);
    return ReadLoaders(reader, content, error);
}

bool ParseGameSettings(std::string_view text, const std::string& source, GameSceneSettings& game, std::string& error) {
    RegisterStateEnterBehaviour();
    ContentReader reader = ContentReader::FromText(text, source);
    return ReadGameScene(reader, game, error);
}

std::optional<SceneContent> LoadSceneContent(std::string& error) {
    RegisterStateEnterBehaviour();
    SceneContent content;
    ContentReader loaders = ContentReader::FromFile(AssetFolder() / "scenes/loading.json", "scenes/loading.json");
    if (!ReadLoaders(loaders, content, error)) return std::nullopt;
    ContentReader game = ContentReader::FromFile(AssetFolder() / "scenes/game.json", "scenes/game.json");
    if (!ReadGameScene(game, content.game, error)) return std::nullopt;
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
