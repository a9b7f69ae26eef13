/*
 * Works out how far a world point is drawn out of place by the bend, and keeps a table of named
 * floats inside the engine. Bend combines PivotPoint and DrawnSizes, both read afresh on each
 * call. In the table an id is the index of its entry, so entries must never be removed or
 * reordered.
 */
#include "platform/render/WorldBending.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace lr {

glm::vec3 WorldBendingController::PivotPoint() const {
    if (const GameObject* object = pivotObject.Get()) return object->transform.Position();
    return pivot;
}

glm::vec3 WorldBendingController::Bend(const glm::vec3& worldPoint) const {
    // Clamped before squaring, since the square would otherwise bend points behind the pivot as
    // well.
    const float ahead = std::max(0.0f, worldPoint.z - PivotPoint().z);
    // At 50 units ahead this is 2500 × 0.001 = 2.5; an up-down size of -4 at strength 0.5 then
    // lowers the point by 5.
    const float amount = ahead * ahead * kBendScale;
    const glm::vec2 sizes = DrawnSizes();
    return worldPoint + glm::vec3(sizes.x * amount, sizes.y * amount, 0.0f);
}

std::vector<RenderParams::Property>& RenderParams::Current() { return Engine::Current().Extension<Table>().properties; }

const std::vector<RenderParams::Property>& RenderParams::Of(Engine& engine) {
    return engine.Extension<Table>().properties;
}

int RenderParams::Find(const std::vector<Property>& properties, std::string_view name) {
    for (size_t i = 0; i < properties.size(); ++i) {
        if (properties[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

int RenderParams::PropertyCount() { return static_cast<int>(Current().size()); }

int RenderParams::PropertyToID(std::string_view name) {
    std::vector<Property>& properties = Current();
    if (const int id = Find(properties, name); id >= 0) return id;
    // Growth can move the strings, so a view from PropertyName may dangle after a new name is
    // registered.
    properties.push_back(Property{std::string(name), 0.0f});
    return static_cast<int>(properties.size() - 1);
}

void RenderParams::SetGlobalFloat(int id, float value) {
    if (Valid(id)) Current()[static_cast<size_t>(id)].value = value;
}

float RenderParams::GetGlobalFloat(int id) { return Valid(id) ? Current()[static_cast<size_t>(id)].value : 0.0f; }

std::string_view RenderParams::PropertyName(int id) {
    return Valid(id) ? std::string_view(Current()[static_cast<size_t>(id)].name) : std::string_view();
}

}  // namespace lr
