/*
 * Draws the user interface's icons as vector shapes straight into an ImGui draw list, so they need
 * no textures and scale to any size. A table pairs each name with a small function that paints
 * through a Pen, which maps unit-square coordinates to the screen and carries three tones of the
 * requested colour. DrawIcon builds the pen and looks the name up; IconNames and IsKnownIcon
 * answer from the same table, so a new row reaches all three. Shapes are painted in call order,
 * later ones covering earlier ones.
 */
#include "platform/render/UiIcons.h"

#include <array>
#include <cmath>

#include <imgui.h>

namespace lr {
namespace {

constexpr float kPi = 3.14159265f;

// Icon space: the unit square from (-0.5, -0.5) to (0.5, 0.5), y down, mapped onto the icon's square.
struct Pen {
    ImDrawList& list;
    glm::vec2 center;
    float side;
    ImU32 color;
    ImU32 shade;  // a darker tone of the colour, for details
    ImU32 light;  // a paler tone

    // Maps a point: with centre (200, 50) and side 100, (-0.5, 0.25) lands at (150, 75).
    ImVec2 P(float x, float y) const { return ImVec2(center.x + x * side, center.y + y * side); }
    // Scales a length, such as a radius or stroke width, so the centre is not added.
    float S(float v) const { return v * side; }

    void Rect(float x0, float y0, float x1, float y1, ImU32 c, float round = 0.0f) const {
        list.AddRectFilled(P(x0, y0), P(x1, y1), c, S(round));
    }
    void Circle(float x, float y, float r, ImU32 c) const { list.AddCircleFilled(P(x, y), S(r), c, 32); }
    // The stroke is centred on the radius: r 0.42 with width 0.1 covers roughly 0.37 to 0.47.
    void Ring(float x, float y, float r, float width, ImU32 c) const { list.AddCircle(P(x, y), S(r), c, 40, S(width)); }
    void Line(float x0, float y0, float x1, float y1, float width, ImU32 c) const {
        list.AddLine(P(x0, y0), P(x1, y1), c, S(width));
    }
    void Tri(float x0, float y0, float x1, float y1, float x2, float y2, ImU32 c) const {
        list.AddTriangleFilled(P(x0, y0), P(x1, y1), P(x2, y2), c);
    }
    void Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, ImU32 c) const {
        list.AddQuadFilled(P(x0, y0), P(x1, y1), P(x2, y2), P(x3, y3), c);
    }
    void Text(const char* text, float size, ImU32 c) const {
        // Uses ImGui's current font, measured at the size it is drawn with. The huge width limit
        // and zero wrap width keep the text whole on one line, and it is centred on the icon
        // whatever shapes surround it.
        ImFont* font = ImGui::GetFont();
        const ImVec2 extent = font->CalcTextSizeA(S(size), 1e9f, 0.0f, text);
        list.AddText(font, S(size), ImVec2(center.x - extent.x * 0.5f, center.y - extent.y * 0.5f), c, text);
    }
};

ImU32 Pack(glm::vec4 c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

void Star(const Pen& p, float radius, ImU32 c) {
    // Ten points alternating between the tips and the inner corners, filled as five triangles and a pentagon.
    ImVec2 tips[5];
    ImVec2 inner[5];
    for (int i = 0; i < 5; ++i) {
        // Starts at -90 degrees, which points up because y runs down. Tips are 72 degrees apart,
        // and each inner corner follows its tip by 36.
        const float a = -kPi / 2.0f + static_cast<float>(i) * 2.0f * kPi / 5.0f;
        const float b = a + kPi / 5.0f;
        tips[i] = p.P(std::cos(a) * radius, std::sin(a) * radius);
        inner[i] = p.P(std::cos(b) * radius * 0.42f, std::sin(b) * radius * 0.42f);
    }
    // A star is not convex, so the convex fill can only take its inner pentagon; the points are
    // added as separate triangles.
    p.list.AddConvexPolyFilled(inner, 5, c);
    // Tip i stands between inner corners i - 1 and i. Adding 4 modulo 5 steps back one without
    // going negative: for tip 0 it gives corner 4.
    for (int i = 0; i < 5; ++i) p.list.AddTriangleFilled(tips[i], inner[i], inner[(i + 4) % 5], c);
}

// Stops at x = 0, leaving the right half for the sound waves or the cross its callers add.
void Speaker(const Pen& p) {
    p.Rect(-0.38f, -0.12f, -0.22f, 0.12f, p.color);
    p.Quad(-0.22f, -0.12f, 0.0f, -0.3f, 0.0f, 0.3f, -0.22f, 0.12f, p.color);
}

// Two heads, each with a stem over its right edge, joined by a slanted beam. The beam's ends match
// the stems' outer edges and tops.
void Note(const Pen& p) {
    p.Circle(-0.16f, 0.24f, 0.11f, p.color);
    p.Circle(0.22f, 0.16f, 0.11f, p.color);
    p.Rect(-0.07f, -0.34f, -0.02f, 0.24f, p.color);
    p.Rect(0.31f, -0.42f, 0.36f, 0.16f, p.color);
    p.Quad(-0.07f, -0.34f, 0.36f, -0.42f, 0.36f, -0.3f, -0.07f, -0.22f, p.color);
}

void Cross(const Pen& p, float r, float width, ImU32 c) {
    p.Line(-r, -r, r, r, width, c);
    p.Line(-r, r, r, -r, width, c);
}

// All details are proportions of r, so the single large coin and the two smaller ones look alike.
void Coin(const Pen& p, float x, float y, float r) {
    p.Circle(x, y, r, p.color);
    p.Ring(x, y, r * 0.72f, r * 0.14f, p.shade);
    p.Rect(x - r * 0.1f, y - r * 0.4f, x + r * 0.1f, y + r * 0.4f, p.shade, r * 0.05f);
}

using Drawer = void (*)(const Pen&);
struct Entry {
    std::string_view name;
    Drawer draw;
};

// The count must match the rows. Extra rows do not compile, but missing ones leave entries with a
// null drawer at the end. The lambdas capture nothing, which is what lets them convert to plain
// function pointers.
const std::array<Entry, 36> kIcons = {{
    {"circle", [](const Pen& p) { p.Circle(0, 0, 0.46f, p.color); }},
    {"ring", [](const Pen& p) { p.Ring(0, 0, 0.42f, 0.1f, p.color); }},
    {"coin", [](const Pen& p) { Coin(p, 0, 0, 0.44f); }},
    {"doubleCoins",
     [](const Pen& p) {
         Coin(p, -0.12f, -0.06f, 0.3f);
         // Painted second, so it overlaps the upper left coin.
         Coin(p, 0.14f, 0.1f, 0.3f);
     }},
    {"key",
     [](const Pen& p) {
         // The ring's right side covers about -0.11 to -0.01, so the shaft starting at -0.08 joins
         // it without a gap.
         p.Ring(-0.22f, 0.0f, 0.16f, 0.1f, p.color);
         p.Rect(-0.08f, -0.05f, 0.44f, 0.05f, p.color);
         p.Rect(0.24f, 0.05f, 0.31f, 0.2f, p.color);
         p.Rect(0.36f, 0.05f, 0.43f, 0.16f, p.color);
     }},
    {"star", [](const Pen& p) { Star(p, 0.48f, p.color); }},
    {"heart",
     [](const Pen& p) {
         p.Circle(-0.17f, -0.1f, 0.21f, p.color);
         p.Circle(0.17f, -0.1f, 0.21f, p.color);
         // The top corners at ±0.37 lie just inside the circles' outer edges at ±0.38, so the
         // sides run on from the lobes.
         p.Tri(-0.37f, -0.02f, 0.37f, -0.02f, 0.0f, 0.4f, p.color);
     }},
    {"pause",
     [](const Pen& p) {
         p.Rect(-0.3f, -0.36f, -0.08f, 0.36f, p.color, 0.04f);
         p.Rect(0.08f, -0.36f, 0.3f, 0.36f, p.color, 0.04f);
     }},
    {"play", [](const Pen& p) { p.Tri(-0.26f, -0.38f, 0.4f, 0.0f, -0.26f, 0.38f, p.color); }},
    {"home",
     [](const Pen& p) {
         p.Tri(-0.46f, -0.02f, 0.0f, -0.44f, 0.46f, -0.02f, p.color);
         // Reaches 0.02 above the roof's base so that no seam shows between them.
         p.Rect(-0.32f, -0.04f, 0.32f, 0.4f, p.color);
         p.Rect(-0.08f, 0.12f, 0.08f, 0.4f, p.shade);
     }},
    {"settings",
     [](const Pen& p) {
         for (int i = 0; i < 8; ++i) {
             const float a = static_cast<float>(i) * kPi / 4.0f;
             const float c = std::cos(a);
             const float s = std::sin(a);
             const float w = 0.09f;
             // (c, s) points outwards along the tooth and (-s, c) across it. For i = 0 the corners
             // are (0.2, 0.09), (0.46, 0.09), (0.46, -0.09) and (0.2, -0.09); the other teeth are
             // the same shape turned by 45 degrees each.
             p.Quad(c * 0.2f - s * w, s * 0.2f + c * w, c * 0.46f - s * w, s * 0.46f + c * w, c * 0.46f + s * w,
                    s * 0.46f - c * w, c * 0.2f + s * w, s * 0.2f - c * w, p.color);
         }
         // Covers the teeth's inner ends, leaving 0.14 of each showing. The hub is then painted in
         // the darker tone, not cut out.
         p.Circle(0, 0, 0.32f, p.color);
         p.Circle(0, 0, 0.13f, p.shade);
     }},
    {"close", [](const Pen& p) { Cross(p, 0.3f, 0.13f, p.color); }},
    {"check",
     [](const Pen& p) {
         p.Line(-0.34f, 0.02f, -0.1f, 0.28f, 0.14f, p.color);
         // Starts where the first stroke ends, at (-0.1, 0.28), to form the corner of the tick.
         p.Line(-0.1f, 0.28f, 0.36f, -0.3f, 0.14f, p.color);
     }},
    {"arrowLeft",
     [](const Pen& p) {
         p.Tri(-0.42f, 0.0f, 0.0f, -0.36f, 0.0f, 0.36f, p.color);
         // Overlaps the head by 0.02 to hide the seam, as the shafts of the other arrows do.
         p.Rect(-0.02f, -0.13f, 0.4f, 0.13f, p.color);
     }},
    {"arrowRight",
     [](const Pen& p) {
         p.Tri(0.42f, 0.0f, 0.0f, -0.36f, 0.0f, 0.36f, p.color);
         p.Rect(-0.4f, -0.13f, 0.02f, 0.13f, p.color);
     }},
    {"arrowUp",
     [](const Pen& p) {
         // Negative y is up, so the tip has the smallest y.
         p.Tri(0.0f, -0.42f, 0.36f, 0.0f, -0.36f, 0.0f, p.color);
         p.Rect(-0.13f, -0.02f, 0.13f, 0.4f, p.color);
     }},
    {"arrowDown",
     [](const Pen& p) {
         p.Tri(0.0f, 0.42f, 0.36f, 0.0f, -0.36f, 0.0f, p.color);
         p.Rect(-0.13f, -0.4f, 0.13f, 0.02f, p.color);
     }},
    {"plus",
     [](const Pen& p) {
         p.Rect(-0.4f, -0.1f, 0.4f, 0.1f, p.color, 0.03f);
         p.Rect(-0.1f, -0.4f, 0.1f, 0.4f, p.color, 0.03f);
     }},
    {"minus", [](const Pen& p) { p.Rect(-0.4f, -0.1f, 0.4f, 0.1f, p.color, 0.03f); }},
    {"magnet",
     [](const Pen& p) {
         // With y down, angles from 0 to pi pass through the bottom, giving a U. The 0.18 stroke
         // on radius 0.3 covers 0.21 to 0.39, exactly the width of the legs above it.
         p.list.PathArcTo(p.P(0, 0), p.S(0.3f), 0.0f, kPi, 24);
         p.list.PathStroke(p.color, 0, p.S(0.18f));
         p.Rect(-0.39f, -0.34f, -0.21f, 0.0f, p.color);
         p.Rect(0.21f, -0.34f, 0.39f, 0.0f, p.color);
         // Painted after the legs, so the pale ends cover their tops.
         p.Rect(-0.39f, -0.44f, -0.21f, -0.3f, p.light);
         p.Rect(0.21f, -0.44f, 0.39f, -0.3f, p.light);
     }},
    {"jetpack",
     [](const Pen& p) {
         p.Rect(-0.34f, -0.38f, -0.04f, 0.2f, p.color, 0.12f);
         p.Rect(0.04f, -0.38f, 0.34f, 0.2f, p.color, 0.12f);
         // The flames keep this fixed orange whatever colour the caller asks for.
         p.Tri(-0.3f, 0.2f, -0.08f, 0.2f, -0.19f, 0.46f, IM_COL32(255, 150, 40, 255));
         p.Tri(0.08f, 0.2f, 0.3f, 0.2f, 0.19f, 0.46f, IM_COL32(255, 150, 40, 255));
     }},
    {"hoverboard",
     [](const Pen& p) {
         p.Rect(-0.46f, -0.1f, 0.46f, 0.1f, p.color, 0.1f);
         p.Rect(-0.3f, -0.04f, 0.3f, 0.04f, p.light);
         p.Circle(-0.28f, 0.2f, 0.07f, p.shade);
         p.Circle(0.28f, 0.2f, 0.07f, p.shade);
     }},
    {"shoe",
     [](const Pen& p) {
         p.Quad(-0.4f, -0.28f, -0.08f, -0.28f, 0.0f, 0.08f, -0.4f, 0.08f, p.color);
         p.Rect(-0.4f, 0.0f, 0.44f, 0.16f, p.color, 0.08f);
         p.Rect(-0.42f, 0.16f, 0.46f, 0.26f, p.light, 0.04f);
     }},
    {"mysteryBox",
     [](const Pen& p) {
         p.Rect(-0.42f, -0.36f, 0.42f, 0.4f, p.color, 0.06f);
         p.Rect(-0.46f, -0.42f, 0.46f, -0.24f, p.shade, 0.04f);
         p.Text("?", 0.55f, IM_COL32(255, 255, 255, 255));
     }},
    {"lock",
     [](const Pen& p) {
         // From pi to 2 pi is the upper half with y down. The shackle's ends meet the top of the
         // body at y = -0.12.
         p.list.PathArcTo(p.P(0, -0.12f), p.S(0.2f), kPi, 2.0f * kPi, 16);
         p.list.PathStroke(p.color, 0, p.S(0.09f));
         p.Rect(-0.3f, -0.12f, 0.3f, 0.4f, p.color, 0.06f);
         p.Circle(0, 0.12f, 0.06f, p.shade);
     }},
    {"sound",
     [](const Pen& p) {
         Speaker(p);
         for (float r : {0.16f, 0.3f}) {
             // Each wave spans 45 degrees either side of straight right. PathStroke empties the
             // path, so the second arc does not connect to the first.
             p.list.PathArcTo(p.P(0.02f, 0), p.S(r), -kPi / 4.0f, kPi / 4.0f, 12);
             p.list.PathStroke(p.color, 0, p.S(0.06f));
         }
     }},
    {"soundOff",
     [](const Pen& p) {
         Speaker(p);
         p.Line(0.1f, -0.14f, 0.38f, 0.14f, 0.07f, p.color);
         p.Line(0.1f, 0.14f, 0.38f, -0.14f, 0.07f, p.color);
     }},
    {"music", [](const Pen& p) { Note(p); }},
    {"musicOff",
     [](const Pen& p) {
         Note(p);
         p.Line(-0.42f, -0.42f, 0.42f, 0.42f, 0.08f, p.color);
     }},
    {"trophy",
     [](const Pen& p) {
         // The lower half of a disc makes the bowl; the rectangle above has the same width and
         // overlaps it by 0.01.
         p.list.PathArcTo(p.P(0, -0.16f), p.S(0.28f), 0.0f, kPi, 16);
         p.list.PathFillConvex(p.color);
         p.Rect(-0.28f, -0.4f, 0.28f, -0.15f, p.color);
         // The rings are centred near the cup's sides, so their inner halves merge with it and the
         // outer halves show as handles.
         p.Ring(-0.3f, -0.22f, 0.1f, 0.05f, p.color);
         p.Ring(0.3f, -0.22f, 0.1f, 0.05f, p.color);
         p.Rect(-0.05f, 0.1f, 0.05f, 0.28f, p.color);
         p.Rect(-0.2f, 0.28f, 0.2f, 0.4f, p.color, 0.03f);
     }},
    {"video",
     [](const Pen& p) {
         p.Rect(-0.42f, -0.24f, 0.16f, 0.24f, p.color, 0.06f);
         p.Tri(0.16f, 0.0f, 0.44f, -0.22f, 0.44f, 0.22f, p.color);
     }},
    {"info",
     [](const Pen& p) {
         p.Circle(0, 0, 0.46f, p.color);
         p.Circle(0, -0.22f, 0.06f, p.light);
         p.Rect(-0.05f, -0.1f, 0.05f, 0.28f, p.light);
     }},
    {"person",
     [](const Pen& p) {
         p.Circle(0, -0.2f, 0.17f, p.color);
         // The shoulders' top is at 0.42 - 0.36 = 0.06 and the head ends at -0.03, which leaves a
         // gap between them.
         p.list.PathArcTo(p.P(0, 0.42f), p.S(0.36f), kPi, 2.0f * kPi, 20);
         p.list.PathFillConvex(p.color);
     }},
    {"shop",
     [](const Pen& p) {
         p.Line(-0.46f, -0.32f, -0.3f, -0.32f, 0.07f, p.color);
         p.Quad(-0.32f, -0.22f, 0.42f, -0.22f, 0.32f, 0.12f, -0.22f, 0.12f, p.color);
         p.Circle(-0.16f, 0.28f, 0.08f, p.color);
         p.Circle(0.24f, 0.28f, 0.08f, p.color);
     }},
    {"swipe",
     [](const Pen& p) {
         p.Circle(0, 0.14f, 0.2f, p.color);
         // The finger runs down into the circle, whose top is at -0.06, so the two read as one
         // shape.
         p.Rect(-0.07f, -0.34f, 0.07f, 0.12f, p.color, 0.07f);
         p.Line(-0.4f, -0.36f, -0.18f, -0.36f, 0.05f, p.light);
         p.Line(0.18f, -0.36f, 0.4f, -0.36f, 0.05f, p.light);
     }},
    {"ad",
     [](const Pen& p) {
         p.Rect(-0.46f, -0.3f, 0.46f, 0.3f, p.color, 0.08f);
         p.Text("AD", 0.42f, IM_COL32(255, 255, 255, 255));
     }},
}};

}  // namespace

std::span<const std::string_view> IconNames() {
    // Filled on the first call, in table order, and kept for the rest of the run, so the returned
    // span stays valid.
    static const std::array<std::string_view, kIcons.size()> names = [] {
        std::array<std::string_view, kIcons.size()> out{};
        for (size_t i = 0; i < kIcons.size(); ++i) out[i] = kIcons[i].name;
        return out;
    }();
    return names;
}

// The match is exact, including case, and true for just the names DrawIcon can draw.
bool IsKnownIcon(std::string_view name) {
    for (const Entry& e : kIcons) {
        if (e.name == name) return true;
    }
    return false;
}

bool DrawIcon(ImDrawList& list, std::string_view name, glm::vec2 center, float side, glm::vec4 color) {
    // The darker tone is 55% of the colour, the paler one is mixed 60% towards white, and both
    // keep its alpha. A channel of 0.5 becomes 0.275 and 0.8.
    const Pen pen{list,
                  center,
                  side,
                  Pack(color),
                  Pack(glm::vec4(glm::vec3(color) * 0.55f, color.a)),
                  Pack(glm::vec4(glm::mix(glm::vec3(color), glm::vec3(1.0f), 0.6f), color.a))};
    for (const Entry& e : kIcons) {
        if (e.name == name) {
            e.draw(pen);
            return true;
        }
    }
    // An unknown name still draws something: a crossed magenta box, easy to spot on screen, with
    // false returned to the caller.
    list.AddRect(pen.P(-0.45f, -0.45f), pen.P(0.45f, 0.45f), IM_COL32(255, 0, 255, 255), 0.0f, 0, pen.S(0.06f));
    Cross(pen, 0.45f, 0.06f, IM_COL32(255, 0, 255, 255));
    return false;
}

}  // namespace lr
