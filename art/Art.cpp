#include "art/Art.h"

#include "platform/gui/UiIcons.h"
#include "platform/render/RenderRegistry.h"

namespace lr {

// The pieces of the game's art, each in its own file. Meshes are drawn in the order they are registered (the solid
// ones and the see-through ones alike), so the order of this list is the order batches are drawn in; a new piece
// goes at its end.
void RegisterShapes(RenderRegistry& registry);
void RegisterTrackLook(RenderRegistry& registry);
void RegisterBuildingLook(RenderRegistry& registry);
void RegisterBridgeLook(RenderRegistry& registry);
void RegisterPoleLook(RenderRegistry& registry);
void RegisterVehicleLooks(RenderRegistry& registry);
void RegisterBushLook(RenderRegistry& registry);
void RegisterBarrierLooks(RenderRegistry& registry);
void RegisterRampLook(RenderRegistry& registry);
void RegisterCoinLook(RenderRegistry& registry);
void RegisterPickupLook(RenderRegistry& registry);
void RegisterShadowLook(RenderRegistry& registry);
void RegisterSparks(RenderRegistry& registry);
void RegisterBackdrop(RenderRegistry& registry);
void RegisterFigureLooks(RenderRegistry& registry);
void RegisterPowerUpLooks(RenderRegistry& registry);
void RegisterIcons(IconRegistry& registry);

namespace {

using Piece = void (*)(RenderRegistry&);
constexpr Piece kPieces[] = {
    RegisterShapes,   RegisterTrackLook,    RegisterBuildingLook, RegisterBridgeLook,
    RegisterPoleLook, RegisterVehicleLooks, RegisterBushLook,     RegisterBarrierLooks,
    RegisterRampLook, RegisterCoinLook,     RegisterPickupLook,   RegisterShadowLook,
    RegisterSparks,   RegisterBackdrop,     RegisterFigureLooks,  RegisterPowerUpLooks,
};

}  // namespace

void RegisterGameArt() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (const Piece piece : kPieces) piece(RenderRegistry::Shared());
    RegisterIcons(IconRegistry::Shared());
}

}  // namespace lr
