// The menu layout: any text either is refused with one short line naming the file and entry, or becomes the menus
// of a real game scene, which then runs through its first frames (the privacy panel, the main menu).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GameHarness.h"
#include "scenes/UiBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lr;
    const SceneContent& shipped = fuzz::ShippedContent();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::shared_ptr<const MenuLayout> layout = ParseMenuLayout(text, "fuzz.json", error);
    if (!layout) {
        if (error.rfind("fuzz.json", 0) != 0 || error.find('\n') != std::string::npos || error.size() > 400) {
            std::abort();
        }
        return 0;
    }
    SceneContent content = shipped;
    content.game.menus = std::move(layout);
    fuzz::Game game(content);
    game.driver.engine().LoadScene(kGameSceneIndex);
    game.driver.Step(90);
    return 0;
}
