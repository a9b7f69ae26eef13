#include "world/WorldCurver.h"

#include "game/PlayerOptions.h"
#include "platform/core/Random.h"
#include "platform/render/WorldBending.h"

namespace lr {

void WorldCurver::OnActivate() {
    curveStrength = Random::Range(0.0f, 1.0f) * 0.004f;
    curveStrength2 = Random::Range(-1.0f, 1.0f) * 0.003f;
    m_CurveStrengthID = RenderParams::PropertyToID("_CurveStrength");
    m_CurveStrengthID2 = RenderParams::PropertyToID("_CurveStrength2");
}

void WorldCurver::OnFrame() {
    // The player's reduced motion draws a gentler bend; the strengths themselves stay as drawn.
    const float share = PlayerOptions::BendStrength();
    RenderParams::SetGlobalFloat(m_CurveStrengthID, curveStrength * share);
    RenderParams::SetGlobalFloat(m_CurveStrengthID2, curveStrength2 * share);
}

}  // namespace lr
