#pragma once
// What the content fuzz targets share: the shipped content loaded once, the game on the headless driver, a quiet
// log. Each target changes one piece of content and plays the real game on it for some frames, so that a bad value
// shows wherever the game uses it, not only where it is read.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/headless/HeadlessDriver.h"
#include "scenes/GameScenes.h"

namespace lr::fuzz {

namespace fs = std::filesystem;

// A folder for the run, in memory where the system has a tmpfs; removed at exit.
inline const fs::path& ScratchFolder() {
    static const fs::path folder = [] {
        std::error_code error;
        const fs::path shm = "/dev/shm";
        std::string pattern =
            ((fs::is_directory(shm, error) ? shm : fs::temp_directory_path()) / "lr-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(ScratchFolder(), ignored);
        });
        return fs::path(pattern);
    }();
    return folder;
}

// Content problems are the loaders' answers, not findings: keep the log quiet.
inline void QuietLog() {
    static const bool quiet = [] {
        SetLogSink([](LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
}

// The shipped content, read once.
inline const SceneContent& ShippedContent() {
    static const SceneContent content = [] {
        QuietLog();
        std::string error;
        std::optional<SceneContent> loaded = LoadSceneContent(error);
        if (!loaded) std::abort();  // the shipped content must load
        return std::move(*loaded);
    }();
    return content;
}

// A headless game on `content`, its profile in the scratch folder, for the length of one input.
struct Game {
    explicit Game(const SceneContent& content) : driver(Config()) {
        RegisterScenes(driver.engine(), std::make_shared<const SceneContent>(content));
    }
    static HeadlessConfig Config() {
        HeadlessConfig config;
        config.services = true;
        config.profileFolder = ScratchFolder() / "profile";
        return config;
    }
    HeadlessDriver driver;
};

}  // namespace lr::fuzz
