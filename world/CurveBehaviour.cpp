#include "world/CurveBehaviour.h"

#include "game/GameController.h"
#include "game/PlayerOptions.h"
#include "platform/core/Random.h"
#include "platform/render/WorldBending.h"
#include "runner/Character.h"

namespace lr {
namespace {

// Intervals between changes are whole seconds in [kShortestInterval, kLongestInterval].
constexpr int kShortestInterval = 15;
constexpr int kLongestInterval = 44;
// How long the bend moves toward a change's targets, seconds.
constexpr float kChangeTime = 8.0f;

bool RunHalted() {
    const GameController* controller = GameController::manager;
    return controller && (controller->isPaused || controller->isDied || controller->isGameEnd);
}

bool RunLive() {
    const GameController* controller = GameController::manager;
    return controller && controller->isInGame && !RunHalted();
}

// One step of `size` toward `target`; per frame, so the size may pass the target and then step around it.
float StepToward(float size, float target, float step) {
    if (size < target) return size + step;
    if (size > target) return size - step;
    return size;
}

float Draw(const std::vector<float>& targets, float current) {
    if (targets.empty()) return current;
    return targets[static_cast<size_t>(Random::Range(0, static_cast<int>(targets.size())))];
}

}  // namespace

const NamedCalls& CurveBehaviour::Calls() const {
    static const NamedCalls calls = NamedCalls::Of<CurveBehaviour>({
        {"DisableVariable", &CurveBehaviour::DisableVariable},
    });
    return calls;
}

void CurveBehaviour::OnFirstFrame() {
    DrawInterval();
    StartRoutine(ChangeTargets());
    if (WorldBendingController* bend = curveWorldController.Get()) {
        bend->upDownSize = Random::Range(-2.5f, 0.0f);
        bend->leftRightSize = Random::Range(-2.5f, 2.5f);
    }
}

void CurveBehaviour::OnFrame() {
    WorldBendingController* bend = curveWorldController.Get();
    // The player's reduced motion draws a gentler bend; the sizes go on as they would.
    if (bend) bend->strength = PlayerOptions::BendStrength();
    if (!isChangeNow || RunHalted() || (Character::main && Character::main->Dead)) return;
    if (!bend) return;
    bend->upDownSize = StepToward(bend->upDownSize, upDown, curveManipulationSpeed);
    bend->leftRightSize = StepToward(bend->leftRightSize, leftRight, curveManipulationSpeed);
}

Routine CurveBehaviour::ChangeTargets() {
    for (;;) {
        if (GameController::manager && GameController::manager->isDied) co_return;
        // Awaited afresh each time, so an interval drawn meanwhile is the next wait.
        co_await curveChangeTime;
        if (RunLive() && !isChangeNow) {
            isChangeNow = true;
            switchLeftRightTarget();
            switchUpDownTarget();
            Invoke("DisableVariable", kChangeTime);
        }
    }
}

void CurveBehaviour::switchUpDownTarget() { upDown = Draw(curveTargetsUpDown, upDown); }

void CurveBehaviour::switchLeftRightTarget() { leftRight = Draw(curveTargetsLeftRight, leftRight); }

void CurveBehaviour::DisableVariable() {
    DrawInterval();
    // Ending the change here lets a later interval start the next one.
    isChangeNow = false;
}

void CurveBehaviour::DrawInterval() {
    curveChangeTimeFloat = static_cast<float>(Random::Range(kShortestInterval, kLongestInterval + 1));
    curveChangeTime = WaitSeconds{curveChangeTimeFloat};
}

}  // namespace lr
