#pragma once
// What the pieces of the game's art share. Each piece (a file of this folder) registers its meshes and looks with
// the RenderRegistry; see art/Art.cpp for the list.

#include "platform/render/RenderRegistry.h"

namespace lr {

// A look that draws `mesh`, a unit shape (-0.5..0.5 on each axis), scaled to the Renderable's size.
LookDrawer PlainLook(MeshId mesh);

// The unit cube ("box", art/Shapes.cpp): figure segments, piers, the pole's arm.
MeshId BoxMesh(const RenderRegistry& registry);

}  // namespace lr
