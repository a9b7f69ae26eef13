#pragma once
// The "tap to play" overlay shown over the idle runner until the first run of a scene begins: a tap, a click,
// Enter or Space starts the run through GameController::StartGame, once, and the overlay hides itself. The menus
// take its place later; until then it is the one way into a run.

#include "platform/Component.h"

namespace lr {

class StartOverlay final : public Component {
public:
    // Whether the overlay already started a run (it never starts a second one: StartGame again is a revive).
    bool started = false;

    void OnFrame() override;
};

}  // namespace lr
