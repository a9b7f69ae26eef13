#pragma once
// The game with its renderer: in a window with real input and real frame times, or headless with every frame drawn
// offscreen (--headless --render), or headless up to one screenshot (--screenshot FILE --at S).

#include <filesystem>
#include <memory>

#include "app/Options.h"
#include "app/RunSession.h"
#include "scenes/GameScenes.h"

namespace lr {

// Runs until the player quits (window) or the run's time is up; returns the process exit code.
// `session` carries the command line's additions (the event log, a replay, the built-in players, the report): it
// has been prepared, and is begun and told of every frame here.
int RunWithRenderer(const Options& options, SceneContent content, const std::filesystem::path& profileFolder,
                    RunSession& session);

#ifdef __EMSCRIPTEN__
// The game in a browser page: opens it and hands its loop to the page's animation frames, then returns at once
// (0, or 1 with a message when it cannot start). The game owns `session` from here on.
int StartInBrowser(const Options& options, SceneContent content, const std::filesystem::path& profileFolder,
                   std::unique_ptr<RunSession> session);
#endif

}  // namespace lr
