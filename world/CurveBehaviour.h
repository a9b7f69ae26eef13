#pragma once
// Gives each run its own bend of the world: a random bend when the game scene starts, and, once the run is live,
// new bend targets at random intervals toward which the bend moves a small step each frame for a while.
//
// Every interval of 15 to 44 s of game time that ends while the run is live and no change is under way starts a
// change: a new left-right and up-down target are drawn and the bend moves toward them for 8 s, after which the
// change ends, the next interval is drawn and the bend holds still until the next change. So the world keeps
// changing its bend gently across a long run. The routine that times the changes ends for good when it finds
// the run's isDied set before a wait; a new scene starts from a new random bend.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace lr {

class WorldBendingController;

// What the scene gives the bend changer (assets/scenes/game.json, section "bending").
struct CurveBehaviourSettings {
    float curveManipulationSpeed = 0.002f;     // bend size stepped toward a target per frame
    std::vector<float> curveTargetsUpDown;     // the up-down targets to draw from
    std::vector<float> curveTargetsLeftRight;  // the left-right targets to draw from

    // Each setting by its content key, with the range content may give it (platform/content/ContentReader.h).
    template <class Fields>
    void Bind(Fields& field) {
        field("curveManipulationSpeed", curveManipulationSpeed, 0.0f, 1.0f);
        field("upDownTargets", curveTargetsUpDown, -100.0f, 100.0f, 64);
        field("leftRightTargets", curveTargetsLeftRight, -100.0f, 100.0f, 64);
    }
};

class CurveBehaviour : public Component, public CurveBehaviourSettings {
public:
    Ref<WorldBendingController> curveWorldController;  // the bend whose up-down and left-right sizes are set
    float leftRight = 0.0f;                            // current left-right target, bend size
    float upDown = 0.0f;                               // current up-down target, bend size
    // curveManipulationSpeed, curveTargetsUpDown, curveTargetsLeftRight: CurveBehaviourSettings.
    float curveChangeTimeFloat = 10.0f;  // current interval of the timed routine, seconds
    WaitSeconds curveChangeTime{10.0f};  // the routine's wait, game time: curveChangeTimeFloat

    // Draw a new target uniformly from its list (an empty list keeps the old one).
    void switchUpDownTarget();
    void switchLeftRightTarget();

    // A change of targets is under way; the bend moves only meanwhile. Read by tests.
    bool IsChangeNow() const { return isChangeNow; }

    const NamedCalls& Calls() const override;
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    Routine ChangeTargets();
    // Ends the change under way and draws the next interval; scheduled by name 8 s after a change starts.
    void DisableVariable();
    void DrawInterval();

    bool isChangeNow = false;
};

}  // namespace lr
