#include "platform/render/RenderQuality.h"

#include <algorithm>

namespace lr {
namespace {

struct QualityState {
    int level = QualitySettings::kLevelCount - 1;
    RenderQuality current = QualityPreset(QualitySettings::kLevelCount - 1);
};

QualityState& State() {
    static QualityState state;
    return state;
}

}  // namespace

RenderQuality QualityPreset(int level) {
    RenderQuality q;
    switch (std::clamp(level, 0, QualitySettings::kLevelCount - 1)) {
        case 0:  // the weakest phones: a small picture, short sight, no extras
            q.resolutionScale = 0.5f;
            q.drawDistance = 150.0f;
            q.fogStart = 40.0f;
            q.fogEnd = 140.0f;
            q.particles = false;
            q.blobShadows = false;
            q.skyline = false;
            q.detail = false;
            break;
        case 1:
            q.resolutionScale = 0.6f;
            q.drawDistance = 180.0f;
            q.fogStart = 50.0f;
            q.fogEnd = 170.0f;
            q.particles = false;
            q.skyline = false;
            q.detail = false;
            break;
        case 2:
            q.resolutionScale = 0.7f;
            q.drawDistance = 210.0f;
            q.fogStart = 55.0f;
            q.fogEnd = 200.0f;
            q.skyline = false;
            break;
        case 3:
            q.resolutionScale = 0.8f;
            q.drawDistance = 240.0f;
            q.fogStart = 60.0f;
            q.fogEnd = 230.0f;
            break;
        case 4:
            q.resolutionScale = 0.9f;
            q.drawDistance = 270.0f;
            break;
        default:  // 5: the defaults above
            break;
    }
    return q;
}

void QualitySettings::SetQualityLevel(int level) {
    State().level = std::clamp(level, 0, kLevelCount - 1);
    State().current = QualityPreset(State().level);
}

int QualitySettings::GetQualityLevel() { return State().level; }

const RenderQuality& QualitySettings::Current() { return State().current; }

void QualitySettings::Override(const RenderQuality& quality) { State().current = quality; }

}  // namespace lr
