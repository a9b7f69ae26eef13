#pragma once
// What the renderer draws for a scene object: a visual kind, a flat colour and a size. The object's world
// transform places it; the renderer builds the kind's low-poly shape in code at that size. Drawn while the
// component is active and enabled on an object that is active in the hierarchy.
//
// Sizes are local units of the object (its scale applies on top), laid out like the colliders beside them:
//   - boxes (Track, Building, Bridge, Train, MovingTrain, Bus, Bush, LowBarrier, HighBarrier, Ramp, Pole):
//     full edge lengths (x across, y up, z along the track) around the object's origin;
//   - figures (Runner, Guard): y is the standing height, feet at the object's origin, facing +z; a figure is posed
//     by the Animator on its object or the nearest ancestor with one (each character is a child of the runner);
//   - Coin: x is the diameter, z the thickness, centred on the origin;
//   - Pickup: a power-up, x the size of its crate, centred on the origin; it turns and bobs in place;
//   - Marker: a flat disc on the ground, x its diameter (the runner's blob shadow).

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

class Engine;

enum class VisualKind : uint8_t {
    Track,
    Building,
    Bridge,
    Pole,
    Train,
    MovingTrain,
    Bus,
    Bush,
    LowBarrier,
    HighBarrier,
    Ramp,
    Coin,
    Pickup,
    Runner,
    Guard,
    Marker,
};

// A look that can be swapped onto a renderable as a whole: its colour and how opaque it is.
struct RenderMaterial {
    glm::vec3 color{1.0f};  // linear RGB, 0..1
    float opacity = 1.0f;
};

class Renderable final : public Component {
public:
    VisualKind kind = VisualKind::Marker;
    glm::vec3 color{1.0f};  // linear RGB, 0..1
    glm::vec3 size{1.0f};   // local units, see above
    float opacity = 1.0f;   // below 1 the object is drawn see-through, blended over what is behind it
    uint8_t variant = 0;    // which look of its kind: for Runner the character, 0, 1 or 2

    Renderable() = default;
    // A clone has the fields, never the original's place in the list of drawn objects.
    Renderable(const Renderable& other)
        : Component(other),
          kind(other.kind),
          color(other.color),
          size(other.size),
          opacity(other.opacity),
          variant(other.variant) {}
    ~Renderable() override;

    // Every Renderable of `engine` that is drawn now, in no particular order. The renderer walks this instead of
    // the scene. The list is the engine's own (an engine extension).
    static const std::vector<Renderable*>& Drawn(Engine& engine);
    // Of the current engine.
    static const std::vector<Renderable*>& Drawn();
    // Makes room for `count` drawn objects up front, so activations in play do not reach the heap.
    static void Reserve(Engine& engine, size_t count);

    void SetMaterial(const RenderMaterial& material) {
        color = material.color;
        opacity = material.opacity;
    }

    void OnActivate() override;
    void OnDeactivate() override;

private:
    void Leave();
    std::vector<Renderable*>* drawnList = nullptr;  // the engine's list while drawn
    int32_t drawnIndex = -1;
};

}  // namespace lr
