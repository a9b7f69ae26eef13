#include "platform/gui/UiIcons.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <imgui.h>

#include "platform/gui/UiShapes.h"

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

    ImVec2 P(float x, float y) const { return ImVec2(center.x + x * side, center.y + y * side); }
    float S(float v) const { return v * side; }

    void Rect(float x0, float y0, float x1, float y1, ImU32 c, float round = 0.0f) const {
        FillRect(list, P(x0, y0), P(x1, y1), c, S(round));
    }
    void Circle(float x, float y, float r, ImU32 c) const { FillCircle(list, P(x, y), S(r), c, 32); }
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
        ImFont* font = ImGui::GetFont();
        const ImVec2 extent = font->CalcTextSizeA(S(size), 1e9f, 0.0f, text);
        list.AddText(font, S(size), ImVec2(center.x - extent.x * 0.5f, center.y - extent.y * 0.5f), c, text);
    }
};

ImU32 Pack(glm::vec4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }

void Star(const Pen& p, float radius, ImU32 c) {
    // Ten points alternating between the tips and the inner corners, filled as five triangles and a pentagon.
    ImVec2 tips[5];
    ImVec2 inner[5];
    for (int i = 0; i < 5; ++i) {
        const float a = -kPi / 2.0f + static_cast<float>(i) * 2.0f * kPi / 5.0f;
        const float b = a + kPi / 5.0f;
        tips[i] = p.P(std::cos(a) * radius, std::sin(a) * radius);
        inner[i] = p.P(std::cos(b) * radius * 0.42f, std::sin(b) * radius * 0.42f);
    }
    FillConvexPoly(p.list, inner, 5, c);
    for (int i = 0; i < 5; ++i) p.list.AddTriangleFilled(tips[i], inner[i], inner[(i + 4) % 5], c);
}

void Speaker(const Pen& p) {
    p.Rect(-0.38f, -0.12f, -0.22f, 0.12f, p.color);
    p.Quad(-0.22f, -0.12f, 0.0f, -0.3f, 0.0f, 0.3f, -0.22f, 0.12f, p.color);
}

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

void Coin(const Pen& p, float x, float y, float r) {
    p.Circle(x, y, r, p.color);
    p.Ring(x, y, r * 0.72f, r * 0.14f, p.shade);
    p.Rect(x - r * 0.1f, y - r * 0.4f, x + r * 0.1f, y + r * 0.4f, p.shade, r * 0.05f);
}

// Cracked glass: thin jagged cracks radiating from an impact at the centre, some forking, crossed near the impact
// by broken rings, with a few shards of the shattered middle catching the light. The cracks reach out to about
// 0.6 of the side, so a large square centred on the impact covers a whole screen (what falls outside is clipped).
// The pattern comes from a fixed little generator of its own, so it is the same picture every time and draws
// nothing from the game's random source.
class CrackPattern {
public:
    explicit CrackPattern(const Pen& pen) : p(pen) {}

    void Draw() {
        constexpr int kRays = 13;
        constexpr int kMaxPoints = 28;
        ImVec2 rays[kRays][kMaxPoints];
        int counts[kRays];
        // The radius each ray's points stand at, to join neighbouring rays by rings.
        float radii[kRays][kMaxPoints];
        const float step = 2.0f * kPi / static_cast<float>(kRays);
        for (int r = 0; r < kRays; ++r) {
            const float base = static_cast<float>(r) * step + Between(-0.3f, 0.3f) * step;
            const float length = r % 3 == 0 ? Between(0.45f, 0.62f) : Between(0.2f, 0.5f);
            float angle = base;
            glm::vec2 at = glm::vec2(std::cos(angle), std::sin(angle)) * 0.006f;
            int n = 0;
            radii[r][n] = glm::length(at);
            rays[r][n++] = P(at);
            while (n < kMaxPoints && glm::length(at) < length) {
                const float reach = glm::length(at);
                // Short zigzags near the impact, longer runs further out; the crack wanders off its line and
                // back toward it.
                const float segment = 0.012f + reach * 0.12f + Between(0.0f, 0.02f);
                angle += Between(-0.28f, 0.28f) + (base - angle) * 0.35f;
                at += glm::vec2(std::cos(angle), std::sin(angle)) * segment;
                radii[r][n] = glm::length(at);
                rays[r][n++] = P(at);
            }
            counts[r] = n;
            Crack(rays[r], n, r % 3 == 0 ? 1.4f : 1.0f);
            // One or two forks off the ray, the second further out, some forking again.
            const int forks = 1 + (Between(0.0f, 1.0f) > 0.45f ? 1 : 0);
            for (int f = 0; f < forks; ++f) {
                const int from = std::clamp(static_cast<int>(Between(0.25f, 0.8f) * static_cast<float>(n)), 2, n - 1);
                const float side = Between(0.0f, 1.0f) > 0.5f ? 1.0f : -1.0f;
                const glm::vec2 origin = At(rays[r][from]);
                const float heading = std::atan2(origin.y, origin.x) + side * Between(0.35f, 0.8f);
                Fork(origin, heading, Between(0.05f, 0.16f), 0.8f, 1);
            }
        }
        // Rings: broken, jagged polygons across the rays at four distances from the impact.
        constexpr int kRings = 4;
        const float rings[kRings] = {0.028f, 0.065f, 0.12f, 0.22f};
        const float keep[kRings] = {1.0f, 0.85f, 0.6f, 0.35f};
        for (int k = 0; k < kRings; ++k) {
            for (int r = 0; r < kRays; ++r) {
                const int next = (r + 1) % kRays;
                if (Between(0.0f, 1.0f) > keep[k]) continue;
                const int a = Nearest(radii[r], counts[r], rings[k]);
                const int b = Nearest(radii[next], counts[next], rings[k]);
                if (a < 0 || b < 0) continue;
                const glm::vec2 from = At(rays[r][a]);
                const glm::vec2 to = At(rays[next][b]);
                // Two kinks on the way, pushed in or out a little.
                ImVec2 line[4];
                line[0] = P(from);
                for (int i = 1; i <= 2; ++i) {
                    const glm::vec2 mid = glm::mix(from, to, static_cast<float>(i) / 3.0f);
                    line[i] = P(mid * (1.0f + Between(-0.12f, 0.12f)));
                }
                line[3] = P(to);
                Crack(line, 4, 0.8f);
                // Near the impact some of the cells between two rings have come loose and catch the light.
                if (k < 2 && Between(0.0f, 1.0f) > 0.5f) {
                    const int a2 = Nearest(radii[r], counts[r], rings[k + 1]);
                    const int b2 = Nearest(radii[next], counts[next], rings[k + 1]);
                    if (a2 >= 0 && b2 >= 0) {
                        p.list.AddQuadFilled(rays[r][a], rays[r][a2], rays[next][b2], rays[next][b], Faint(0.14f));
                    }
                }
            }
        }
        // The impact: a small bright chip with splinters around it.
        ImVec2 chip[7];
        for (int i = 0; i < 7; ++i) {
            const float a = static_cast<float>(i) * 2.0f * kPi / 7.0f;
            chip[i] = P(glm::vec2(std::cos(a), std::sin(a)) * Between(0.007f, 0.014f));
        }
        FillConvexPoly(p.list, chip, 7, Faint(0.55f));
        for (int i = 0; i < 10; ++i) {
            const float a = Between(0.0f, 2.0f * kPi);
            const float from = Between(0.01f, 0.02f);
            const float to = from + Between(0.008f, 0.02f);
            ImVec2 splinter[2] = {P(glm::vec2(std::cos(a), std::sin(a)) * from),
                                  P(glm::vec2(std::cos(a + 0.2f), std::sin(a + 0.2f)) * to)};
            Crack(splinter, 2, 0.7f);
        }
    }

private:
    // A crack: a faint dark edge under a thin bright line, as light catches the broken glass.
    void Crack(const ImVec2* points, int count, float weight) {
        const float bright = std::max(1.0f, p.S(0.0009f) * weight);
        p.list.AddPolyline(points, count, Shadow(), 0, bright + 1.6f);
        p.list.AddPolyline(points, count, p.color, 0, bright);
    }

    void Fork(glm::vec2 at, float heading, float length, float weight, int depth) {
        ImVec2 points[8];
        int n = 0;
        points[n++] = P(at);
        const float segment = length / 5.0f;
        for (int i = 0; i < 5; ++i) {
            heading += Between(-0.35f, 0.35f);
            at += glm::vec2(std::cos(heading), std::sin(heading)) * segment * Between(0.7f, 1.3f);
            points[n++] = P(at);
            if (depth > 0 && i == 2 && Between(0.0f, 1.0f) > 0.5f) {
                Fork(at, heading + (Between(0.0f, 1.0f) > 0.5f ? 0.6f : -0.6f), length * 0.45f, weight * 0.8f,
                     depth - 1);
            }
        }
        Crack(points, n, weight);
    }

    // The index of the point whose radius is nearest `radius`, or -1 when the ray falls well short of it.
    static int Nearest(const float* radii, int count, float radius) {
        int best = -1;
        float gap = radius * 0.6f;
        for (int i = 0; i < count; ++i) {
            if (std::abs(radii[i] - radius) < gap) {
                gap = std::abs(radii[i] - radius);
                best = i;
            }
        }
        return best;
    }

    ImVec2 P(glm::vec2 v) const { return p.P(v.x, v.y); }
    glm::vec2 At(ImVec2 v) const { return {(v.x - p.center.x) / p.side, (v.y - p.center.y) / p.side}; }
    ImU32 Faint(float share) const {
        ImVec4 c = ImGui::ColorConvertU32ToFloat4(p.color);
        c.w *= share;
        return ImGui::ColorConvertFloat4ToU32(c);
    }
    ImU32 Shadow() const {
        const float a = ImGui::ColorConvertU32ToFloat4(p.color).w * 0.3f;
        return ImGui::ColorConvertFloat4ToU32(ImVec4(0.05f, 0.07f, 0.1f, a));
    }
    // A fixed xorshift generator, uniform in [lo, hi].
    float Between(float lo, float hi) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }

    const Pen& p;
    uint32_t state = 0x2545F491u;
};

using Drawer = void (*)(const Pen&);
struct Entry {
    std::string_view name;
    Drawer draw;
};

const std::array<Entry, 37> kIcons = {{
    {"circle", [](const Pen& p) { p.Circle(0, 0, 0.46f, p.color); }},
    {"ring", [](const Pen& p) { p.Ring(0, 0, 0.42f, 0.1f, p.color); }},
    {"coin", [](const Pen& p) { Coin(p, 0, 0, 0.44f); }},
    {"doubleCoins",
     [](const Pen& p) {
         Coin(p, -0.12f, -0.06f, 0.3f);
         Coin(p, 0.14f, 0.1f, 0.3f);
     }},
    {"key",
     [](const Pen& p) {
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
             p.Quad(c * 0.2f - s * w, s * 0.2f + c * w, c * 0.46f - s * w, s * 0.46f + c * w, c * 0.46f + s * w,
                    s * 0.46f - c * w, c * 0.2f + s * w, s * 0.2f - c * w, p.color);
         }
         p.Circle(0, 0, 0.32f, p.color);
         p.Circle(0, 0, 0.13f, p.shade);
     }},
    {"close", [](const Pen& p) { Cross(p, 0.3f, 0.13f, p.color); }},
    {"check",
     [](const Pen& p) {
         p.Line(-0.34f, 0.02f, -0.1f, 0.28f, 0.14f, p.color);
         p.Line(-0.1f, 0.28f, 0.36f, -0.3f, 0.14f, p.color);
     }},
    {"arrowLeft",
     [](const Pen& p) {
         p.Tri(-0.42f, 0.0f, 0.0f, -0.36f, 0.0f, 0.36f, p.color);
         p.Rect(-0.02f, -0.13f, 0.4f, 0.13f, p.color);
     }},
    {"arrowRight",
     [](const Pen& p) {
         p.Tri(0.42f, 0.0f, 0.0f, -0.36f, 0.0f, 0.36f, p.color);
         p.Rect(-0.4f, -0.13f, 0.02f, 0.13f, p.color);
     }},
    {"arrowUp",
     [](const Pen& p) {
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
         p.list.PathArcTo(p.P(0, 0), p.S(0.3f), 0.0f, kPi, 24);
         p.list.PathStroke(p.color, 0, p.S(0.18f));
         p.Rect(-0.39f, -0.34f, -0.21f, 0.0f, p.color);
         p.Rect(0.21f, -0.34f, 0.39f, 0.0f, p.color);
         p.Rect(-0.39f, -0.44f, -0.21f, -0.3f, p.light);
         p.Rect(0.21f, -0.44f, 0.39f, -0.3f, p.light);
     }},
    {"jetpack",
     [](const Pen& p) {
         p.Rect(-0.34f, -0.38f, -0.04f, 0.2f, p.color, 0.12f);
         p.Rect(0.04f, -0.38f, 0.34f, 0.2f, p.color, 0.12f);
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
         p.list.PathArcTo(p.P(0, -0.12f), p.S(0.2f), kPi, 2.0f * kPi, 16);
         p.list.PathStroke(p.color, 0, p.S(0.09f));
         p.Rect(-0.3f, -0.12f, 0.3f, 0.4f, p.color, 0.06f);
         p.Circle(0, 0.12f, 0.06f, p.shade);
     }},
    {"sound",
     [](const Pen& p) {
         Speaker(p);
         for (float r : {0.16f, 0.3f}) {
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
         p.list.PathArcTo(p.P(0, -0.16f), p.S(0.28f), 0.0f, kPi, 16);
         FillConvexPath(p.list, p.color);
         p.Rect(-0.28f, -0.4f, 0.28f, -0.15f, p.color);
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
         p.list.PathArcTo(p.P(0, 0.42f), p.S(0.36f), kPi, 2.0f * kPi, 20);
         FillConvexPath(p.list, p.color);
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
         p.Rect(-0.07f, -0.34f, 0.07f, 0.12f, p.color, 0.07f);
         p.Line(-0.4f, -0.36f, -0.18f, -0.36f, 0.05f, p.light);
         p.Line(0.18f, -0.36f, 0.4f, -0.36f, 0.05f, p.light);
     }},
    {"ad",
     [](const Pen& p) {
         p.Rect(-0.46f, -0.3f, 0.46f, 0.3f, p.color, 0.08f);
         p.Text("AD", 0.42f, IM_COL32(255, 255, 255, 255));
     }},
    {"crack", [](const Pen& p) { CrackPattern(p).Draw(); }},
}};

}  // namespace

std::span<const std::string_view> IconNames() {
    static const std::array<std::string_view, kIcons.size()> names = [] {
        std::array<std::string_view, kIcons.size()> out{};
        for (size_t i = 0; i < kIcons.size(); ++i) out[i] = kIcons[i].name;
        return out;
    }();
    return names;
}

bool IsKnownIcon(std::string_view name) {
    for (const Entry& e : kIcons) {
        if (e.name == name) return true;
    }
    return false;
}

bool DrawIcon(ImDrawList& list, std::string_view name, glm::vec2 center, float side, glm::vec4 color) {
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
    list.AddRect(pen.P(-0.45f, -0.45f), pen.P(0.45f, 0.45f), IM_COL32(255, 0, 255, 255), 0.0f, 0, pen.S(0.06f));
    Cross(pen, 0.45f, 0.06f, IM_COL32(255, 0, 255, 255));
    return false;
}

}  // namespace lr
