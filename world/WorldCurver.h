#pragma once
// The simpler way of bending the world: two random strengths, drawn each time the component is activated and
// handed every frame to the world's shaders as the global render parameters "_CurveStrength" and
// "_CurveStrength2".

#include "platform/core/Component.h"

namespace lr {

class WorldCurver : public Component {
public:
    float curveStrength = 0.0f;   // in [0, 0.004]
    float curveStrength2 = 0.0f;  // in [-0.003, 0.003]
    int m_CurveStrengthID = -1;   // render parameter id of "_CurveStrength"
    int m_CurveStrengthID2 = -1;  // render parameter id of "_CurveStrength2"

    void OnActivate() override;
    void OnFrame() override;
};

}  // namespace lr
