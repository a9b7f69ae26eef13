/*
 * Strokes two marks into a caller's draw list, a ring just outside a box and slanted bars clipped
 * inside one, with offsets and widths scaled from reference pixels.
 */
#include "platform/gui/ControlMarks.h"

#include <algorithm>

#include <imgui.h>

namespace lr {

void DrawFocusRing(ImDrawList& list, const UiBox& box, float scale) {
    const float outset = 12.0f * scale;
    const float rounding = 20.0f * scale;
    const ImVec2 min(box.min.x - outset, box.min.y - outset);
    const ImVec2 max(box.max.x + outset, box.max.y + outset);
    const float dark = std::max(3.0f, 18.0f * scale);
    const float light = std::max(2.0f, 9.0f * scale);
    // The wide dark stroke goes first so the narrower white one on the same path leaves dark on
    // both sides: at scale 1, 18 against 9 leaves 4.5 each.
    list.AddRect(min, max, IM_COL32(10, 14, 30, 230), rounding, 0, dark);
    list.AddRect(min, max, IM_COL32(255, 255, 255, 255), rounding, 0, light);
}

void DrawUnavailableMark(ImDrawList& list, const UiBox& box, float scale) {
    const glm::vec2 size = box.Size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    // The floor of 8 also keeps the loop below advancing when scale is 0.
    const float gap = std::max(8.0f, 40.0f * scale);
    const float thickness = std::max(2.0f, 10.0f * scale);
    list.PushClipRect(ImVec2(box.min.x, box.min.y), ImVec2(box.max.x, box.max.y), true);
    // Bars rising to the right, from beyond the left edge so the first and last reach the corners.
    for (float x = box.min.x - size.y; x < box.max.x; x += gap) {
        list.AddLine(ImVec2(x, box.max.y), ImVec2(x + size.y, box.min.y), IM_COL32(12, 16, 30, 110), thickness);
    }
    list.PopClipRect();
}

}  // namespace lr
