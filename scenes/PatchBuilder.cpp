/*
 * Turns one patch definition into a template object tree for the track. BuildPatchTemplate creates
 * the root with its ObstacleManager first, because later steps hand that manager the obstacle
 * groups, vehicles, scenery and power-up spot they make. The helpers above it each add one kind of
 * content under a parent: coloured looks, box colliders, vehicles, coin rows, scenery. Child
 * positions are local to their parent, with z running from 0 at the patch's start to its length at
 * the end. Triggers are joined to what they act on by pointers set here, so the target component
 * has to exist before its trigger is filled in.
 */
#include "scenes/PatchBuilder.h"

#include <cmath>

#include "game/Layers.h"
#include "pickups/Coins.h"
#include "pickups/CoinsRotation.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/render/Renderable.h"
#include "world/BusCarMovementDynamic.h"
#include "world/DestroyEnvironment.h"
#include "world/DisableBusCarMovement.h"
#include "world/EnableDisableAnimator.h"
#include "world/EnvironmentGenerator.h"
#include "world/ObstacleManager.h"
#include "world/OpenGates.h"
#include "world/StopVehiclesOnCollision.h"
#include "world/TrackLegthCalculator.h"
#include "world/TutorialManagerCollider.h"

namespace lr {
namespace {

// Lanes, triggers and scenery are laid out around x = 0, so the track's edges lie at -4.5 and 4.5.
constexpr float kTrackWidth = 9.0f;
constexpr float kFloorThickness = 1.0f;

// The position is relative to the parent, so an offset already applied to the parent must not be
// added again.
GameObject* Child(Engine& engine, GameObject* parent, const char* name, glm::vec3 localPosition = glm::vec3(0.0f)) {
    GameObject* child = engine.CreateObject(name, parent);
    child->transform.SetLocalPosition(localPosition);
    return child;
}

// What the renderer draws for the object: a look of the game's art (art/) by name, a flat colour, a size in the
// object's own units.
void AddLook(GameObject* object, std::string_view look, glm::vec3 color, glm::vec3 size = glm::vec3(1.0f)) {
    auto* renderable = object->AddComponent<Renderable>();
    renderable->look = RenderRegistry::Shared().Look(look);
    renderable->color = color;
    renderable->size = size;
}

// The look of each obstacle kind.
std::string_view LookOf(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Train: return "train";
        case ObstacleKind::MovingTrain: return "movingTrain";
        case ObstacleKind::Bus: return "bus";
        case ObstacleKind::Bush: return "bush";
        case ObstacleKind::LowBarrier: return "lowBarrier";
        case ObstacleKind::HighBarrier: return "highBarrier";
        case ObstacleKind::Ramp: return "ramp";
    }
    // Reached only by a value outside the enumerators. With no default case in the switch,
    // compilers can warn when a new kind is added without a look.
    return "lowBarrier";
}

glm::vec3 ColorOf(ObstacleKind kind) {
    switch (kind) {
        case ObstacleKind::Train: return {0.74f, 0.17f, 0.15f};
        case ObstacleKind::MovingTrain: return {0.16f, 0.42f, 0.78f};
        case ObstacleKind::Bus: return {0.98f, 0.74f, 0.12f};
        case ObstacleKind::Bush: return {0.24f, 0.58f, 0.2f};
        case ObstacleKind::LowBarrier: return {0.86f, 0.14f, 0.12f};
        case ObstacleKind::HighBarrier: return {0.96f, 0.8f, 0.1f};
        case ObstacleKind::Ramp: return {0.56f, 0.6f, 0.66f};
    }
    return glm::vec3(1.0f);
}

// Solid unless trigger is set. The size is in the object's own units and the centre is left alone,
// so a caller that needs an offset box sets it on the returned collider.
BoxCollider* AddBox(GameObject* object, glm::vec3 size, bool trigger = false) {
    auto* box = object->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return box;
}

// A moving vehicle: a kinematic body driven by its movement component, a front volume that stops it at obstacles,
// and a start trigger across the track.
BusCarMovementDynamic* AddVehicle(Engine& engine, GameObject* group, GameObject* vehicle, const ObstacleDef& def,
                                  const ObstacleBox& box) {
    auto* body = vehicle->AddComponent<RigidBody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* movement = vehicle->AddComponent<BusCarMovementDynamic>();
    // The component refers to itself here, and the front volume and start trigger below get the
    // same pointer, so all three act on one movement.
    movement->vehicleMovemntScript = movement;
    movement->x = 0;
    movement->y = 0;
    // Negative z is towards the approaching runner. The speed is rounded to a whole number, halves
    // away from zero: 12.6 gives -13, 7.5 gives -8, and anything under 0.5 gives 0.
    movement->z = -static_cast<int>(std::lround(def.speed));
    // A time limit of zero or less means the vehicle has no timed stop.
    movement->isTimeBasedStop = def.timeLimit > 0.0f;
    movement->timeToDisable = def.timeLimit;
    movement->shouldStopOnHit = def.stopOnHit;
    movement->SetEnabled(false);  // standing until the runner crosses its trigger

    // Just ahead of the leading face. For a vehicle 10 long the centre is at -5.3 and the volume
    // spans -5.55 to -5.05, so it clears the vehicle's own box by 0.05. At 80% of the width and
    // height it also stays inside the vehicle's outline.
    GameObject* front = Child(engine, vehicle, "Front", {0.0f, 0.0f, -box.size.z * 0.5f - 0.3f});
    AddBox(front, {box.size.x * 0.8f, box.size.y * 0.8f, 0.5f}, true);
    front->AddComponent<StopVehiclesOnCollision>()->vehicleMovemntScript = movement;

    // A child of the group rather than of the vehicle, so it stays in place when the vehicle
    // moves, and triggerZ is measured from the patch's start.
    GameObject* trigger = Child(engine, group, "VehicleTrigger", {0.0f, 1.5f, def.triggerZ});
    AddBox(trigger, {kTrackWidth, 3.0f, 0.5f}, true);
    trigger->AddComponent<DisableBusCarMovement>()->vehicleMovemntScript = movement;
    return movement;
}

// A row of coins, spun by the row. Each coin is a trigger box (Coins) with its visible coin as the first child and
// the second coin of a double-coins pair, hidden, as the second.
void AddCoinRow(Engine& engine, GameObject* parent, const CoinRowDef& row) {
    constexpr glm::vec3 kCoinColor{1.0f, 0.78f, 0.16f};
    constexpr glm::vec3 kCoinSize{0.75f, 0.75f, 0.12f};
    // Wide and deep enough that no runner passes through between two physics steps, the jet pack's speed included.
    constexpr glm::vec3 kBoxSize{1.0f, 1.0f, 1.2f};
    GameObject* coins = Child(engine, parent, "CoinRow");
    auto* spin = coins->AddComponent<CoinsRotation>();
    for (int i = 0; i < row.count; ++i) {
        float y = row.y;
        // The count check keeps the division below from being by zero; a single coin stays at the
        // row's height.
        if (row.arc && row.count > 1) {
            // A jump's arc: 2 units up at the middle of the row.
            const float t = static_cast<float>(i) / static_cast<float>(row.count - 1);
            // For five coins t is 0, 0.25, 0.5, 0.75 and 1, which adds 0, 1.5, 2, 1.5 and 0. An
            // even count has no coin at the very top: with four, the middle two rise about 1.78.
            y += 8.0f * t * (1.0f - t);
        }
        GameObject* coin = Child(engine, coins, "Coin", {row.lane, y, row.z + row.spacing * static_cast<float>(i)});
        coin->tag = "Coin";
        coin->layer = kCollectibleLayer;
        AddBox(coin, kBoxSize, true);
        GameObject* model = Child(engine, coin, "CoinModel");
        AddLook(model, "coin", kCoinColor, kCoinSize);
        GameObject* pair = Child(engine, coin, "CoinPair");
        AddLook(pair, "coin", kCoinColor, kCoinSize);
        // Both coins sit at the same spot, so the pair starts inactive and only the first shows.
        pair->SetActive(false);
        auto* collect = coin->AddComponent<Coins>();
        collect->childCoin = model;
        collect->childCoin1 = pair;
        spin->coinsInList.emplace_back(coin);
    }
}

// The first switch places and scales the piece, the second gives it its look. Looks keep their
// unit size here, so the transform's scale alone sets the dimensions.
void AddScenery(Engine& engine, GameObject* parent, const SceneryDef& def, ObstacleManager& manager) {
    GameObject* piece = nullptr;
    switch (def.kind) {
        case SceneryDef::Kind::Building:
            // The centre is 8.5 from the middle and the building 6 wide, so it covers 5.5 to 11.5
            // and leaves 1 unit beside the track. Half the height puts its foot at ground level,
            // and def.z is its near end.
            piece = Child(engine, parent, "Building",
                          {def.side * (kTrackWidth * 0.5f + 4.0f), def.height * 0.5f, def.z + def.length * 0.5f});
            piece->transform.SetLocalScale({6.0f, def.height, def.length});
            break;
        case SceneryDef::Kind::Bridge:
            // The height is that of the deck's centre; the deck is 1 thick, so its underside is
            // half a unit lower. It reaches 4 units past each edge of the track.
            piece = Child(engine, parent, "Bridge", {0.0f, def.height, def.z + def.length * 0.5f});
            piece->transform.SetLocalScale({kTrackWidth + 8.0f, 1.0f, def.length});
            break;
        case SceneryDef::Kind::Pole:
            // Unlike the other two kinds, def.z is the pole's centre, not its near end.
            piece = Child(engine, parent, "Pole", {def.side * (kTrackWidth * 0.5f + 0.5f), def.height * 0.5f, def.z});
            piece->transform.SetLocalScale({0.3f, def.height, 0.3f});
            break;
    }
    piece->tag = "Nothing";
    // Buildings get one of a few facade colours, picked by where they stand so a patch always looks the same.
    constexpr glm::vec3 kFacades[] = {
        {0.8f, 0.71f, 0.6f}, {0.6f, 0.65f, 0.72f}, {0.82f, 0.6f, 0.5f}, {0.68f, 0.74f, 0.64f}, {0.88f, 0.84f, 0.76f}};
    switch (def.kind) {
        case SceneryDef::Kind::Building: {
            // The absolute value keeps the index from going negative, and the 5 must match the
            // number of facades. With z 20, side -1 and height 12 the sum is 149, which picks
            // entry 4.
            const int pick = static_cast<int>(std::abs(def.z * 7.0f + def.side * 3.0f + def.height)) % 5;
            AddLook(piece, "building", kFacades[pick]);
            break;
        }
        case SceneryDef::Kind::Bridge: AddLook(piece, "bridge", {0.66f, 0.65f, 0.63f}); break;
        case SceneryDef::Kind::Pole: AddLook(piece, "pole", {0.36f, 0.37f, 0.41f}); break;
    }
    // The two flags are independent, so a piece can be in both lists.
    if (def.hideInJet) manager.hideObjectsInJet.emplace_back(piece);
    if (def.lowEnd) manager.disableEnvThingsForLowEndDev.emplace_back(piece);
}

}  // namespace

GameObject* BuildPatchTemplate(Engine& engine, const PatchDef& patch, const PatchAnimations& animations) {
    GameObject* root = engine.CreateTemplate(patch.name);
    auto* manager = root->AddComponent<ObstacleManager>();
    // The patch's contents sit below its root by the height at which patches are laid.
    GameObject* geometry = Child(engine, root, "Length", {0.0f, -EnvironmentGenerator::kLaidY, 0.0f});
    {
        auto* box = AddBox(geometry, {kTrackWidth, 1.0f, patch.length});
        // Runs the box from z = 0 to the patch's length, with its top at ground level.
        box->SetCenter({0.0f, -0.5f, patch.length * 0.5f});
        box->SetEnabled(false);  // only measured, never collided with
        geometry->AddComponent<TrackLegthCalculator>()->trackingCollider = box;
    }
    // For direct children of the root only. Whatever hangs below those children inherits the
    // offset.
    const glm::vec3 base(0.0f, -EnvironmentGenerator::kLaidY, 0.0f);

    GameObject* recycle = Child(engine, root, "Recycle", base + glm::vec3(0.0f, 2.0f, patch.recycleTriggerZ));
    AddBox(recycle, {kTrackWidth + 4.0f, 14.0f, 0.5f}, true);
    recycle->AddComponent<DestroyEnvironment>()->_obstacleManager = manager;

    // Lowered by half its thickness so the surface the runner stands on is at height 0.
    GameObject* floor =
        Child(engine, root, "Floor", base + glm::vec3(0.0f, -kFloorThickness * 0.5f, patch.length * 0.5f));
    floor->tag = "Floor";
    floor->layer = kGroundLayer;
    AddBox(floor, {kTrackWidth, kFloorThickness, patch.length});
    AddLook(floor, "track", {0.55f, 0.5f, 0.46f}, {kTrackWidth, kFloorThickness, patch.length});

    // The index is the PatchGroup value, so this array, the names, the vehicle lists and
    // patch.groups must keep the same order. A null list means the group's vehicles are not handed
    // to the manager.
    GameObject* groups[5] = {};
    const char* groupNames[5] = {"Starting", "Easy", "Medium", "Hard", "Always"};
    std::vector<Ref<BusCarMovementDynamic>>* vehicleLists[5] = {nullptr, &manager->easyDynamicObstacles,
                                                                &manager->mediumDynamicObstacles,
                                                                &manager->hardDynamicObstacles, nullptr};
    for (size_t g = 0; g < 5; ++g) {
        groups[g] = Child(engine, root, groupNames[g], base);
        for (const ObstacleDef& def : patch.groups[g]) {
            const ObstacleBox box = BoxOf(def);
            GameObject* obstacle = Child(engine, groups[g], KindName(def.kind), box.center);
            obstacle->tag = box.tag;
            obstacle->layer = kObstacleLayer;
            if (box.pitchDegrees != 0.0f) obstacle->transform.SetLocalEulerDegrees({box.pitchDegrees, 0.0f, 0.0f});
            AddBox(obstacle, box.size);
            // The size goes to the collider and the look, not to the transform's scale. AddVehicle
            // relies on this: it offsets the front volume in plain units, which a scaled parent
            // would stretch.
            AddLook(obstacle, LookOf(def.kind), ColorOf(def.kind), box.size);
            if (IsVehicle(def.kind)) {
                BusCarMovementDynamic* movement = AddVehicle(engine, groups[g], obstacle, def, box);
                if (vehicleLists[g]) vehicleLists[g]->emplace_back(movement);
            }
        }
    }
    // The fifth group, Always, is not given to the manager. Groups are created even when empty, so
    // these four are set for every patch.
    manager->startingObstacles = groups[0];
    manager->easyObstacles = groups[1];
    manager->mediumObstacles = groups[2];
    manager->hardObstacles = groups[3];

    GameObject* looseCoins = Child(engine, root, "Coins", base);
    for (const CoinRowDef& row : patch.coins) {
        // Coins of a group hang under that group's object, next to its obstacles; the rest go
        // under a separate object the manager isn't given.
        GameObject* parent = row.group == PatchGroup::Always ? looseCoins : groups[static_cast<size_t>(row.group)];
        AddCoinRow(engine, parent, row);
    }

    // Only a marker for a position, without components. A patch that names no spot leaves the
    // manager's field as it was.
    if (patch.powerup) manager->powerupTransforms = Child(engine, root, "PowerUp", base + *patch.powerup);

    GameObject* scenery = Child(engine, root, "Scenery", base);
    for (const SceneryDef& def : patch.scenery) AddScenery(engine, scenery, def, *manager);

    GameObject* gates = Child(engine, root, "Gates", base);
    for (const GateDef& def : patch.gates) {
        // The trigger sits a little before the gate, so it swings as the runner arrives.
        GameObject* gate = Child(engine, gates, "Gate", {def.lane, 0.0f, def.z});
        gate->tag = "Nothing";
        auto* animator = gate->AddComponent<Animator>();
        animator->SetController(animations.gate);
        // A child of the gate, so it shares the gate's lane: 2.6 wide, not the whole track. A gate
        // at z 40 has its trigger at 36.
        GameObject* trigger = Child(engine, gate, "GateTrigger", {0.0f, 1.5f, -4.0f});
        AddBox(trigger, {2.6f, 3.0f, 0.5f}, true);
        auto* opener = trigger->AddComponent<OpenGates>();
        opener->gateAnimator = animator;
        opener->isOpen = def.open;
        opener->animationName = "Open";
    }
    for (const PropDef& def : patch.props) {
        GameObject* prop = Child(engine, gates, "Prop", {def.side * (kTrackWidth * 0.5f + 1.0f), 0.0f, def.z});
        prop->tag = "Nothing";
        auto* animator = prop->AddComponent<Animator>();
        animator->SetController(animations.prop);
        // A prop that doesn't stay on starts with its animator off. The trigger's component below
        // gets the same flag, so the two agree from the start.
        animator->SetEnabled(def.staysOn);
        // A sibling of the prop, not a child: the prop stands 1 unit outside the track, while the
        // trigger must be centred on it to span all lanes, 6 units ahead.
        GameObject* trigger = Child(engine, gates, "PropTrigger", {0.0f, 1.5f, def.z - 6.0f});
        AddBox(trigger, {kTrackWidth, 3.0f, 0.5f}, true);
        auto* player = trigger->AddComponent<EnableDisableAnimator>();
        player->refferenceAnimator = animator;
        player->isAnimationStart = def.staysOn;
        player->animationName = "Play";
    }

    GameObject* lessons = Child(engine, root, "Lessons", base);
    for (const LessonDef& def : patch.lessons) {
        GameObject* volume = Child(engine, lessons, LessonKindName(def.kind), {0.0f, 1.5f, def.z + def.length * 0.5f});
        volume->tag = "Nothing";
        AddBox(volume, {kTrackWidth, 3.0f, def.length}, true);
        auto* lesson = volume->AddComponent<TutorialManagerCollider>();
        // The kind sets at most one of these seven flags. CloseAll maps to disableAllInputs and
        // OpenAll to isDoubleTap; canGiveInputt comes from the definition whatever the kind.
        lesson->isLeft = def.kind == LessonDef::Kind::Left;
        lesson->isRight = def.kind == LessonDef::Kind::Right;
        lesson->isUp = def.kind == LessonDef::Kind::Up;
        lesson->isDown = def.kind == LessonDef::Kind::Down;
        lesson->disableAllInputs = def.kind == LessonDef::Kind::CloseAll;
        lesson->isDoubleTap = def.kind == LessonDef::Kind::OpenAll;
        lesson->isFinish = def.kind == LessonDef::Kind::Finish;
        lesson->canGiveInputt = def.canGiveInput;
    }
    return root;
}

}  // namespace lr
