// The scene settings, scenes/game.json and scenes/loading.json: any text in either is refused with one short line
// naming the file and entry, or the game starts on it, through the boot and loading scenes into the game scene, and
// plays a run for a few seconds. The first byte picks the file (even: game.json, odd: loading.json); the seeds are
// the shipped files behind that byte (scripts/fuzz.sh makes them).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GameHarness.h"
#include "game/GameController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lr;
    if (size == 0) return 0;
    const bool loading = data[0] & 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    SceneContent content = fuzz::ShippedContent();
    std::string error;
    const std::string source = loading ? "scenes/loading.json" : "scenes/game.json";
    const bool read = loading ? ParseLoadingSettings(text, source, content, error)
                              : ParseGameSettings(text, source, content.game, error);
    if (!read) {
        // One line naming a file (this one, or an animation controller it names), of bounded length.
        if (error.find(".json") == std::string::npos || error.find('\n') != std::string::npos || error.size() > 400) {
            std::abort();
        }
        return 0;
    }
    fuzz::Game game(content);
    game.driver.engine().LoadScene(kBootScene);
    game.driver.Step(150);  // the boot and loading scenes, into the game scene (2.5 s)
    if (GameController::manager) {
        GameController::manager->StartGame();
        game.driver.Step(240);
    }
    return 0;
}
