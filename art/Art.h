#pragma once
// The game's art: its meshes, its looks (what each kind of thing in the world is drawn as), the figure poses the
// animation content names, the backdrop around the track and the interface's icons, registered with the engine's
// registries (RenderRegistry::Shared, IconRegistry::Shared). Each piece lives in a file of its own in this folder.
//
// Registered before the content is read, since content names looks, poses and icons and is checked against them
// when it loads. The renderer builds the meshes when it starts, so a run without one pays nothing for them.

namespace lr {

// Registers every piece of the game's art, once per process; later calls do nothing.
void RegisterGameArt();

}  // namespace lr
