#include "scenes/PickupBuilder.h"

#include <string>

#include "game/Layers.h"
#include "pickups/DestroyPowerUpIfNotPicked.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Renderable.h"

namespace lr {
namespace {

constexpr glm::vec3 kTriggerSize{1.6f, 1.8f, 1.6f};
// The pass trigger: across all three lanes from wherever the pickup lies, tall enough for a runner on a roof or
// on the jet pack, a little past the pickup so a runner that takes it never reaches it.
constexpr glm::vec3 kPassSize{16.0f, 14.0f, 0.5f};
constexpr glm::vec3 kPassAt{0.0f, 3.0f, 2.5f};

// Each kind has a shape of its own (art/PickupLook.cpp), so it is told apart without its colour.
const char* LookOf(Pickup::Kind kind) {
    switch (kind) {
        case Pickup::Kind::JetPack: return "jetPackPickup";
        case Pickup::Kind::Hoverboard: return "hoverboardPickup";
        case Pickup::Kind::PowerShoes: return "powerShoesPickup";
        case Pickup::Kind::DoubleCoins: return "doubleCoinsPickup";
        case Pickup::Kind::Magnet: return "magnetPickup";
        case Pickup::Kind::MysteryBox: return "mysteryBoxPickup";
        case Pickup::Kind::Keys:
        case Pickup::Kind::None: break;
    }
    return "keysPickup";
}

glm::vec3 ColorOf(Pickup::Kind kind) {
    switch (kind) {
        case Pickup::Kind::JetPack: return {0.95f, 0.45f, 0.12f};
        case Pickup::Kind::Hoverboard: return {0.2f, 0.75f, 0.95f};
        case Pickup::Kind::PowerShoes: return {0.3f, 0.85f, 0.3f};
        case Pickup::Kind::DoubleCoins: return {1.0f, 0.8f, 0.15f};
        case Pickup::Kind::Magnet: return {0.9f, 0.15f, 0.2f};
        case Pickup::Kind::MysteryBox: return {0.6f, 0.3f, 0.85f};
        case Pickup::Kind::Keys: return {0.25f, 0.4f, 0.95f};
        case Pickup::Kind::None: break;
    }
    return glm::vec3(1.0f);
}

}  // namespace

GameObject* BuildPickupTemplate(Engine& engine, Pickup::Kind kind) {
    GameObject* root = engine.CreateTemplate(std::string(Pickup::KindName(kind)) + "Pickup");
    root->layer = kCollectibleLayer;
    auto* box = root->AddComponent<BoxCollider>();
    box->SetSize(kTriggerSize);
    box->SetTrigger(true);
    root->AddComponent<Pickup>()->SetKind(kind);

    GameObject* look = engine.CreateObject("Look", root);
    auto* renderable = look->AddComponent<Renderable>();
    renderable->look = RenderRegistry::Shared().Look(LookOf(kind));
    renderable->color = ColorOf(kind);
    renderable->size = glm::vec3(1.0f);

    GameObject* pass = engine.CreateObject("PassTrigger", root);
    pass->transform.SetLocalPosition(kPassAt);
    auto* passBox = pass->AddComponent<BoxCollider>();
    passBox->SetSize(kPassSize);
    passBox->SetTrigger(true);
    pass->AddComponent<DestroyPowerUpIfNotPicked>();
    return root;
}

}  // namespace lr
