#pragma once
// What the renderer draws for a scene object: a look, a flat colour, a size, an opacity and a variant. The object's
// world transform places it; the look's drawer (RenderRegistry) turns it into mesh instances at that size. Drawn
// while the component is active and enabled on an object that is active in the hierarchy; a Renderable without a
// look (kNoLook) is not drawn.
//
// What the size and the variant mean is the look's to say (the game's looks document theirs); sizes are local
// units of the object, so its scale applies on top.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/render/RenderRegistry.h"

namespace lr {

class Engine;

// A look that can be swapped onto a renderable as a whole: its colour and how opaque it is.
struct RenderMaterial {
    glm::vec3 color{1.0f};  // linear RGB, 0..1
    float opacity = 1.0f;
};

class Renderable final : public Component {
public:
    LookId look = kNoLook;  // which registered look draws it
    glm::vec3 color{1.0f};  // linear RGB, 0..1
    glm::vec3 size{1.0f};   // local units; the look says what each axis means
    float opacity = 1.0f;   // below 1 the object is drawn see-through, blended over what is behind it
    uint8_t variant = 0;    // which variant of its look, where the look has some

    Renderable() = default;
    // A clone has the fields, never the original's place in the list of drawn objects.
    Renderable(const Renderable& other)
        : Component(other),
          look(other.look),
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
