#pragma once
// Where content is read from, and the files content names: an animation controller is named by its path inside the
// assets folder ("animation/runner.json").

#include <filesystem>
#include <memory>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/content/ContentReader.h"

namespace lr {

// The folder content is read from: $LANERUNNER_ASSETS if set, else the assets folder the game was built with.
std::filesystem::path AssetFolder();

// A file named by `entry` (or `fallback` when it is missing): a relative path inside the assets folder, never one
// that leaves it. A bad one is reported at the entry and gives an empty path.
std::string AssetPath(const ContentEntry& entry, std::string fallback);

// The animation controller of the file named by `entry` (or `fallback`); a fault in that file is reported at the
// entry. Null on any fault. The poses it names must be the game art's (the art is registered first); a `figure`'s
// controller names one for every state of its first layer.
std::shared_ptr<const AnimatorController> LoadController(const ContentEntry& entry, std::string fallback,
                                                         bool figure = false);

}  // namespace lr
