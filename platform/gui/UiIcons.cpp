/*
 * Turns an icon name into shapes in a Dear ImGui draw list. DrawIcon builds an IconPen for the
 * target square, looks the name up in the registry and hands the pen to the drawer found. The pen
 * maps icon space to pixels through P and S, while its Px shapes take pixels as they are. Drawers
 * must be registered before drawing, or the crossed box appears instead.
 */
#include "platform/gui/UiIcons.h"

#include <algorithm>

#include <imgui.h>

#include "platform/gui/UiShapes.h"

namespace lr {
namespace {

// Dear ImGui can be configured for another channel order; the build then stops here instead of
// swapping red and blue.
static_assert(IconRgba8(255, 150, 40, 255) == IM_COL32(255, 150, 40, 255), "IconColor is ImU32's layout");

ImVec2 V(glm::vec2 v) { return ImVec2(v.x, v.y); }

}  // namespace

// Both tones keep the icon's alpha. From (1, 0.5, 0), shade is (0.55, 0.275, 0) and light is (1,
// 0.8, 0.6).
IconPen::IconPen(ImDrawList& drawList, glm::vec2 at, float size, glm::vec4 rgba)
    : center(at),
      side(size),
      color(Pack(rgba)),
      shade(Pack(glm::vec4(glm::vec3(rgba) * 0.55f, rgba.a))),
      light(Pack(glm::vec4(glm::mix(glm::vec3(rgba), glm::vec3(1.0f), 0.6f), rgba.a))),
      list(drawList) {}

// Channels are clamped to 0..1 and rounded to 8 bits, so Unpack returns 0.5 as 128/255, about
// 0.502.
IconColor IconPen::Pack(glm::vec4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

glm::vec4 IconPen::Unpack(IconColor c) {
    const ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
    return {v.x, v.y, v.z, v.w};
}

void IconPen::Rect(float x0, float y0, float x1, float y1, IconColor c, float round) const {
    FillRect(list, V(P(x0, y0)), V(P(x1, y1)), c, S(round));
}

void IconPen::Circle(float x, float y, float r, IconColor c) const { FillCircle(list, V(P(x, y)), S(r), c, 32); }

// The stroke straddles r: radius 0.4 and width 0.1 cover 0.35 to 0.45.
void IconPen::Ring(float x, float y, float r, float width, IconColor c) const {
    list.AddCircle(V(P(x, y)), S(r), c, 40, S(width));
}

void IconPen::Line(float x0, float y0, float x1, float y1, float width, IconColor c) const {
    list.AddLine(V(P(x0, y0)), V(P(x1, y1)), c, S(width));
}

void IconPen::Tri(float x0, float y0, float x1, float y1, float x2, float y2, IconColor c) const {
    list.AddTriangleFilled(V(P(x0, y0)), V(P(x1, y1)), V(P(x2, y2)), c);
}

void IconPen::Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, IconColor c) const {
    list.AddQuadFilled(V(P(x0, y0)), V(P(x1, y1)), V(P(x2, y2)), V(P(x3, y3)), c);
}

void IconPen::ArcStroke(float x, float y, float r, float from, float to, int segments, float width, IconColor c) const {
    list.PathArcTo(V(P(x, y)), S(r), from, to, segments);
    // Flags of 0 leave the arc open, and stroking empties the list's path for the next shape.
    list.PathStroke(c, 0, S(width));
}

void IconPen::ArcFill(float x, float y, float r, float from, float to, int segments, IconColor c) const {
    list.PathArcTo(V(P(x, y)), S(r), from, to, segments);
    FillConvexPath(list, c);
}

void IconPen::Text(const char* text, float size, IconColor c) const {
    ImFont* font = ImGui::GetFont();
    const ImVec2 extent = font->CalcTextSizeA(S(size), 1e9f, 0.0f, text);
    list.AddText(font, S(size), ImVec2(center.x - extent.x * 0.5f, center.y - extent.y * 0.5f), c, text);
}

void IconPen::PolygonPx(const glm::vec2* points, int count, IconColor c) const {
    ImVec2 corners[32];
    // Points past the 32nd are dropped, as in PolylinePx.
    const int n = std::min(count, 32);
    for (int i = 0; i < n; ++i) corners[i] = V(points[i]);
    FillConvexPoly(list, corners, n, c);
}

void IconPen::TrianglePx(glm::vec2 a, glm::vec2 b, glm::vec2 c, IconColor fill) const {
    list.AddTriangleFilled(V(a), V(b), V(c), fill);
}

void IconPen::QuadPx(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, IconColor fill) const {
    list.AddQuadFilled(V(a), V(b), V(c), V(d), fill);
}

void IconPen::PolylinePx(const glm::vec2* points, int count, IconColor c, float thickness) const {
    ImVec2 line[32];
    const int n = std::min(count, 32);
    for (int i = 0; i < n; ++i) line[i] = V(points[i]);
    // The line stays open; repeat the first point to close it.
    list.AddPolyline(line, n, c, 0, thickness);
}

void IconPen::RectOutlinePx(glm::vec2 min, glm::vec2 max, IconColor c, float thickness) const {
    list.AddRect(V(min), V(max), c, 0.0f, 0, thickness);
}

IconRegistry& IconRegistry::Shared() {
    static IconRegistry registry;
    return registry;
}

void IconRegistry::Add(std::string_view name, IconDrawer draw) {
    for (Icon& icon : icons) {
        if (icon.name == name) {
            // Replacing in place keeps the name's position in Names().
            icon.draw = draw;
            return;
        }
    }
    icons.push_back({std::string(name), draw});
}

IconDrawer IconRegistry::Find(std::string_view name) const {
    for (const Icon& icon : icons) {
        if (icon.name == name) return icon.draw;
    }
    return nullptr;
}

// The views point into the registry's own strings, so don't hold them across an Add, which may
// move those strings.
std::vector<std::string_view> IconRegistry::Names() const {
    std::vector<std::string_view> names;
    names.reserve(icons.size());
    for (const Icon& icon : icons) names.emplace_back(icon.name);
    return names;
}

bool DrawIcon(ImDrawList& list, std::string_view name, glm::vec2 center, float side, glm::vec4 color,
              const IconRegistry& icons) {
    const IconPen pen(list, center, side, color);
    // A name registered with a null drawer counts as unknown too.
    if (const IconDrawer draw = icons.Find(name)) {
        draw(pen);
        return true;
    }
    const IconColor magenta = IconRgba8(255, 0, 255, 255);
    // With half its 0.06 stroke outside 0.45, the box reaches 0.48 and stays within the square.
    pen.RectOutlinePx(pen.P(-0.45f, -0.45f), pen.P(0.45f, 0.45f), magenta, pen.S(0.06f));
    pen.Line(-0.45f, -0.45f, 0.45f, 0.45f, 0.06f, magenta);
    pen.Line(-0.45f, 0.45f, 0.45f, -0.45f, 0.06f, magenta);
    return false;
}

}  // namespace lr
