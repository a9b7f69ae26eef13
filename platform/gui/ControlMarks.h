#pragma once
// Marks drawn over controls for what their colour alone would not tell: which one has the keyboard's focus, and
// which ones cannot be used now. Drawn into Dear ImGui's draw lists, in screen pixels, for a canvas drawn at
// `scale` screen pixels per reference pixel.

#include "platform/gui/Widgets.h"

struct ImDrawList;

namespace lr {

// A ring around the focused control's box: a white band inside a dark one, so it stands out on any colour, and
// thick enough to read as a shape on its own.
void DrawFocusRing(ImDrawList& list, const UiBox& box, float scale);

// Diagonal bars across the face of a control that cannot be used now (a button that is not interactable), drawn
// over its dimmed face and under its label: "not now" by pattern as well as by brightness.
void DrawUnavailableMark(ImDrawList& list, const UiBox& box, float scale);

}  // namespace lr
