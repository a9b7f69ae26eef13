#pragma once
// What the offscreen picture tools (lr_lookshots, lr_panelshots) open before their first shot: the output folder,
// the game's content and an offscreen window of the size asked for. Each failure is one line on standard error with
// the tool's name.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdl/GlWindow.h"
#include "scenes/GameScenes.h"

namespace lr {

struct OffscreenSetup {
    std::shared_ptr<const SceneContent> content;
    std::unique_ptr<GlWindow> window;
};

// 0 when everything is open, else the exit status the tool should end with.
inline int OpenOffscreen(const char* tool, const std::filesystem::path& out, glm::ivec2 size, OffscreenSetup& setup) {
    std::error_code made;
    std::filesystem::create_directories(out, made);
    std::string error;
    std::optional<SceneContent> loaded = LoadSceneContent(error);
    if (!loaded) {
        std::fprintf(stderr, "%s: bad content: %s\n", tool, error.c_str());
        return 1;
    }
    setup.content = std::make_shared<const SceneContent>(std::move(*loaded));
    GlWindowConfig windowConfig;
    windowConfig.size = size;
    windowConfig.offscreen = true;
    setup.window = GlWindow::Create(windowConfig, error);
    if (!setup.window) {
        std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace lr
