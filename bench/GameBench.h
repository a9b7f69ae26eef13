// What the game benchmarks share: the game scene loaded from the shipped content into a headless driver, and a run
// started on the normal track (the privacy panel accepted and the tutorial passed, as for a returning player).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "game/GameController.h"
#include "platform/headless/HeadlessDriver.h"
#include "platform/services/ProfileStore.h"
#include "scenes/GameScenes.h"

namespace lr::bench {

// Registers the scenes and loads the game scene; on a content error the benchmark is skipped and false returned.
inline bool LoadGameScene(benchmark::State& state, HeadlessDriver& driver) {
    std::string error;
    std::optional<SceneContent> content = LoadSceneContent(error);
    if (!content) {
        state.SkipWithError(error.c_str());
        return false;
    }
    driver.profile()->SetInt("privacypanel", 1);
    driver.profile()->SetInt("TutorialPlayed", 1);
    RegisterScenes(driver.engine(), std::make_shared<const SceneContent>(std::move(*content)));
    driver.engine().LoadScene(kGameSceneIndex);
    driver.Step();
    return true;
}

// Loads the game scene and presses play; returns once the run is live.
inline bool StartRun(benchmark::State& state, HeadlessDriver& driver) {
    if (!LoadGameScene(state, driver)) return false;
    GameController::manager->StartGame();
    driver.RunUntil([] { return GameController::manager->isInGame; }, 10.0);
    return true;
}

}  // namespace lr::bench
