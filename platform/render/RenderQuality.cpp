#include "platform/render/RenderQuality.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace lr {
namespace {

// A row a level, the lightest first: the weakest phones get a small picture, short sight and no extras; the
// richest is RenderQuality's defaults.
constexpr RenderQuality kPresets[QualitySettings::kLevelCount] = {
    // scale  distance  fog start  fog end  particles  blob shadows  skyline  detail
    {0.5f, 150.0f, 40.0f, 140.0f, false, false, false, false}, {0.6f, 180.0f, 50.0f, 170.0f, false, true, false, false},
    {0.7f, 210.0f, 55.0f, 200.0f, true, true, false, true},    {0.8f, 240.0f, 60.0f, 230.0f, true, true, true, true},
    {0.9f, 270.0f, 70.0f, 260.0f, true, true, true, true},     RenderQuality{},
};

struct QualityState {
    int level = QualitySettings::kLevelCount - 1;
    bool pinned = false;
    RenderQuality current = QualityPreset(QualitySettings::kLevelCount - 1);
};

QualityState& State() { return Engine::Current().Extension<QualityState>(); }

}  // namespace

RenderQuality QualityPreset(int level) { return kPresets[std::clamp(level, 0, QualitySettings::kLevelCount - 1)]; }

void QualitySettings::SetQualityLevel(int level) {
    if (State().pinned) return;
    State().level = std::clamp(level, 0, kLevelCount - 1);
    State().current = QualityPreset(State().level);
}

void QualitySettings::Pin(int level) {
    State().pinned = false;
    SetQualityLevel(level);
    State().pinned = true;
}

void QualitySettings::Unpin() { State().pinned = false; }

bool QualitySettings::Pinned() { return State().pinned; }

int QualitySettings::GetQualityLevel() { return State().level; }

const RenderQuality& QualitySettings::Current() { return State().current; }

void QualitySettings::Override(const RenderQuality& quality) { State().current = quality; }

const RenderQuality& QualitySettings::Of(Engine& engine) { return engine.Extension<QualityState>().current; }

}  // namespace lr
