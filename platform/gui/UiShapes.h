#pragma once
// Filled shapes for the user interface, drawn into Dear ImGui's draw lists. ImGui fills a convex shape as a fan
// from its first corner: long thin triangles whose boxes each cover much of the shape, and a software rasteriser
// walks every box (for a rounded panel the boxes add up to six times its area). These fill the same shapes, with
// the same soft edge, in slices across the shape's longer side (about twice the area).

#include <imgui.h>

namespace lr {

// Fills the draw list's current path (ImGui's PathLineTo, PathArcTo, PathRect ...) as a convex polygon and clears
// the path.
void FillConvexPath(ImDrawList& list, ImU32 color);

// A convex polygon of `count` points in order around it.
void FillConvexPoly(ImDrawList& list, const ImVec2* points, int count, ImU32 color);

// A rectangle from `min` to `max`, its corners rounded by `rounding` pixels.
void FillRect(ImDrawList& list, ImVec2 min, ImVec2 max, ImU32 color, float rounding = 0.0f);

// A disc of `segments` sides.
void FillCircle(ImDrawList& list, ImVec2 center, float radius, ImU32 color, int segments);

}  // namespace lr
