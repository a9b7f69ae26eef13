// The pickups: one shape for each kind, so a kind is told by its outline as well as its colour, each inside the same
// glowing ring that reads from far down the track, turning and bobbing in place on game time (so it stands still in
// a pause and a seeded run looks the same). The Renderable's colour tints the kind's main part; details keep colours
// of their own. A Renderable of these looks: x the size of the shape (the ring is that wide), centred on the
// object's origin.
//
//   "jetPackPickup"      two tanks with flames under their nozzles
//   "hoverboardPickup"   a board with rounded ends and a glowing keel, standing on its edge
//   "powerShoesPickup"   a sneaker with a white sole and glowing wings at the heel
//   "doubleCoinsPickup"  two coins, the front one marked 2
//   "magnetPickup"       a horseshoe magnet with bright poles
//   "mysteryBoxPickup"   a crate with pale edges and a question mark on every side
//   "keysPickup"         a key: a ring bow, a shaft and two teeth
//
// The magnet, the coins and the shoe are also drawn small by the power-up looks on the runner (art/PowerUpLooks.cpp).
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "art/PickupShapes.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {
namespace {

const glm::vec4 kPale = FixedColor(0.96f, 0.96f, 0.9f);
const glm::vec4 kDark = FixedColor(0.12f, 0.1f, 0.08f);
const glm::vec4 kSteel = FixedColor(0.78f, 0.8f, 0.84f);

// A bar from `a` to `b` in the plane z = `z`, `width` thick across and `depth` deep.
void Bar(MeshWriter& w, glm::vec2 a, glm::vec2 b, float width, float z, float depth, glm::vec4 color,
         Surface surface = Surface::Plain) {
    const glm::vec2 lo = glm::min(a, b) - glm::vec2(width * 0.5f);
    const glm::vec2 hi = glm::max(a, b) + glm::vec2(width * 0.5f);
    w.Box({lo.x, lo.y, z - depth * 0.5f}, {hi.x, hi.y, z + depth * 0.5f}, color, surface);
}

// The figure 2 as five bars of a seven-bar digit, `h` high, centred on (cx, cy) in the plane z.
void Two(MeshWriter& w, float cx, float cy, float h, float z, glm::vec4 color) {
    const float x0 = cx - h * 0.28f, x1 = cx + h * 0.28f;
    const float y0 = cy - h * 0.5f, y1 = cy, y2 = cy + h * 0.5f;
    const float t = h * 0.16f;
    Bar(w, {x0, y2}, {x1, y2}, t, z, 0.03f, color);
    Bar(w, {x1, y2}, {x1, y1}, t, z, 0.03f, color);
    Bar(w, {x0, y1}, {x1, y1}, t, z, 0.03f, color);
    Bar(w, {x0, y1}, {x0, y0}, t, z, 0.03f, color);
    Bar(w, {x0, y0}, {x1, y0}, t, z, 0.03f, color);
}

// A question mark `h` high centred on (cx, cy), on the face whose outward normal is `normal` (one of ±x, ±z) at
// `depth` from the centre.
void Question(MeshWriter& w, float h, glm::vec3 normal, float depth, glm::vec4 color) {
    // Drawn in the face's own (u, v) plane, then turned onto the face.
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 across = glm::cross(up, normal);
    auto box = [&](float u0, float v0, float u1, float v1) {
        const glm::vec3 a = normal * depth + across * u0 + up * v0 - normal * 0.02f;
        const glm::vec3 b = normal * (depth + 0.025f) + across * u1 + up * v1;
        w.Box(glm::min(a, b), glm::max(a, b), color);
    };
    const float t = h * 0.16f;
    const float half = h * 0.3f;
    box(-half, h * 0.5f - t, half, h * 0.5f);             // the top of the hook
    box(half - t, h * 0.12f, half, h * 0.5f);             // its right side
    box(-t * 0.5f, h * 0.12f - t, half, h * 0.12f);       // back to the middle
    box(-t * 0.5f, -h * 0.18f, t * 0.5f, h * 0.12f - t);  // the stem
    box(-t * 0.5f, -h * 0.5f, t * 0.5f, -h * 0.5f + t);   // the dot
    box(-half, h * 0.32f, -half + t, h * 0.5f - t);       // the hook's left tip
}

void JetPack(MeshWriter& w) {
    const glm::vec4 tank = TintedColor();
    for (float x : {-0.16f, 0.16f}) {
        w.Cylinder(1, {x, 0.0f, 0.0f}, 0.13f, -0.22f, 0.26f, 10, tank, Surface::Shiny);
        w.Cylinder(1, {x, 0.0f, 0.0f}, 0.09f, 0.26f, 0.33f, 10, kSteel, Surface::Shiny);  // the cap
        w.Cylinder(1, {x, 0.0f, 0.0f}, 0.08f, -0.3f, -0.22f, 8, kDark);                   // the nozzle
        w.Cylinder(1, {x, 0.0f, 0.0f}, 0.06f, -0.56f, -0.3f, 6, FixedColor(1.0f, 0.7f, 0.2f), Surface::Glow);
        w.Box({x - 0.135f, 0.08f, -0.135f}, {x + 0.135f, 0.12f, 0.135f}, kSteel);  // a band
    }
    w.Box({-0.06f, -0.16f, -0.06f}, {0.06f, 0.2f, 0.06f}, kDark);  // the frame between the tanks
}

void Hoverboard(MeshWriter& w) {
    // Lying flat, long along x; the drawer stands it on its edge.
    const glm::vec4 deck = TintedColor();
    w.Box({-0.3f, -0.04f, -0.16f}, {0.3f, 0.04f, 0.16f}, deck, Surface::Shiny);
    for (float x : {-0.3f, 0.3f}) w.Cylinder(1, {x, 0.0f, 0.0f}, 0.16f, -0.04f, 0.04f, 12, deck, Surface::Shiny);
    w.Box({-0.36f, 0.04f, -0.035f}, {0.36f, 0.06f, 0.035f}, kPale);  // the stripe on top
    w.Box({-0.3f, -0.09f, -0.05f}, {0.3f, -0.04f, 0.05f}, FixedColor(0.6f, 1.0f, 1.0f), Surface::Glow);
}

void Magnet(MeshWriter& w) {
    // A U opening upward: two arms on a half ring, with bright poles.
    const glm::vec4 body = TintedColor();
    const float r = 0.24f, t = 0.13f, depth = 0.16f;
    for (float x : {-r, r}) {
        Bar(w, {x, -0.02f}, {x, 0.22f}, t, 0.0f, depth, body, Surface::Shiny);
        Bar(w, {x, 0.3f}, {x, 0.36f}, t, 0.0f, depth, kSteel, Surface::Shiny);
    }
    constexpr int kPieces = 7;
    for (int i = 0; i <= kPieces; ++i) {
        const float a = glm::pi<float>() * (1.0f + static_cast<float>(i) / kPieces);
        const glm::vec2 at(std::cos(a) * r, -0.02f + std::sin(a) * r);
        Bar(w, at, at, t, 0.0f, depth, body, Surface::Shiny);
    }
}

void Shoe(MeshWriter& w) {
    // Long along z, toe forward.
    const glm::vec4 upper = TintedColor();
    w.Box({-0.15f, -0.2f, -0.36f}, {0.15f, -0.1f, 0.38f}, kPale);                 // the sole
    w.Box({-0.14f, -0.1f, -0.36f}, {0.14f, 0.14f, 0.1f}, upper, Surface::Shiny);  // the upper
    w.Box({-0.14f, -0.1f, 0.1f}, {0.14f, 0.02f, 0.36f}, upper, Surface::Shiny);   // the toe
    w.Box({-0.1f, 0.14f, -0.34f}, {0.1f, 0.26f, -0.12f}, upper);                  // the collar
    for (float x : {-1.0f, 1.0f}) {                                               // the wings
        w.Box({x * 0.15f - 0.02f, 0.0f, -0.34f}, {x * 0.15f + 0.02f, 0.06f, 0.0f}, kPale, Surface::Glow);
        w.Box({x * 0.15f - 0.02f, 0.08f, -0.42f}, {x * 0.15f + 0.02f, 0.14f, -0.08f}, kPale, Surface::Glow);
    }
}

void DoubleCoins(MeshWriter& w) {
    const glm::vec4 rim = TintedColor(0.85f);
    const glm::vec4 face = TintedColor(1.1f);
    w.Cylinder(2, {-0.14f, 0.08f, -0.06f}, 0.26f, -0.04f, 0.04f, 14, rim, Surface::Shiny, &face);
    w.Cylinder(2, {0.12f, -0.06f, 0.06f}, 0.26f, -0.04f, 0.04f, 14, rim, Surface::Shiny, &face);
    // The 2 on both sides of the front coin, so it shows as the pickup turns.
    Two(w, 0.12f, -0.06f, 0.26f, 0.115f, kDark);
    Two(w, 0.12f, -0.06f, 0.26f, -0.005f, kDark);
}

void MysteryBox(MeshWriter& w) {
    w.Box(glm::vec3(-0.34f), glm::vec3(0.34f), TintedColor(), Surface::Shiny);
    for (float y : {-0.36f, 0.3f}) w.Box({-0.37f, y, -0.37f}, {0.37f, y + 0.06f, 0.37f}, kPale);
    for (const glm::vec3 n : {glm::vec3(0, 0, 1), glm::vec3(0, 0, -1), glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0)}) {
        Question(w, 0.42f, n, 0.34f, kPale);
    }
}

void Key(MeshWriter& w) {
    const glm::vec4 metal = TintedColor();
    constexpr int kPieces = 10;
    for (int i = 0; i < kPieces; ++i) {  // the bow: a ring of bars
        const float a = glm::two_pi<float>() * static_cast<float>(i) / kPieces;
        const glm::vec2 at(-0.24f + std::cos(a) * 0.15f, std::sin(a) * 0.15f);
        Bar(w, at, at, 0.09f, 0.0f, 0.09f, metal, Surface::Shiny);
    }
    Bar(w, {-0.08f, 0.0f}, {0.4f, 0.0f}, 0.08f, 0.0f, 0.09f, metal, Surface::Shiny);  // the shaft
    Bar(w, {0.25f, -0.02f}, {0.25f, -0.16f}, 0.07f, 0.0f, 0.09f, metal, Surface::Shiny);
    Bar(w, {0.37f, -0.02f}, {0.37f, -0.2f}, 0.07f, 0.0f, 0.09f, metal, Surface::Shiny);
}

void Ring(MeshWriter& w) {
    constexpr int kSides = 12;
    const float step = glm::two_pi<float>() / kSides;
    const glm::vec4 glow = FixedColor(1.0f, 0.95f, 0.6f);
    for (int i = 0; i < kSides; ++i) {
        const float a = step * (static_cast<float>(i) + 0.5f);
        const glm::vec3 at(std::cos(a) * 0.5f, 0.0f, std::sin(a) * 0.5f);
        w.Box(at - glm::vec3(0.07f), at + glm::vec3(0.07f), glow, Surface::Glow);
    }
}

PickupShapes RegisterPickupShapes(RenderRegistry& registry) {
    PickupShapes shapes;
    shapes.jetPack = registry.AddMesh("jetPackPickup", JetPack);
    shapes.hoverboard = registry.AddMesh("hoverboardPickup", Hoverboard);
    shapes.shoe = registry.AddMesh("powerShoesPickup", Shoe);
    shapes.doubleCoins = registry.AddMesh("doubleCoinsPickup", DoubleCoins);
    shapes.magnet = registry.AddMesh("magnetPickup", Magnet);
    shapes.mysteryBox = registry.AddMesh("mysteryBoxPickup", MysteryBox);
    shapes.key = registry.AddMesh("keysPickup", Key);
    shapes.ring = registry.AddMesh("pickupRing", Ring);
    return shapes;
}

}  // namespace

PickupShapes FindPickupShapes(const RenderRegistry& registry) {
    PickupShapes shapes;
    shapes.jetPack = registry.FindMesh("jetPackPickup");
    shapes.hoverboard = registry.FindMesh("hoverboardPickup");
    shapes.shoe = registry.FindMesh("powerShoesPickup");
    shapes.doubleCoins = registry.FindMesh("doubleCoinsPickup");
    shapes.magnet = registry.FindMesh("magnetPickup");
    shapes.mysteryBox = registry.FindMesh("mysteryBoxPickup");
    shapes.key = registry.FindMesh("keysPickup");
    shapes.ring = registry.FindMesh("pickupRing");
    return shapes;
}

void RegisterPickupLook(RenderRegistry& registry) {
    const PickupShapes shapes = RegisterPickupShapes(registry);
    struct Kind {
        const char* look;
        MeshId mesh;
        glm::vec3 tilt;  // degrees about z, then x (y unused): how the shape stands in its ring
    };
    const Kind kinds[] = {
        {"jetPackPickup", shapes.jetPack, {0.0f, 0.0f, 0.0f}},
        {"hoverboardPickup", shapes.hoverboard, {35.0f, 0.0f, 55.0f}},
        {"powerShoesPickup", shapes.shoe, {0.0f, 0.0f, 0.0f}},
        {"doubleCoinsPickup", shapes.doubleCoins, {0.0f, 0.0f, 0.0f}},
        {"magnetPickup", shapes.magnet, {0.0f, 0.0f, 0.0f}},
        {"mysteryBoxPickup", shapes.mysteryBox, {0.0f, 0.0f, 0.0f}},
        {"keysPickup", shapes.key, {0.0f, 0.0f, 30.0f}},
    };
    for (const Kind& kind : kinds) {
        glm::mat4 tilt = glm::rotate(glm::mat4(1.0f), glm::radians(kind.tilt.z), glm::vec3(0.0f, 0.0f, 1.0f));
        tilt = glm::rotate(tilt, glm::radians(kind.tilt.x), glm::vec3(1.0f, 0.0f, 0.0f));
        registry.AddLook(
            kind.look, [shape = kind.mesh, ring = shapes.ring, tilt](const LookFrame& f, SceneDrawList& out) {
                const Renderable& r = f.renderable;
                const float t = out.Time();
                glm::mat4 placed = glm::translate(f.world, {0.0f, 0.12f * std::sin(t * 3.0f), 0.0f});
                placed = glm::scale(placed, glm::vec3(r.size.x));
                out.Add(ring, placed, r.color, r.opacity);
                out.Add(shape, glm::rotate(placed, t * 2.2f, glm::vec3(0.0f, 1.0f, 0.0f)) * tilt, r.color, r.opacity);
            });
    }
}

}  // namespace lr
