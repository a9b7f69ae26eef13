#pragma once
// The advert pilot of `--autoplay`: a player in front of the simulated network's adverts. It watches every
// full-screen advert until it may close it (a rewarded one until it has paid), then presses its close control after
// a short look, and leaves a banner's page the same way. It is an engine service, because while a full-screen
// advert is up the game is suspended and no component runs.

#include <cstdint>

#include "platform/core/Engine.h"

namespace lr {

class AdPilot final : public EngineService {
public:
    explicit AdPilot(Engine& engine);
    ~AdPilot() override;
    AdPilot(const AdPilot&) = delete;
    AdPilot& operator=(const AdPilot&) = delete;

    float lookSeconds = 0.3f;  // real seconds between the close control coming up and the press

    int32_t closed = 0;  // adverts and pages it closed

    void BeginFrame() override;

private:
    Engine& engine;
    uint32_t watching = 0;   // the advert on screen
    double closableAt = -1;  // real time it could first be closed as the pilot would
};

}  // namespace lr
