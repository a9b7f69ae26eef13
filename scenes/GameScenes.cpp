#include "scenes/GameScenes.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "art/Art.h"
#include "art/FigurePose.h"
#include "chase/CameraFollow.h"
#include "chase/ChangeGuardMaterial.h"
#include "chase/FollowGuard.h"
#include "chase/JetCameraFollow.h"
#include "game/GameController.h"
#include "game/Layers.h"
#include "game/SceneLoadingScript.h"
#include "game/SoundManageer.h"
#include "game/SoundManager.h"
#include "input/SwipeControl.h"
#include "pickups/PowerUpsManager.h"
#include "platform/core/Engine.h"
#include "platform/gui/Widgets.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraShake.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Renderable.h"
#include "platform/render/WorldBending.h"
#include "platform/services/audio/AudioSource.h"
#include "runner/Character.h"
#include "runner/StateEnter.h"
#include "scenes/Assets.h"
#include "scenes/PatchBuilder.h"
#include "scenes/PickupBuilder.h"
#include "scenes/UiBuilder.h"
#include "ui/StackShown.h"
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

// The power-up manager's settings and the kinds of pickup it places, in its order (a mystery box first).
void ReadPowerUps(const ContentEntry& section, GameSceneSettings::PowerUps& powerUps) {
    if (!section.Object()) return;
    PowerUpsManagerSettings& m = powerUps.manager;
    ReadSettings(section, m);
    ContentReader& reader = section.Reader();
    if (reader.Ok() && m.firstPlacementMax < m.firstPlacementMin) {
        section["firstPlacementMax"].Fail("must not be below firstPlacementMin");
    }
    if (reader.Ok() && m.placementMax < m.placementMin) section["placementMax"].Fail("must not be below placementMin");
    const ContentEntry list = section["pickups"];
    if (list.Exists()) {
        const size_t count = list.List(1, 64);
        if (reader.Ok()) powerUps.pickups.clear();
        for (size_t i = 0; i < count && reader.Ok(); ++i) {
            const std::string name = list[i].Name();
            Pickup::Kind kind = Pickup::Kind::None;
            for (int k = 0; k < static_cast<int>(Pickup::Kind::None); ++k) {
                if (name == Pickup::KindName(static_cast<Pickup::Kind>(k))) kind = static_cast<Pickup::Kind>(k);
            }
            if (kind == Pickup::Kind::None) {
                list[i].Fail("unknown pickup " + Quoted(name));
            } else if (kind == Pickup::Kind::MysteryBox && i != 0) {
                // The manager keeps a second mystery box off the track by its place at the head of the list.
                list[i].Fail("the mystery box must come first");
            }
            powerUps.pickups.push_back(kind);
        }
    }
    section.NoOtherKeys();
}

// A sound file named by `entry` (or `fallback`): a path inside the assets folder, of a file that is there and is
// an Ogg file.
std::string ReadSoundFile(const ContentEntry& entry, std::string fallback) {
    std::string path = AssetPath(entry, std::move(fallback));
    if (!entry.Reader().Ok()) return path;
    const std::filesystem::path file = AssetFolder() / path;
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    if (!in) {
        entry.Fail("no sound file " + Quoted(file.string()));
    } else if (!in.read(magic, sizeof magic) || std::string_view(magic, sizeof magic) != "OggS") {
        entry.Fail(Quoted(file.string()) + " is not an Ogg Vorbis file");
    }
    return path;
}

void ReadSound(const ContentEntry& sound, GameSceneSettings::Sound& s) {
    if (!sound.Object()) return;
    s.musicVolume = sound["musicVolume"].Number({0.0, 1.0}, s.musicVolume);
    s.effectVolume = sound["effectVolume"].Number({0.0, 1.0}, s.effectVolume);
    s.coinVolume = sound["coinVolume"].Number({0.0, 1.0}, s.coinVolume);
    for (auto [key, field] : std::initializer_list<std::pair<const char*, std::string*>>{
             {"menuMusic", &s.menuMusic},
             {"gameplayMusic", &s.gameplayMusic},
             {"endingMusic", &s.endingMusic},
             {"ItemPickup", &s.ItemPickup},
             {"catchPlayer", &s.catchPlayer},
             {"GuardStartRun", &s.GuardStartRun},
             {"stumbleGuard", &s.stumbleGuard},
             {"crash", &s.crash},
             {"shakeCan", &s.shakeCan},
             {"CanSpray", &s.CanSpray},
             {"SaveDeath", &s.SaveDeath},
             {"MissionComp", &s.MissionComp},
             {"coin", &s.coin},
             {"button", &s.button},
             {"powerUpStarted", &s.powerUpStarted},
             {"powerUpEnded", &s.powerUpEnded},
         }) {
        *field = ReadSoundFile(sound[key], *field);
    }
    // One for each of the runner's sounds, in their order.
    const ContentEntry clips = sound["runnerClips"];
    const size_t count = clips.List(Character::kShoesJumpSound + 1, Character::kShoesJumpSound + 1);
    for (size_t i = 0; i < s.runnerClips.size(); ++i) {
        s.runnerClips[i] = ReadSoundFile(clips[i], s.runnerClips[i]);
        if (count == 0 && clips.Exists()) break;
    }
    sound.NoOtherKeys();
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
    game.runnerAnimation = LoadController(runner["animation"], "animation/runner.json", true);
    runner.NoOtherKeys();

    const ContentEntry guard = root["guard"];
    guard.Object({"animation"});
    game.guardAnimation = LoadController(guard["animation"], "animation/guard.json", true);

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

    ReadPowerUps(root["powerUps"], game.powerUps);
    ReadSound(root["sound"], game.sound);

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
        if (own == kBootScene) {
            // The device tier is worked out as the boot scene starts.
            const ContentEntry device = section["deviceinfo"];
            if (device.Object()) {
                ReadSettings(device, content.device);
                const ContentEntry list = device["BadDevices"];
                const size_t count = list.List(0, 256);
                content.device.BadDevices.clear();
                for (size_t i = 0; i < count; ++i) {
                    if (!list[i].IsString()) {
                        list[i].Fail("expected a model-name fragment (a string)");
                        break;
                    }
                    content.device.BadDevices.push_back(list[i].String({}, 128));
                }
                device.NoOtherKeys();
            }
        }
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

// The runner's figures' standing height, which the props on them are drawn for.
constexpr float kRunnerHeight = 1.8f;

// What the renderer draws for the object: a look of the game's art (art/), by name.
Renderable* AddLook(GameObject* object, std::string_view look, glm::vec3 color, glm::vec3 size, float opacity = 1.0f) {
    auto* renderable = object->AddComponent<Renderable>();
    renderable->look = RenderRegistry::Shared().Look(look);
    renderable->color = color;
    renderable->size = size;
    renderable->opacity = opacity;
    return renderable;
}

// Character `number`'s figure, as the run shows it and the menus show it.
void AddCharacterLook(GameObject* object, int number) {
    constexpr glm::vec3 kShirts[] = {{0.93f, 0.36f, 0.18f}, {0.16f, 0.6f, 0.62f}, {0.6f, 0.3f, 0.72f}};
    AddLook(object, "runner", kShirts[number % 3], {0.0f, kRunnerHeight, 0.0f})->variant = static_cast<uint8_t>(number);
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

// A prop the runner wears or holds while a power-up runs, hidden until then: a look of the game's art that sits on
// the runner's posed figure (art/PowerUpLooks.cpp), so its object stands at the runner's feet.
GameObject* AddProp(Engine& engine, GameObject* runner, const char* name, std::string_view look, glm::vec3 color,
                    uint8_t variant = 0) {
    GameObject* prop = engine.CreateObject(name, runner);
    AddLook(prop, look, color, {0.0f, kRunnerHeight, 0.0f})->variant = variant;
    prop->SetActive(false);
    return prop;
}

// An effect on the runner: a burst, or with `rate` a stream while it is shown. Its sparks move with the runner.
ParticleEffect* AddEffect(Engine& engine, GameObject* runner, const char* name, glm::vec4 color, int burst,
                          float rate = 0.0f) {
    GameObject* object = engine.CreateObject(name, runner);
    object->transform.SetLocalPosition({0.0f, 1.1f, 0.0f});
    auto* effect = object->AddComponent<ParticleEffect>();
    effect->color = color;
    effect->burst = burst;
    effect->rate = rate;
    effect->followObject = true;
    if (rate > 0.0f) {
        // A follower: a slow ring of sparks around the runner while its power-up runs.
        effect->speed = 1.2f;
        effect->gravity = 0.0f;
        effect->lifetime = 0.8f;
        effect->size = 0.12f;
    }
    return effect;
}

// The runner's power-up props and effects. The colours match the pickups' and the bars' icons but the jet pack's.
void AddPowerUpParts(Engine& engine, GameObject* runnerObject, Character& runner) {
    runner.magnetObject = AddProp(engine, runnerObject, "MagnetProp", "magnetProp", {0.9f, 0.15f, 0.2f});
    // Steel tanks on the back, so the pack stands out from every character's shirt.
    runner.jetObject = AddProp(engine, runnerObject, "JetPackProp", "jetPackProp", {0.58f, 0.62f, 0.7f});
    runner.hoverboardObject = AddProp(engine, runnerObject, "HoverboardProp", "hoverboardProp", {0.2f, 0.75f, 0.95f});
    // The shoes of the first character, and the pair the other two share.
    constexpr glm::vec3 kSneakers{0.3f, 0.85f, 0.3f};
    constexpr glm::vec3 kFirstShoes{0.15f, 0.7f, 0.55f};
    runner.sneakerObjectLeft = AddProp(engine, runnerObject, "SneakerLeft", "powerShoe", kSneakers, 0);
    runner.sneakerObjectRight = AddProp(engine, runnerObject, "SneakerRight", "powerShoe", kSneakers, 1);
    runner.shoesForDrChar1 = AddProp(engine, runnerObject, "ShoeLeft", "powerShoe", kFirstShoes, 0);
    runner.shoesForDrChar2 = AddProp(engine, runnerObject, "ShoeRight", "powerShoe", kFirstShoes, 1);

    constexpr glm::vec4 kGold{1.0f, 0.82f, 0.2f, 1.0f};
    // A coin's glint: a few bright sparks thrown up over the runner's head, where the camera behind it sees them.
    runner.coinParticle = AddEffect(engine, runnerObject, "CoinBurst", kGold, 10);
    runner.coinParticle->gameObject().transform.SetLocalPosition({0.0f, 1.75f, 0.0f});
    runner.coinParticle->direction = {0.0f, 1.0f, 0.0f};
    runner.coinParticle->spread = 0.45f;
    runner.coinParticle->speed = 4.0f;
    runner.coinParticle->size = 0.22f;
    runner.coinParticle->lifetime = 0.45f;
    runner.saveMeParticle = AddEffect(engine, runnerObject, "SaveBurst", {0.7f, 0.95f, 1.0f, 1.0f}, 40);
    runner.powerUpEnded = AddEffect(engine, runnerObject, "PowerUpEndBurst", {1.0f, 1.0f, 1.0f, 1.0f}, 20);
    runner.MagnetPickedUpParticleSystem =
        AddEffect(engine, runnerObject, "MagnetBurst", {1.0f, 0.25f, 0.25f, 1.0f}, 28);
    runner.coins2XPickedUpParticleSystem = AddEffect(engine, runnerObject, "DoubleCoinsBurst", kGold, 28);
    runner.particleSystemOnRemaingPowerup =
        AddEffect(engine, runnerObject, "PowerUpBurst", {0.4f, 0.9f, 1.0f, 1.0f}, 24);
    // The followers: sparks, and shapes that say which power-up runs without their colour (small magnets circling
    // the runner, coins marked 2 over its head).
    runner.magnetFollowingPlayer =
        AddEffect(engine, runnerObject, "MagnetFollower", {1.0f, 0.3f, 0.3f, 0.9f}, 6, 18.0f);
    AddLook(&runner.magnetFollowingPlayer->gameObject(), "magnetAura", {0.9f, 0.15f, 0.2f}, {0.62f, 0.0f, 0.0f});
    runner.coins2XFollowingPlayer = AddEffect(engine, runnerObject, "DoubleCoinsFollower", kGold, 6, 18.0f);
    AddLook(&runner.coins2XFollowingPlayer->gameObject(), "doubleCoinsAura", {1.0f, 0.8f, 0.15f}, {0.42f, 0.0f, 0.0f});
}

// The power-up manager with its settings and the pickups it places.
PowerUpsManager* BuildPowerUps(Engine& engine, const GameSceneSettings::PowerUps& settings) {
    auto* manager = engine.CreateObject("PowerUpsManager")->AddComponent<PowerUpsManager>();
    static_cast<PowerUpsManagerSettings&>(*manager) = settings.manager;
    for (Pickup::Kind kind : settings.pickups) manager->powerUpPrefabs.emplace_back(BuildPickupTemplate(engine, kind));
    return manager;
}

// The device tier, worked out as the first scene comes up: once a process, since the boot scene loads once.
void BuildDeviceInfo(Engine& engine, const DeviceInfoSettings& settings) {
    auto* device = engine.CreateObject("DeviceInfo")->AddComponent<deviceinfo>();
    static_cast<DeviceInfoSettings&>(*device) = settings;
}

// A clip of the content, loaded (once a process) by the audio service; named in the event log by its file's name.
AudioClip LoadClip(const std::string& path, ClipKind kind) {
    AudioService* audio = AudioService::Current();
    if (!audio) return {};
    const std::filesystem::path file = AssetFolder() / path;
    return audio->Load(file.stem().string(), file.string(), kind);
}

AudioSource* AddSource(GameObject* object, AudioClip clip, float volume, bool loop = false) {
    auto* source = object->AddComponent<AudioSource>();
    source->clip = clip;
    source->volume = volume;
    source->loop = loop;
    return source;
}

// The sound manager with its sources and clips, and the interface's click.
void BuildSounds(Engine& engine, const GameSceneSettings::Sound& s) {
    GameObject* object = engine.CreateObject("SoundManager");
    const AudioClip menu = LoadClip(s.menuMusic, ClipKind::Music);
    AddSource(object, AudioClip{}, s.musicVolume, true);
    auto* sounds = object->AddComponent<SoundManager>();
    sounds->ItemPickup = LoadClip(s.ItemPickup, ClipKind::Effect);
    sounds->catchPlayer = LoadClip(s.catchPlayer, ClipKind::Effect);
    sounds->GuardStartRun = LoadClip(s.GuardStartRun, ClipKind::Effect);
    sounds->stumbleGuard = LoadClip(s.stumbleGuard, ClipKind::Effect);
    sounds->crash = LoadClip(s.crash, ClipKind::Effect);
    sounds->shakeCan = LoadClip(s.shakeCan, ClipKind::Effect);
    sounds->CanSpray = LoadClip(s.CanSpray, ClipKind::Effect);
    sounds->SaveDeath = LoadClip(s.SaveDeath, ClipKind::Effect);
    sounds->MissionComp = LoadClip(s.MissionComp, ClipKind::Effect);
    sounds->_music = menu;
    sounds->Effectsource = AddSource(engine.CreateObject("EffectSource", object), AudioClip{}, s.effectVolume);
    sounds->UISource = AddSource(engine.CreateObject("UISource", object), AudioClip{}, s.effectVolume);
    sounds->menuSoundAudioSource = AddSource(engine.CreateObject("MenuMusic", object), menu, s.musicVolume, true);
    // The gameplay track plays while its object is active: off until a run starts.
    GameObject* gameplay = engine.CreateObject("GameplayMusic", object);
    gameplay->SetActive(false);
    AudioSource* gameplaySource = AddSource(gameplay, LoadClip(s.gameplayMusic, ClipKind::Music), s.musicVolume, true);
    gameplaySource->playOnActivate = true;
    sounds->gameplaySoundAudioSource = gameplaySource;
    sounds->endingSoundAudioSource = AddSource(engine.CreateObject("EndingMusic", object),
                                               LoadClip(s.endingMusic, ClipKind::Music), s.musicVolume, true);
    sounds->powerUpStrtaedSound = AddSource(engine.CreateObject("PowerUpStarted", object),
                                            LoadClip(s.powerUpStarted, ClipKind::Effect), s.effectVolume);
    sounds->powerUpEndedSound = AddSource(engine.CreateObject("PowerUpEnded", object),
                                          LoadClip(s.powerUpEnded, ClipKind::Effect), s.effectVolume);

    GameObject* clicks = engine.CreateObject("ButtonSound");
    auto* button = clicks->AddComponent<SoundManageer>();
    button->buttonSound = AddSource(clicks, LoadClip(s.button, ClipKind::Effect), s.effectVolume);
}

void BuildGameScene(Engine& engine, const GameSceneSettings& game) {
    // First, so the sound components are there for every creation hook that calls them.
    BuildSounds(engine, game.sound);

    // The start area's floor, behind the first patch.
    GameObject* startFloor = engine.CreateObject("StartFloor");
    startFloor->tag = "Floor";
    startFloor->layer = kGroundLayer;
    const StartAreaSettings& start = game.track.start;
    startFloor->transform.SetLocalPosition({0.0f, -0.5f, start.startZ * 0.5f});
    startFloor->AddComponent<BoxCollider>()->SetSize({start.width, 1.0f, -start.startZ});
    AddLook(startFloor, "track", {0.55f, 0.5f, 0.46f}, {start.width, 1.0f, -start.startZ});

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
    std::vector<Ref<GameObject>> runModels;
    for (int i = 0; i < GameController::kCharacterCount; ++i) {
        constexpr const char* kNames[] = {"Character0", "Character1", "Character2"};
        GameObject* model = engine.CreateObject(kNames[i], runnerObject);
        AddCharacterLook(model, i);
        model->SetActive(i == 0);
        runModels.emplace_back(model);
    }
    runner->bcol = hitVolume;
    AddSource(runnerObject, AudioClip{}, game.sound.effectVolume);
    for (const std::string& path : game.sound.runnerClips) runner->clips.push_back(LoadClip(path, ClipKind::Effect));
    runner->coinSound = AddSource(engine.CreateObject("CoinSound", runnerObject),
                                  LoadClip(game.sound.coin, ClipKind::Effect), game.sound.coinVolume);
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
    AddPowerUpParts(engine, runnerObject, *runner);

    // The guard, behind the runner's start; it only moves as the runner tells it.
    GameObject* guardObject = engine.CreateObject("Guard");
    guardObject->tag = "Nothing";
    guardObject->transform.SetLocalPosition({0.0f, 0.0f, r.position.z - 3.0f});
    auto* guardAnimator = guardObject->AddComponent<Animator>();
    guardAnimator->SetController(game.guardAnimation);
    AddSource(guardObject, AudioClip{}, game.sound.effectVolume);
    auto* guard = guardObject->AddComponent<FollowGuard>();
    guard->guardAnimator = guardAnimator;
    guard->Guard = guardObject;
    runner->guard = guard;
    // Its figure and boots: solid when close behind; dropped back, an outline of the figure that the runner's legs
    // and feet show through (art/FigureLooks.cpp), drawn solid too, so it costs no blending.
    auto* guardLook = guardObject->AddComponent<ChangeGuardMaterial>();
    guardLook->normalMaterial = RenderMaterial{{0.16f, 0.22f, 0.48f}, 1.0f};
    guardLook->transparentMaterial = RenderMaterial{{0.16f, 0.22f, 0.48f}, 1.0f};
    guardLook->transparentVariant = kGuardDroppedBack;
    Renderable* guardBody = AddLook(guardObject, "guard", glm::vec3(1.0f), {0.9f, 2.0f, 0.6f});
    guardLook->FollowerRenderer = guardBody;
    for (int i = 0; i < 2; ++i) {
        GameObject* shoe = engine.CreateObject(i == 0 ? "Shoe1" : "Shoe2", guardObject);
        Renderable* boot = AddLook(shoe, "guardBoot", guardLook->normalMaterial.color, {0.0f, 2.0f, 0.0f});
        boot->variant = static_cast<uint8_t>(i);
        (i == 0 ? guardLook->shoes1 : guardLook->shoes2) = boot;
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
    camera->cullingMask = ~LayerBit(kMenuStageLayer);
    auto* shake = cameraObject->AddComponent<CameraShake>();
    auto* follow = rig->AddComponent<CameraFollow>();
    follow->childCameraObject = camera;
    follow->Player = runnerObject;
    follow->TopPoint = topPoint;
    follow->StartPoint = startPoint;
    static_cast<CameraFollowSettings&>(*follow) = c.follow;
    // The follow camera leaves the rig alone during a jet flight; this keeps it behind and above the flyer.
    auto* jetFollow = rig->AddComponent<JetCameraFollow>();
    jetFollow->follow = follow;
    jetFollow->runner = runner;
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
        AddLook(tower, "building", {0.55f, 0.6f, 0.7f}, {b[1], b[2], b[1]});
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
    controller->gameplayChracters = runModels;
    // The menus' figures of the characters, as the run shows them: idle, with a shadow at their feet.
    MenuStaging staging;
    staging.layer = kMenuStageLayer;
    staging.dressFigure = [&engine, &game](GameObject& figure, int number) {
        AddCharacterLook(&figure, number);
        figure.AddComponent<Animator>()->SetController(game.runnerAnimation);
        GameObject* shadow = engine.CreateObject("Shadow", &figure);
        shadow->transform.SetLocalPosition({0.0f, 0.01f, 0.0f});
        AddLook(shadow, "shadow", glm::vec3(0.0f), {1.1f, 0.0f, 1.1f}, 0.35f);
    };
    PowerUpsManager* powerUps = BuildPowerUps(engine, game.powerUps);
    powerUps->playerCharacter = runner;
    powerUps->gameController = controller;
    UIManager& menus = BuildMenus(engine, *game.menus, *controller, *camera, powerUps, staging);
    // The running power-ups' bars stack from the first place, in the order magnet, double coins, jet pack, power
    // shoes, hoverboard, wherever the layout put them.
    if (powerUps->magnetUI && powerUps->magnetUI->Parent()) {
        auto* stack = powerUps->magnetUI->Parent()->AddComponent<StackShown>();
        for (const Ref<GameObject>* bar : {&powerUps->magnetUI, &powerUps->coins2XUI, &powerUps->jetsUI,
                                           &powerUps->shoesUI, &powerUps->hoverboardUI}) {
            if (*bar) stack->panels.emplace_back((*bar)->GetComponent<UiRect>());
        }
        if (UiRect* place = powerUps->magnetUI->GetComponent<UiRect>()) stack->first = place->position;
    }

    // The endless track: patch templates from content, cloned and recycled by the generator.
    auto* generator = engine.CreateObject("EnvironmentGenerator")->AddComponent<EnvironmentGenerator>();
    powerUps->_EvnrionmentGenerator = generator;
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
    bend->pivotObject = cameraObject;  // until the roster puts it on the played runner's head
    controller->curveWorldController = bend;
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
    AddLook(shadow, "shadow", glm::vec3(0.0f), {1.1f, 0.0f, 1.1f}, 0.35f);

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
    RegisterGameArt();
    ContentReader reader = ContentReader::FromText(text, source);
    return ReadGameScene(reader, game, error);
}

std::optional<SceneContent> LoadSceneContent(std::string& error) {
    RegisterStateEnterBehaviour();
    RegisterGameArt();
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
    engine.RegisterScene(kBootScene, "boot", [content](Engine& e) {
        BuildDeviceInfo(e, content->device);
        BuildLoader(e, "Boot", content->boot);
    });
    engine.RegisterScene(kLoadingScene, "loading",
                         [content](Engine& e) { BuildLoader(e, "Loading", content->loading); });
    engine.RegisterScene(kGameSceneIndex, "game", [content](Engine& e) { BuildGameScene(e, content->game); });
}

}  // namespace lr
