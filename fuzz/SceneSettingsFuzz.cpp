// The scene settings, assets/scenes/game.json and loading.json: any text in either either is refused with one short
// line naming the file and entry, or the game starts on it, through the boot and loading scenes into the game scene,
// and plays a run for a few seconds. The first byte picks the file (even: game.json, odd: loading.json); the seeds
// are the shipped files, read by fuzz/corpus/scene_settings/ through that byte.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "GameHarness.h"
#include "game/GameController.h"

namespace {

namespace fs = std::filesystem;

// A copy of the shipped assets the game reads ($LANERUNNER_ASSETS), whose scene files each input replaces.
const fs::path& Assets() {
    static const fs::path folder = [] {
        (void)lr::fuzz::ShippedContent();
        const fs::path copy = lr::fuzz::ScratchFolder() / "assets";
        fs::copy(LR_ASSET_DIR, copy, fs::copy_options::recursive);
        setenv("LANERUNNER_ASSETS", copy.c_str(), 1);
        return copy;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lr;
    if (size == 0) return 0;
    const fs::path& assets = Assets();
    const fs::path shipped = fs::path(LR_ASSET_DIR) / "scenes";
    const bool loading = data[0] & 1;
    fs::copy_file(shipped / "game.json", assets / "scenes" / "game.json", fs::copy_options::overwrite_existing);
    fs::copy_file(shipped / "loading.json", assets / "scenes" / "loading.json", fs::copy_options::overwrite_existing);
    {
        std::ofstream file(assets / "scenes" / (loading ? "loading.json" : "game.json"), std::ios::binary);
        file.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    std::string error;
    std::optional<SceneContent> content = LoadSceneContent(error);
    if (!content) {
        const std::string file = loading ? "scenes/loading.json" : "scenes/game.json";
        if (error.find(file) == std::string::npos || error.find('\n') != std::string::npos || error.size() > 300) {
            std::abort();
        }
        return 0;
    }
    fuzz::Game game(*content);
    game.driver.engine().LoadScene(kBootScene);
    game.driver.Step(150);  // boot and loading scenes, into the game scene (2.5 s)
    if (GameController::manager) {
        GameController::manager->StartGame();
        game.driver.Step(240);
    }
    return 0;
}
