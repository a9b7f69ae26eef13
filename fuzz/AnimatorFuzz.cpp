// Animation controllers: any JSON either is refused with one short line naming the source and entry, or becomes a
// controller that an animator plays for a second through every state it names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "GameHarness.h"
#include "platform/animation/Animator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lr;
    (void)fuzz::ShippedContent();  // registers the game's state behaviours
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const std::shared_ptr<const AnimatorController> controller = AnimatorController::FromText(text, "fuzz", error);
    if (!controller) {
        if (error.rfind("fuzz", 0) != 0 || error.find('\n') != std::string::npos || error.size() > 400) {
            std::abort();
        }
        return 0;
    }
    // One engine for the whole run, never destroyed: the engine's process-wide tables go before a static would.
    static HeadlessDriver& driver = *new HeadlessDriver([] {
        HeadlessConfig config;
        config.profileFolder = fuzz::ScratchFolder() / "profile";
        return config;
    }());
    Engine& engine = driver.engine();
    GameObject* object = engine.CreateObject("Animated");
    auto* animator = object->AddComponent<Animator>();
    animator->SetController(controller);
    driver.Step(10);
    for (const AnimatorLayerDef& layer : controller->layers) {
        for (const auto& state : layer.states) {
            animator->Play(state.name);
            driver.Step(5);
        }
    }
    engine.Destroy(object);
    driver.Step(1);
    return 0;
}
