// Track patches: any JSON either is refused with one short line naming the file and entry, or becomes a patch that
// the game builds, lays on its track and runs for a second.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GameHarness.h"
#include "game/GameController.h"
#include "scenes/PatchBuilder.h"
#include "world/EnvironmentGenerator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lr;
    const SceneContent& shipped = fuzz::ShippedContent();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::optional<PatchDef> patch = ParsePatch(text, "fuzz.json", error);
    if (!patch) {
        if (error.rfind("fuzz.json", 0) != 0 || error.find('\n') != std::string::npos || error.size() > 400) {
            std::abort();
        }
        return 0;
    }
    // One game for the whole run, never destroyed: the engine's process-wide tables go before a static would.
    static fuzz::Game& game = [&shipped]() -> fuzz::Game& {
        auto* made = new fuzz::Game(shipped);
        made->driver.engine().LoadScene(kGameSceneIndex);
        made->driver.Step(2);
        return *made;
    }();
    Engine& engine = game.driver.engine();
    const PatchAnimations animations{shipped.game.gateAnimation, shipped.game.propAnimation};
    GameObject* prefab = BuildPatchTemplate(engine, *patch, animations);
    GameObject* laid = engine.Instantiate(*prefab);
    laid->transform.SetPosition({0.0f, EnvironmentGenerator::kLaidY, 0.0f});
    laid->SetActive(true);
    game.driver.Step(60);
    engine.Destroy(laid);
    engine.Destroy(prefab);
    game.driver.Step(1);
    return 0;
}
