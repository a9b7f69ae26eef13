#include "platform/render/Meshes.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

namespace lr {
namespace {

constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};  // tinted by the instance colour

glm::vec4 Fixed(float r, float g, float b) { return {r, g, b, 0.0f}; }
glm::vec4 Tint(float shade) { return {shade, shade, shade, 1.0f}; }

// Appends faces to a MeshSet. Every face is given with a point inside the solid, so its winding is made
// counter-clockwise seen from outside whatever order the corners come in.
class Writer {
public:
    explicit Writer(MeshSet& meshes) : set(meshes) {}

    void Begin(MeshId id) {
        current = id;
        set.ranges[static_cast<size_t>(id)].firstIndex = static_cast<uint32_t>(set.indices.size());
    }
    void End() {
        MeshRange& range = set.ranges[static_cast<size_t>(current)];
        range.indexCount = static_cast<uint32_t>(set.indices.size()) - range.firstIndex;
        if (range.indexCount == 0) return;
        range.lo = range.hi = set.vertices[set.indices[range.firstIndex]].position;
        for (uint32_t i = range.firstIndex; i < range.firstIndex + range.indexCount; ++i) {
            const glm::vec3& p = set.vertices[set.indices[i]].position;
            range.lo = glm::min(range.lo, p);
            range.hi = glm::max(range.hi, p);
        }
    }

    // A convex polygon (3+ corners in order around it), facing away from `inside`.
    void Face(std::initializer_list<glm::vec3> corners, glm::vec3 inside, glm::vec4 color,
              Surface surface = Surface::Plain) {
        const glm::vec3* p = corners.begin();
        const size_t n = corners.size();
        glm::vec3 normal = glm::cross(p[1] - p[0], p[2] - p[0]);
        glm::vec3 center(0.0f);
        for (size_t i = 0; i < n; ++i) center += p[i];
        center /= static_cast<float>(n);
        const bool flip = glm::dot(normal, center - inside) < 0.0f;
        if (flip) normal = -normal;
        normal = glm::normalize(normal);
        if (surface == Surface::BuildingWindows || surface == Surface::VehicleWindows || surface == Surface::Stripes) {
            set.ranges[static_cast<size_t>(current)].pattern = surface;
        }
        const uint32_t base = static_cast<uint32_t>(set.vertices.size());
        for (size_t i = 0; i < n; ++i) {
            set.vertices.push_back({p[i], normal, color, static_cast<float>(surface)});
        }
        for (uint32_t i = 1; i + 1 < n; ++i) {
            set.indices.push_back(base);
            set.indices.push_back(base + (flip ? i + 1 : i));
            set.indices.push_back(base + (flip ? i : i + 1));
        }
    }

    // The faces of a box, for leaving out the ones nothing ever sees.
    enum Faces : unsigned {
        kNegZ = 1u << 0,
        kPosZ = 1u << 1,
        kNegX = 1u << 2,
        kPosX = 1u << 3,
        kNegY = 1u << 4,
        kPosY = 1u << 5,
        kAllFaces = 63u,
    };

    // An axis-aligned box from `lo` to `hi`; `top` colours the +y face when given.
    void Box(glm::vec3 lo, glm::vec3 hi, glm::vec4 color, Surface surface = Surface::Plain,
             const glm::vec4* top = nullptr, Surface topSurface = Surface::Plain) {
        BoxFaces(lo, hi, kAllFaces, color, surface, top, topSurface);
    }

    // Some faces of a box, as `faces` (Faces bits) picks.
    void BoxFaces(glm::vec3 lo, glm::vec3 hi, unsigned faces, glm::vec4 color, Surface surface = Surface::Plain,
                  const glm::vec4* top = nullptr, Surface topSurface = Surface::Plain) {
        const glm::vec3 c = (lo + hi) * 0.5f;
        const glm::vec3 a = lo;
        const glm::vec3 b = hi;
        if (faces & kNegZ)
            Face({{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}}, c, color, surface);
        if (faces & kPosZ)
            Face({{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}, c, color, surface);
        if (faces & kNegX)
            Face({{a.x, a.y, a.z}, {a.x, b.y, a.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}}, c, color, surface);
        if (faces & kPosX)
            Face({{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}}, c, color, surface);
        if (faces & kNegY)
            Face({{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}}, c, color, surface);
        if (faces & kPosY) {
            Face({{a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}, c, top ? *top : color,
                 top ? topSurface : surface);
        }
    }

    // A prism around an axis: `axis` 0 = x, 1 = y, 2 = z; `sides` faces around, from lo to hi along the axis.
    void Cylinder(int axis, glm::vec3 center, float radius, float lo, float hi, int sides, glm::vec4 color,
                  Surface surface = Surface::Plain, const glm::vec4* caps = nullptr) {
        auto point = [&](float angle, float along) {
            glm::vec3 p = center;
            const float u = std::cos(angle) * radius;
            const float v = std::sin(angle) * radius;
            if (axis == 0) p += glm::vec3(along, u, v);
            if (axis == 1) p += glm::vec3(u, along, v);
            if (axis == 2) p += glm::vec3(u, v, along);
            return p;
        };
        glm::vec3 inside = center;
        inside[axis] += (lo + hi) * 0.5f;
        const float step = glm::two_pi<float>() / static_cast<float>(sides);
        for (int i = 0; i < sides; ++i) {
            const float a0 = step * (static_cast<float>(i) + 0.5f);
            const float a1 = a0 + step;
            Face({point(a0, lo), point(a1, lo), point(a1, hi), point(a0, hi)}, inside, color, surface);
        }
        for (float along : {lo, hi}) {
            // Caps as fans from the centre keep the polygon code simple for any side count.
            glm::vec3 middle = center;
            middle[axis] += along;
            for (int i = 0; i < sides; ++i) {
                const float a0 = step * (static_cast<float>(i) + 0.5f);
                Face({middle, point(a0, along), point(a0 + step, along)}, inside, caps ? *caps : color, surface);
            }
        }
    }

    // A rough ball: an icosahedron scaled to `radii`.
    void Ball(glm::vec3 center, glm::vec3 radii, glm::vec4 color, Surface surface = Surface::Plain) {
        const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
        const glm::vec3 v[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
        constexpr int f[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                  {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                  {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
        const float norm = std::sqrt(1.0f + t * t);
        auto at = [&](int i) { return center + v[i] / norm * radii; };
        for (const auto& tri : f) Face({at(tri[0]), at(tri[1]), at(tri[2])}, center, color, surface);
    }

private:
    MeshSet& set;
    MeshId current = MeshId::Box;
};

void BuildBox(Writer& w) {
    w.Begin(MeshId::Box);
    w.Box(glm::vec3(-0.5f), glm::vec3(0.5f), kWhite);
    w.End();
}

// One segment of track: three lanes of sleepers and rails on one bed, with the faces of each part given.
void BuildTrackSegment(Writer& w, MeshId id, unsigned sleeperFaces, unsigned railFaces, unsigned bedFaces) {
    // Unit space: x across 1 = kTrackWidth, y 1 = kTrackThickness (top at 0.5), z 1 = kTrackSegment.
    const float sx = 1.0f / kTrackWidth;
    const float sy = 1.0f / kTrackThickness;
    const float sz = 1.0f / kTrackSegment;
    w.Begin(id);
    const glm::vec4 wood = Fixed(0.36f, 0.25f, 0.18f);
    const glm::vec4 steel = Fixed(0.55f, 0.57f, 0.62f);
    const glm::vec4 steelTop = Fixed(0.86f, 0.88f, 0.92f);
    const float top = 0.5f;
    for (float lane : {-3.0f, 0.0f, 3.0f}) {
        for (int i = 0; i < 4; ++i) {
            const float z = (-0.375f + 0.25f * static_cast<float>(i)) * kTrackSegment;
            w.BoxFaces({(lane - 1.2f) * sx, top, (z - 0.22f) * sz},
                       {(lane + 1.2f) * sx, top + 0.08f * sy, (z + 0.22f) * sz}, sleeperFaces, wood);
        }
        for (float side : {-0.72f, 0.72f}) {
            const float x = lane + side;
            w.BoxFaces({(x - 0.06f) * sx, top + 0.08f * sy, -0.5f}, {(x + 0.06f) * sx, top + 0.2f * sy, 0.5f},
                       railFaces, steel, Surface::Plain, &steelTop, Surface::Shiny);
        }
    }
    // The bed comes after what lies on it, so the bed's pixels under sleepers and rails fail the depth test instead
    // of being coloured twice. Nothing looks at it from below.
    const glm::vec4 bedTop = Tint(1.0f);
    w.BoxFaces({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, bedFaces, Tint(0.8f), Surface::Plain, &bedTop);
    w.End();
}

void BuildTrack(Writer& w) {
    // Track is most of the triangles a frame, a segment for every few metres out to the far clip, so its small
    // parts keep only the faces that show: a sleeper's top and the edge toward the camera (its ends and back are a
    // pixel or two, or face away), a rail's top and sides (segments meet end to end and nothing looks from below).
    BuildTrackSegment(w, MeshId::Track, Writer::kPosY | Writer::kNegZ, Writer::kPosY | Writer::kNegX | Writer::kPosX,
                      Writer::kAllFaces & ~Writer::kNegY);
    // Far down the line a sleeper's top is under a pixel and its edge is what shows, a rail is its top, and the bed's
    // far end faces away: less than half the triangles.
    BuildTrackSegment(w, MeshId::TrackFar, Writer::kNegZ, Writer::kPosY,
                      Writer::kPosY | Writer::kNegX | Writer::kPosX | Writer::kNegZ);
}

void BuildBuilding(Writer& w) {
    w.Begin(MeshId::Building);
    const glm::vec4 roof = Fixed(0.30f, 0.30f, 0.33f);
    w.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kWhite, Surface::BuildingWindows, &roof);
    // A ledge around the roof and a small plant room on it.
    const glm::vec4 ledge = Tint(0.75f);
    w.Box({-0.52f, 0.48f, -0.51f}, {0.52f, 0.5f, 0.51f}, ledge, Surface::Plain, &roof);
    w.Box({-0.2f, 0.5f, -0.15f}, {0.15f, 0.53f, 0.2f}, Fixed(0.5f, 0.5f, 0.52f));
    w.End();
}

void BuildBridge(Writer& w) {
    w.Begin(MeshId::Bridge);
    w.Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, kWhite);
    const glm::vec4 rail = Tint(0.7f);
    for (float side : {-1.0f, 1.0f}) {
        w.Box({side * 0.5f - 0.015f, 0.5f, -0.5f}, {side * 0.5f + 0.015f, 1.3f, 0.5f}, rail);
    }
    w.End();
}

void BuildPole(Writer& w) {
    w.Begin(MeshId::Pole);
    w.Cylinder(1, glm::vec3(0.0f), 0.5f, -0.5f, 0.5f, 8, kWhite);
    w.End();
}

// Trains and buses: a painted body with a band of windows, a dark skirt, a pale roof and a glass front with lights.
void BuildVehicle(Writer& w, MeshId id, float skirtTop, float roofStart, float roofInset, bool wheels) {
    w.Begin(id);
    const glm::vec4 dark = Fixed(0.12f, 0.12f, 0.14f);
    const glm::vec4 roof = Fixed(0.78f, 0.8f, 0.82f);
    const glm::vec4 glass = Fixed(0.10f, 0.16f, 0.24f);
    const glm::vec4 light = Fixed(1.0f, 0.93f, 0.6f);
    const glm::vec3 inside(0.0f);
    w.Box({-0.46f, -0.5f, -0.49f}, {0.46f, skirtTop, 0.49f}, dark);
    w.Box({-0.5f, skirtTop, -0.5f}, {0.5f, roofStart, 0.5f}, kWhite, Surface::VehicleWindows);
    // The roof: chamfered edges up to a narrower top.
    const float r = roofInset;
    w.Face({{-0.5f, roofStart, -0.5f}, {-0.5f + r, 0.5f, -0.5f}, {-0.5f + r, 0.5f, 0.5f}, {-0.5f, roofStart, 0.5f}},
           inside, roof);
    w.Face({{0.5f, roofStart, -0.5f}, {0.5f - r, 0.5f, -0.5f}, {0.5f - r, 0.5f, 0.5f}, {0.5f, roofStart, 0.5f}}, inside,
           roof);
    w.Face({{-0.5f + r, 0.5f, -0.5f}, {0.5f - r, 0.5f, -0.5f}, {0.5f - r, 0.5f, 0.5f}, {-0.5f + r, 0.5f, 0.5f}}, inside,
           roof, Surface::Shiny);
    for (float z : {-0.5f, 0.5f}) {
        w.Face({{-0.5f, roofStart, z}, {-0.5f + r, 0.5f, z}, {0.5f - r, 0.5f, z}, {0.5f, roofStart, z}}, inside,
               Tint(0.9f));
    }
    // The front, toward -z where the runner meets it: windscreen and two lamps, proud of the body.
    const float front = -0.5f - 0.004f;
    const float glassLo = skirtTop + (roofStart - skirtTop) * 0.45f;
    w.Face({{-0.38f, glassLo, front},
            {0.38f, glassLo, front},
            {0.38f, roofStart - 0.03f, front},
            {-0.38f, roofStart - 0.03f, front}},
           {0.0f, 0.0f, 0.0f}, glass, Surface::Shiny);
    for (float x : {-0.3f, 0.3f}) {
        const float lampLo = skirtTop + 0.03f;
        w.Face({{x - 0.08f, lampLo, front},
                {x + 0.08f, lampLo, front},
                {x + 0.08f, lampLo + 0.07f, front},
                {x - 0.08f, lampLo + 0.07f, front}},
               {0.0f, 0.0f, 0.0f}, light, Surface::Glow);
    }
    // The back's windscreen too, for a vehicle seen from behind.
    const float back = 0.5f + 0.004f;
    w.Face({{-0.38f, glassLo, back},
            {0.38f, glassLo, back},
            {0.38f, roofStart - 0.03f, back},
            {-0.38f, roofStart - 0.03f, back}},
           {0.0f, 0.0f, 0.0f}, glass);
    if (wheels) {
        const glm::vec4 rubber = Fixed(0.06f, 0.06f, 0.07f);
        const glm::vec4 hub = Fixed(0.6f, 0.6f, 0.62f);
        for (float z : {-0.3f, 0.32f}) {
            for (float side : {-1.0f, 1.0f}) {
                w.Cylinder(0, {side * 0.47f, -0.36f, z}, 0.14f, -0.04f, 0.04f, 10, rubber, Surface::Plain, &hub);
            }
        }
    }
    w.End();
}

void BuildBush(Writer& w) {
    w.Begin(MeshId::Bush);
    const glm::vec3 blobs[] = {{-0.28f, -0.05f, 0.0f},
                               {0.0f, 0.05f, 0.05f},
                               {0.28f, -0.08f, -0.05f},
                               {-0.1f, -0.15f, -0.2f},
                               {0.15f, -0.12f, 0.22f}};
    const float shades[] = {0.9f, 1.1f, 0.95f, 0.8f, 1.0f};
    for (size_t i = 0; i < 5; ++i) {
        w.Ball(blobs[i], {0.26f, 0.45f, 0.34f}, Tint(shades[i]));
    }
    w.Box({-0.45f, -0.5f, -0.35f}, {0.45f, -0.35f, 0.35f}, Fixed(0.42f, 0.3f, 0.2f));
    w.End();
}

void BuildLowBarrier(Writer& w) {
    w.Begin(MeshId::LowBarrier);
    const glm::vec4 post = Fixed(0.25f, 0.25f, 0.28f);
    for (float x : {-0.42f, 0.42f}) w.Box({x - 0.03f, -0.5f, -0.3f}, {x + 0.03f, 0.2f, 0.3f}, post);
    w.Box({-0.5f, 0.0f, -0.18f}, {0.5f, 0.5f, 0.18f}, kWhite, Surface::Stripes);
    // Feet so it stands.
    for (float x : {-0.42f, 0.42f}) w.Box({x - 0.06f, -0.5f, -0.5f}, {x + 0.06f, -0.42f, 0.5f}, post);
    w.End();
}

void BuildHighBarrier(Writer& w) {
    // Unit space of the hanging board (y -0.5..0.5); its posts reach the ground 1 unit below, as the board hangs
    // one board-height above the track.
    w.Begin(MeshId::HighBarrier);
    const glm::vec4 post = Fixed(0.3f, 0.3f, 0.33f);
    w.Box({-0.46f, -0.5f, -0.15f}, {0.46f, 0.5f, 0.15f}, kWhite, Surface::Stripes);
    for (float x : {-0.49f, 0.49f}) w.Box({x - 0.025f, -1.5f, -0.3f}, {x + 0.025f, 0.6f, 0.3f}, post);
    w.Box({-0.52f, 0.5f, -0.25f}, {0.52f, 0.62f, 0.25f}, post);
    w.End();
}

void BuildRamp(Writer& w) {
    w.Begin(MeshId::Ramp);
    const glm::vec3 inside(0.0f, 0.3f, 0.2f);
    const glm::vec4 side = Fixed(0.45f, 0.45f, 0.5f);
    const glm::vec3 a0(-0.5f, 0.0f, -0.5f), a1(0.5f, 0.0f, -0.5f), b0(-0.5f, 0.0f, 0.5f), b1(0.5f, 0.0f, 0.5f);
    const glm::vec3 c0(-0.5f, 1.0f, 0.5f), c1(0.5f, 1.0f, 0.5f);
    w.Face({a0, a1, c1, c0}, inside, kWhite);  // the slope
    w.Face({a0, b0, c0}, inside, side);
    w.Face({a1, b1, c1}, inside, side);
    w.Face({b0, b1, c1, c0}, inside, side);
    w.Face({a0, a1, b1, b0}, inside, side);
    // Warning edges along both sides of the slope.
    for (float x : {-0.5f, 0.42f}) {
        const glm::vec3 lift(0.0f, 0.02f, 0.0f);
        w.Face({glm::vec3(x, 0.0f, -0.5f) + lift, glm::vec3(x + 0.08f, 0.0f, -0.5f) + lift,
                glm::vec3(x + 0.08f, 1.0f, 0.5f) + lift, glm::vec3(x, 1.0f, 0.5f) + lift},
               glm::vec3(0.0f, -1.0f, 0.0f), Fixed(0.95f, 0.75f, 0.1f), Surface::Stripes);
    }
    w.End();
}

void BuildCoin(Writer& w) {
    w.Begin(MeshId::Coin);
    const glm::vec4 rim = Tint(0.85f);
    w.Cylinder(2, glm::vec3(0.0f), 0.5f, -0.5f, 0.5f, 14, rim, Surface::Shiny, &kWhite);
    const glm::vec4 face = Tint(1.15f);
    w.Cylinder(2, glm::vec3(0.0f), 0.3f, -0.62f, 0.62f, 10, face, Surface::Shiny);
    w.End();
    // A row of coins runs far ahead, so most coins on screen are small: there the rim's facets and the raised face
    // are below a pixel, and a coarser disc with the face's colour keeps the look for a third of the triangles.
    w.Begin(MeshId::CoinFar);
    w.Cylinder(2, glm::vec3(0.0f), 0.5f, -0.5f, 0.5f, 8, rim, Surface::Shiny, &face);
    w.End();
}

void BuildPickup(Writer& w) {
    // A crate in the instance colour with pale edges, inside a glowing ring that reads from far down the track.
    w.Begin(MeshId::Pickup);
    w.Box(glm::vec3(-0.34f), glm::vec3(0.34f), kWhite, Surface::Shiny);
    const glm::vec4 edge = Fixed(0.96f, 0.96f, 0.9f);
    for (float y : {-0.36f, 0.3f}) w.Box({-0.37f, y, -0.37f}, {0.37f, y + 0.06f, 0.37f}, edge);
    constexpr int kSides = 12;
    const float step = glm::two_pi<float>() / kSides;
    const glm::vec4 glow = Fixed(1.0f, 0.95f, 0.6f);
    for (int i = 0; i < kSides; ++i) {
        const float a = step * (static_cast<float>(i) + 0.5f);
        const glm::vec3 at(std::cos(a) * 0.5f, 0.0f, std::sin(a) * 0.5f);
        w.Box(at - glm::vec3(0.07f), at + glm::vec3(0.07f), glow, Surface::Glow);
    }
    w.End();
}

void BuildDisc(Writer& w) {
    w.Begin(MeshId::Disc);
    constexpr int kSides = 16;
    const float step = glm::two_pi<float>() / kSides;
    for (int i = 0; i < kSides; ++i) {
        const float a0 = step * static_cast<float>(i);
        w.Face({{0.0f, 0.0f, 0.0f},
                {std::cos(a0) * 0.5f, 0.0f, std::sin(a0) * 0.5f},
                {std::cos(a0 + step) * 0.5f, 0.0f, std::sin(a0 + step) * 0.5f}},
               {0.0f, -1.0f, 0.0f}, kWhite);
    }
    w.End();
}

void BuildSpark(Writer& w) {
    w.Begin(MeshId::Spark);
    const glm::vec3 px(0.5f, 0, 0), nx(-0.5f, 0, 0), py(0, 0.5f, 0), ny(0, -0.5f, 0), pz(0, 0, 0.5f), nz(0, 0, -0.5f);
    const glm::vec3 o(0.0f);
    for (const glm::vec3& y : {py, ny}) {
        w.Face({px, pz, y}, o, kWhite, Surface::Glow);
        w.Face({pz, nx, y}, o, kWhite, Surface::Glow);
        w.Face({nx, nz, y}, o, kWhite, Surface::Glow);
        w.Face({nz, px, y}, o, kWhite, Surface::Glow);
    }
    w.End();
}

// The shade of the land's stripe at a row and column of the grid: two shades in wide stripes, fields and lots
// reading as land, not a flat sheet. The opening under the track and its filling rows take column 5's shade.
float GroundShade(int row, int column) { return ((row / 4) + column) % 2 == 1 ? 0.92f : 1.0f; }

void BuildGround(Writer& w) {
    // A grid, so the vertex shader's bend can curve it; finer near the track where the bend shows most. The cells
    // beside the opening keep the shade of the column they were cut from.
    w.Begin(MeshId::Ground);
    const float half = kGroundOpening * 0.5f;
    const float xs[] = {-kGroundExtent, -160.0f, -80.0f, -40.0f, -20.0f, -6.0f,  -half,
                        half,           6.0f,    20.0f,  40.0f,  80.0f,  160.0f, kGroundExtent};
    const int columns[] = {0, 1, 2, 3, 4, 5, -1, 5, 6, 7, 8, 9, 10};  // -1: the opening
    for (int row = 0; row < kGroundRows; ++row) {
        const float z0 = kGroundNearZ + kGroundRowLength * static_cast<float>(row);
        const float z1 = z0 + kGroundRowLength;
        for (size_t i = 0; i + 1 < std::size(xs); ++i) {
            if (columns[i] < 0) continue;
            w.Face({{xs[i], 0.0f, z0}, {xs[i + 1], 0.0f, z0}, {xs[i + 1], 0.0f, z1}, {xs[i], 0.0f, z1}},
                   {0.0f, -1.0f, 0.0f}, Tint(GroundShade(row, columns[i])));
        }
    }
    w.End();
    w.Begin(MeshId::GroundRow);
    w.Face({{-half, 0.0f, 0.0f}, {half, 0.0f, 0.0f}, {half, 0.0f, kGroundRowLength}, {-half, 0.0f, kGroundRowLength}},
           {0.0f, -1.0f, 0.0f}, kWhite);
    w.End();
}

void BuildSkyline(Writer& w) {
    // Blocks on an arc ahead and to the sides, far out in the haze; a cheap hash picks their sizes.
    w.Begin(MeshId::Skyline);
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    constexpr int kBlocks = 70;
    for (int i = 0; i < kBlocks; ++i) {
        const float angle = glm::radians(-80.0f + 160.0f * (static_cast<float>(i) + next() * 0.8f) / kBlocks);
        const float distance = 230.0f + next() * 50.0f;
        const glm::vec3 c(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance);
        const float width = 10.0f + next() * 18.0f;
        const float height = 20.0f + next() * next() * 70.0f;
        const float shade = 0.8f + next() * 0.2f;
        const glm::vec4 color = Fixed(0.55f * shade, 0.62f * shade, 0.75f * shade);
        // The blocks go with the camera, so each is only ever seen from the middle of the arc: its face toward the
        // camera and the side toward the track; its top stands above any eye, its back and outer side face away.
        const unsigned faces = Writer::kNegZ | (c.x > 0.0f ? Writer::kNegX : Writer::kPosX);
        w.BoxFaces(c - glm::vec3(width * 0.5f, 30.0f, width * 0.5f), c + glm::vec3(width * 0.5f, height, width * 0.5f),
                   faces, color, Surface::Backdrop);
    }
    w.End();
}

}  // namespace

float GroundRowShade(int row) { return GroundShade(row, 5); }

MeshSet BuildMeshes() {
    MeshSet set;
    set.vertices.reserve(12000);
    set.indices.reserve(20000);
    Writer w(set);
    BuildBox(w);
    BuildTrack(w);
    BuildBuilding(w);
    BuildBridge(w);
    BuildPole(w);
    BuildVehicle(w, MeshId::Train, -0.36f, 0.38f, 0.1f, false);
    BuildVehicle(w, MeshId::Bus, -0.3f, 0.4f, 0.05f, true);
    BuildBush(w);
    BuildLowBarrier(w);
    BuildHighBarrier(w);
    BuildRamp(w);
    BuildCoin(w);
    BuildPickup(w);
    BuildDisc(w);
    BuildSpark(w);
    BuildGround(w);
    BuildSkyline(w);
    return set;
}

}  // namespace lr
