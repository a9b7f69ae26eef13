#pragma once
// The game with its renderer: in a window with real input and real frame times, or headless with every frame drawn
// offscreen (--headless --render), or headless up to one screenshot (--screenshot FILE --at S).

#include <filesystem>

#include "app/Options.h"
#include "scenes/GameScenes.h"

namespace lr {

// Runs until the player quits (window) or the run's time is up; returns the process exit code.
int RunWithRenderer(const Options& options, SceneContent content, const std::filesystem::path& profileFolder);

}  // namespace lr
