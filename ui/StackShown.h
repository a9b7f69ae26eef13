#pragma once
// Keeps the shown ones of a list of panels one above another from where the first stands, in the order of the list:
// the play screen's power-up bars, so a power-up running alone always has its bar in the first place and two
// running at once never leave a gap. Each step is `spacing` reference pixels up.

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/gui/Widgets.h"

namespace lr {

class StackShown : public Component {
public:
    std::vector<Ref<UiRect>> panels;
    glm::vec2 first{0.0f};   // the position of the first place
    float spacing = 104.0f;  // reference pixels between two places

    void OnLateFrame() override;
};

}  // namespace lr
