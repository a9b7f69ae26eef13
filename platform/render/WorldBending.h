#pragma once
// World bending: the controller whose bend sizes the renderer's vertex shader applies to the whole drawn world,
// and the global render parameters that shaders read by name.
//
// The bend only changes the picture; physics, positions and game logic stay on the straight track.

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace lr {

class Engine;

// The bending of the drawn world; one sits in the game scene and the renderer reads it (Engine::FindComponent).
//
// A point at distance d ahead of the pivot along the track (+z; points at or behind the pivot are not moved) is
// drawn displaced by (leftRightSize, upDownSize, 0) × d² × kBendScale. Negative up-down sizes bend the track down
// toward the horizon, positive left-right sizes bend it to the right (+x). The vertex shader implements Bend().
class WorldBendingController final : public Component {
public:
    // World units of displacement per unit of bend size and per squared world unit of distance: a size of -2.5
    // lowers what lies 100 units ahead by 25 units.
    static constexpr float kBendScale = 0.001f;

    float upDownSize = 0.0f;     // bend size up (+) or down (-)
    float leftRightSize = 0.0f;  // bend size right (+) or left (-)
    // The share of the bend that is drawn, 0..1: a player's setting may soften it without touching the sizes.
    float strength = 1.0f;
    glm::vec3 pivot{0.0f};  // world point the bend is measured from, unless pivotObject is set
    // When set, the bend is measured from this object's world position (the game camera), so the track looks the
    // same all along the run.
    Ref<GameObject> pivotObject;

    // The point the bend is measured from now.
    glm::vec3 PivotPoint() const;
    // The sizes as drawn: (left-right, up-down) times strength.
    glm::vec2 DrawnSizes() const { return glm::vec2(leftRightSize, upDownSize) * strength; }
    // Where the renderer draws a world point.
    glm::vec3 Bend(const glm::vec3& worldPoint) const;
};

// Global float parameters of the renderer, by name ("_CurveStrength"), that every shader can read. The table is the
// current engine's (an engine extension): an id stays the same for a name for the life of the engine and values
// outlive scene loads; setting and reading never allocate. Main thread only.
class RenderParams {
public:
    // The id of a parameter name, registering it (at 0) the first time; ids count up from 0.
    static int PropertyToID(std::string_view name);
    // An id that PropertyToID did not hand out is ignored.
    static void SetGlobalFloat(int id, float value);
    // 0 for a parameter never set, and for an id that PropertyToID did not hand out.
    static float GetGlobalFloat(int id);
    // For the renderer, which binds every parameter to its shaders' uniforms of the same name.
    static int PropertyCount();
    // The name of an id, or "" for an id that PropertyToID did not hand out.
    static std::string_view PropertyName(int id);

    struct Property {
        std::string name;
        float value = 0.0f;
    };
    struct Table {
        std::vector<Property> properties;
    };
    // The table of `engine`, for the renderer.
    static const std::vector<Property>& Of(Engine& engine);
    // The id of a name in the table, or -1; never registers it.
    static int Find(const std::vector<Property>& properties, std::string_view name);

private:
    static std::vector<Property>& Current();
    static bool Valid(int id) { return id >= 0 && id < PropertyCount(); }
};

}  // namespace lr
