// The interface's icons, drawn in code (docs/ui.md lists them with what they look like), registered by name with
// the IconRegistry; the menus name them (assets/ui/menus.json) and are checked against the names when they load.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "platform/gui/UiIcons.h"

namespace lr {
namespace {

// Draws the interface's icons as vector shapes and hands them to a registry by name. RegisterIcons
// walks the kIcons table, whose rows pair a name with a drawer that receives an IconPen and paints
// with it. Coordinates are shares of the icon's side measured from its centre, x to the right and
// y downward, so the shapes mostly stay within ±0.5. Later shapes paint over earlier ones, which
// is how holes, doors and highlights are made, so the order of calls within a drawer matters.
// Small helpers hold the shapes that icons share, and CrackPattern builds the one icon that is
// generated instead of listed by hand.
constexpr float kPi = 3.14159265f;
using Pen = IconPen;

// The star's outline is concave at its inner corners, so it is split into convex pieces that can
// be filled one by one.
void Star(const Pen& p, float radius, IconColor c) {
    // Ten points alternating between the tips and the inner corners, filled as five triangles and a pentagon.
    glm::vec2 tips[5];
    glm::vec2 inner[5];
    for (int i = 0; i < 5; ++i) {
        // Starting at -90 degrees puts the first tip at the top, since y grows downward; the inner
        // corners lie 36 degrees after their tips.
        const float a = -kPi / 2.0f + static_cast<float>(i) * 2.0f * kPi / 5.0f;
        const float b = a + kPi / 5.0f;
        tips[i] = p.P(std::cos(a) * radius, std::sin(a) * radius);
        inner[i] = p.P(std::cos(b) * radius * 0.42f, std::sin(b) * radius * 0.42f);
    }
    p.PolygonPx(inner, 5, c);
    // A tip stands on the inner corners either side of it, and (i + 4) % 5 is i - 1 with
    // wrap-around: tip 0 uses corners 0 and 4.
    for (int i = 0; i < 5; ++i) p.TrianglePx(tips[i], inner[i], inner[(i + 4) % 5], c);
}

// Stays in the left half, ending at x = 0, so that "sound" and "soundOff" can put their waves or
// their cross to the right of it.
void Speaker(const Pen& p) {
    p.Rect(-0.38f, -0.12f, -0.22f, 0.12f, p.color);
    p.Quad(-0.22f, -0.12f, 0.0f, -0.3f, 0.0f, 0.3f, -0.22f, 0.12f, p.color);
}

// The slanted beam starts at the tops of both stems, y = -0.34 on the left and -0.42 on the right;
// moving a stem means moving the beam's corners with it.
void Note(const Pen& p) {
    p.Circle(-0.16f, 0.24f, 0.11f, p.color);
    p.Circle(0.22f, 0.16f, 0.11f, p.color);
    p.Rect(-0.07f, -0.34f, -0.02f, 0.24f, p.color);
    p.Rect(0.31f, -0.42f, 0.36f, 0.16f, p.color);
    p.Quad(-0.07f, -0.34f, 0.36f, -0.42f, 0.36f, -0.3f, -0.07f, -0.22f, p.color);
}

// Centred on the icon, with r as half the extent; "soundOff" needs its cross off centre and so
// draws its own two lines.
void Cross(const Pen& p, float r, float width, IconColor c) {
    p.Line(-r, -r, r, r, width, c);
    p.Line(-r, r, r, -r, width, c);
}

// Everything scales with r, so one shape serves both sizes in use: at r = 0.44 the inner ring has
// radius 0.317 and the bar is 0.352 high.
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
    // Keeps a reference to the pen, not a copy, so the pen must outlive the pattern.
    explicit CrackPattern(const Pen& pen) : p(pen) {}

    // Works from the rays outward to the rest: the rings join points the rays have stored, so all
    // rays must be finished first, and the chip goes on last, over the point where they meet.
    // Every random value comes from one sequence, so adding, removing or reordering a Between call
    // changes everything drawn after it.
    void Draw() {
        constexpr int kRays = 13;
        constexpr int kMaxPoints = 28;
        // These points are already in pixels, while radii holds distances in shares of the side.
        // Code that measures or builds on a stored point must take it back through At first.
        glm::vec2 rays[kRays][kMaxPoints];
        int counts[kRays];
        // The radius each ray's points stand at, to join neighbouring rays by rings.
        float radii[kRays][kMaxPoints];
        const float step = 2.0f * kPi / static_cast<float>(kRays);
        for (int r = 0; r < kRays; ++r) {
            // The jitter is at most 0.3 of a step either way, so neighbouring rays start at least
            // 0.4 of a step apart and keep their order around the circle, which the rings rely on.
            const float base = static_cast<float>(r) * step + Between(-0.3f, 0.3f) * step;
            // Every third ray is a long one, and those are also drawn heavier below.
            const float length = r % 3 == 0 ? Between(0.45f, 0.62f) : Between(0.2f, 0.5f);
            float angle = base;
            // Starts just off the centre, inside the chip drawn later: its corners are at least
            // 0.007 out, so its edges come no nearer than about 0.0063.
            glm::vec2 at = glm::vec2(std::cos(angle), std::sin(angle)) * 0.006f;
            int n = 0;
            radii[r][n] = glm::length(at);
            rays[r][n++] = P(at);
            // The length is tested before a point is added, so a ray usually ends a little beyond
            // it; the limit on n keeps the writes inside the arrays.
            while (n < kMaxPoints && glm::length(at) < length) {
                const float reach = glm::length(at);
                // Short zigzags near the impact, longer runs further out; the crack wanders off its line and
                // back toward it.
                const float segment = 0.012f + reach * 0.12f + Between(0.0f, 0.02f);
                // Each step takes back 35% of the drift from the base direction. With at most 0.28
                // added per step, the drift stays below 0.28 / 0.35 = 0.8 radians.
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
                // Picks a point between a quarter and four fifths of the way along: with n = 12,
                // index 3 to 9. The clamp needs n - 1 to be at least 2, which holds because the
                // shortest ray, 0.2, takes at least five steps. Shorter rays or longer segments
                // would have to keep that true.
                const int from = std::clamp(static_cast<int>(Between(0.25f, 0.8f) * static_cast<float>(n)), 2, n - 1);
                const float side = Between(0.0f, 1.0f) > 0.5f ? 1.0f : -1.0f;
                const glm::vec2 origin = At(rays[r][from]);
                // The direction from the impact to the fork's start, turned 20 to 46 degrees to
                // one side, so forks lead outward.
                const float heading = std::atan2(origin.y, origin.x) + side * Between(0.35f, 0.8f);
                Fork(origin, heading, Between(0.05f, 0.16f), 0.8f, 1);
            }
        }
        // Rings: broken, jagged polygons across the rays at four distances from the impact.
        constexpr int kRings = 4;
        const float rings[kRings] = {0.028f, 0.065f, 0.12f, 0.22f};
        // The share of each ring's pieces that is drawn, falling with distance. The innermost ring
        // skips none, as Between(0, 1) stays below 1.
        const float keep[kRings] = {1.0f, 0.85f, 0.6f, 0.35f};
        for (int k = 0; k < kRings; ++k) {
            for (int r = 0; r < kRays; ++r) {
                // The last ray pairs with ray 0, which closes the ring.
                const int next = (r + 1) % kRays;
                if (Between(0.0f, 1.0f) > keep[k]) continue;
                const int a = Nearest(radii[r], counts[r], rings[k]);
                const int b = Nearest(radii[next], counts[next], rings[k]);
                // A ray with no point near this radius leaves a gap here, as there is nothing to
                // join.
                if (a < 0 || b < 0) continue;
                const glm::vec2 from = At(rays[r][a]);
                const glm::vec2 to = At(rays[next][b]);
                // Two kinks on the way, pushed in or out a little.
                glm::vec2 line[4];
                line[0] = P(from);
                for (int i = 1; i <= 2; ++i) {
                    const glm::vec2 mid = glm::mix(from, to, static_cast<float>(i) / 3.0f);
                    // Scaling a point measured from the centre moves it straight toward or away
                    // from the impact, by up to 12%.
                    line[i] = P(mid * (1.0f + Between(-0.12f, 0.12f)));
                }
                line[3] = P(to);
                Crack(line, 4, 0.8f);
                // Near the impact some of the cells between two rings have come loose and catch the light.
                if (k < 2 && Between(0.0f, 1.0f) > 0.5f) {
                    const int a2 = Nearest(radii[r], counts[r], rings[k + 1]);
                    const int b2 = Nearest(radii[next], counts[next], rings[k + 1]);
                    if (a2 >= 0 && b2 >= 0) {
                        // The corners go around the cell, out along one ray and back along the
                        // next; another order would make the quad cross itself.
                        p.QuadPx(rays[r][a], rays[r][a2], rays[next][b2], rays[next][b], Faint(0.14f));
                    }
                }
            }
        }
        // The impact: a small bright chip with splinters around it.
        glm::vec2 chip[7];
        for (int i = 0; i < 7; ++i) {
            const float a = static_cast<float>(i) * 2.0f * kPi / 7.0f;
            chip[i] = P(glm::vec2(std::cos(a), std::sin(a)) * Between(0.007f, 0.014f));
        }
        p.PolygonPx(chip, 7, Faint(0.55f));
        for (int i = 0; i < 10; ++i) {
            const float a = Between(0.0f, 2.0f * kPi);
            const float from = Between(0.01f, 0.02f);
            const float to = from + Between(0.008f, 0.02f);
            glm::vec2 splinter[2] = {P(glm::vec2(std::cos(a), std::sin(a)) * from),
                                     P(glm::vec2(std::cos(a + 0.2f), std::sin(a + 0.2f)) * to)};
            Crack(splinter, 2, 0.7f);
        }
    }

private:
    // A crack: a faint dark edge under a thin bright line, as light catches the broken glass.
    void Crack(const glm::vec2* points, int count, float weight) {
        // The floor keeps cracks visible on small icons, where weights stop making a difference:
        // if S gives 0.9, weight 1.4 yields 1.26 but weight 0.8 yields 0.72, raised to 1.
        const float bright = std::max(1.0f, p.S(0.0009f) * weight);
        // Drawn first and 1.6 wider, so 0.8 of it shows on either side of the bright line.
        p.PolylinePx(points, count, Shadow(), bright + 1.6f);
        p.PolylinePx(points, count, p.color, bright);
    }

    // Walks five segments from `at`, each 0.7 to 1.3 of a fifth of `length`, with the heading
    // drifting freely, unlike a ray's. Six of the eight points are used.
    void Fork(glm::vec2 at, float heading, float length, float weight, int depth) {
        glm::vec2 points[8];
        int n = 0;
        points[n++] = P(at);
        const float segment = length / 5.0f;
        for (int i = 0; i < 5; ++i) {
            heading += Between(-0.35f, 0.35f);
            at += glm::vec2(std::cos(heading), std::sin(heading)) * segment * Between(0.7f, 1.3f);
            points[n++] = P(at);
            // Only the third segment can branch, and depth falls by one each time; Draw passes 1,
            // so a fork has at most one smaller fork and that one has none.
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
        // Doubles as the acceptance limit and the best distance so far: for radius 0.22 a point
        // must lie strictly between 0.088 and 0.352. On a tie the earlier point wins.
        float gap = radius * 0.6f;
        for (int i = 0; i < count; ++i) {
            if (std::abs(radii[i] - radius) < gap) {
                gap = std::abs(radii[i] - radius);
                best = i;
            }
        }
        return best;
    }

    glm::vec2 P(glm::vec2 v) const { return p.P(v.x, v.y); }
    // The inverse of P, from pixels back to shares of the side around the centre.
    glm::vec2 At(glm::vec2 v) const { return {(v.x - p.center.x) / p.side, (v.y - p.center.y) / p.side}; }
    IconColor Faint(float share) const {
        glm::vec4 c = IconPen::Unpack(p.color);
        c.a *= share;
        return IconPen::Pack(c);
    }
    IconColor Shadow() const {
        // Takes its opacity from the pen's colour, so the dark edge fades together with the bright
        // line.
        const float a = IconPen::Unpack(p.color).a * 0.3f;
        return IconPen::Pack(glm::vec4(0.05f, 0.07f, 0.1f, a));
    }
    // A fixed xorshift generator, uniform in [lo, hi].
    float Between(float lo, float hi) {
        // Zero would map to itself for ever, so the seed must not be zero; from any other value
        // these shifts never reach it.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Uses the top 24 bits, which a float holds exactly, so the fraction runs from 0 to just
        // under 1.
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }

    const Pen& p;
    // Each pattern starts from this same seed, and a second Draw on one object would carry on from
    // where the first stopped and look different.
    uint32_t state = 0x2545F491u;
};

struct Entry {
    std::string_view name;
    IconDrawer draw;
};

// The size must match the rows: one too many does not compile, but one too few leaves a blank
// entry that RegisterIcons would still add.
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
         // The triangle's top edge is nearly as wide as the two circles at that height, so the
         // sides run on without a notch.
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
             // A tooth pointing along (c, s), with w as its half width across. For i = 0 the
             // corners are (0.2, 0.09), (0.46, 0.09), (0.46, -0.09) and (0.2, -0.09). The inner
             // ends are hidden by the disc of radius 0.32 drawn next.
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
         // Reaches 0.02 into the head so that no seam shows; the other arrows do the same.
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
         // With y downward, 0 to pi is the lower half. The arms are centred at ±0.3 and 0.18 wide,
         // so they continue the stroke exactly.
         p.ArcStroke(0, 0, 0.3f, 0.0f, kPi, 24, 0.18f, p.color);
         p.Rect(-0.39f, -0.34f, -0.21f, 0.0f, p.color);
         p.Rect(0.21f, -0.34f, 0.39f, 0.0f, p.color);
         p.Rect(-0.39f, -0.44f, -0.21f, -0.3f, p.light);
         p.Rect(0.21f, -0.44f, 0.39f, -0.3f, p.light);
     }},
    {"jetpack",
     [](const Pen& p) {
         p.Rect(-0.34f, -0.38f, -0.04f, 0.2f, p.color, 0.12f);
         p.Rect(0.04f, -0.38f, 0.34f, 0.2f, p.color, 0.12f);
         // The flames have a fixed orange, whatever colour the pen carries.
         p.Tri(-0.3f, 0.2f, -0.08f, 0.2f, -0.19f, 0.46f, IconRgba8(255, 150, 40, 255));
         p.Tri(0.08f, 0.2f, 0.3f, 0.2f, 0.19f, 0.46f, IconRgba8(255, 150, 40, 255));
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
         p.Text("?", 0.55f, IconRgba8(255, 255, 255, 255));
     }},
    {"lock",
     [](const Pen& p) {
         // From pi to 2 pi is the upper half, so the shackle rises from the body's top edge at y =
         // -0.12.
         p.ArcStroke(0, -0.12f, 0.2f, kPi, 2.0f * kPi, 16, 0.09f, p.color);
         p.Rect(-0.3f, -0.12f, 0.3f, 0.4f, p.color, 0.06f);
         p.Circle(0, 0.12f, 0.06f, p.shade);
     }},
    {"sound",
     [](const Pen& p) {
         Speaker(p);
         for (float r : {0.16f, 0.3f}) {
             p.ArcStroke(0.02f, 0, r, -kPi / 4.0f, kPi / 4.0f, 12, 0.06f, p.color);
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
         p.ArcFill(0, -0.16f, 0.28f, 0.0f, kPi, 16, p.color);
         // Ends 0.01 below the half disc's flat side at -0.16, so bowl and cup join without a
         // seam.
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
         // The upper half of a disc centred at y = 0.42 forms the shoulders; their top at 0.06
         // leaves a gap below the head, which ends at -0.03.
         p.ArcFill(0, 0.42f, 0.36f, kPi, 2.0f * kPi, 20, p.color);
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
         p.Text("AD", 0.42f, IconRgba8(255, 255, 255, 255));
     }},
    {"crack", [](const Pen& p) { CrackPattern(p).Draw(); }},
}};

}  // namespace

// Adds the rows in table order; a new icon needs only a row and a larger array size.
void RegisterIcons(IconRegistry& registry) {
    for (const Entry& e : kIcons) registry.Add(e.name, e.draw);
}

}  // namespace lr
