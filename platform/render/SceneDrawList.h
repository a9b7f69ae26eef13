#pragma once
// The CPU side of drawing a frame, without OpenGL: the backdrop, every drawn Renderable through its look and every
// living particle become mesh instances; what is out of reach, behind the camera or hidden by the land is left out;
// the rest is sorted into instance batches of two passes. A GL renderer uploads Instances() and draws the batches:
// the solid pass (one batch a mesh, near to far, so early depth tests spare the far pixels), then the see-through
// pass (one batch a mesh, far to near within it, blended).
//
// Steady frames do not reach the heap: the lists keep their room from frame to frame.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/LandCulling.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderView.h"

namespace lr {

class ParticleEffect;
class Renderable;

// One instance as the GPU reads it.
struct MeshInstance {
    glm::vec4 rows[3];  // the model matrix's top three rows
    glm::vec4 color;    // rgb tint, a: opacity
};

// Instances [first, first + count) of Instances(), all of one mesh.
struct InstanceBatch {
    MeshId mesh = 0;
    uint32_t first = 0;
    uint32_t count = 0;
};

// Everything a frame is drawn from besides the registry.
struct SceneFrame {
    ViewSetup view;
    RenderQuality quality;
    std::span<Renderable* const> renderables;
    std::span<ParticleEffect* const> particles;
    float curveStrength = 0.0f;  // the render parameter "_CurveStrength": the world's own downward bend
    glm::vec3 bendPivot{0.0f};
    glm::vec2 bend{0.0f};  // the bend's (left-right, up-down) sizes times WorldBendingController::kBendScale
    float time = 0.0f;     // game seconds (Time::Now)
    // The world around the renderables: the backdrop (the land, the distant city), the land's culling and the
    // particles. A stage seen through a stage view has none of it.
    bool world = true;
};

class SceneDrawList {
public:
    // `ranges`: the bounds of every mesh of `registry` (BuildMeshes), for what the land hides.
    void Init(const RenderRegistry& registry, std::vector<MeshRange> ranges);

    // Collects, culls and sorts the frame. Does nothing without a camera (frame.view.hasCamera).
    void Build(const SceneFrame& frame);

    // --- For looks and the backdrop, while Build runs -------------------------------------------------------
    // Adds an instance of `mesh` placed by `model`, tinted by `color`; below opacity 1 it goes to the see-through
    // pass, at 0 nowhere. Left out when the land hides its bounds.
    void Add(MeshId mesh, const glm::mat4& model, glm::vec3 color, float opacity);
    // The same, never hidden by the land: the land itself, and far scenery that is not bent.
    void AddUnculled(MeshId mesh, const glm::mat4& model, glm::vec3 color, float opacity);
    const ViewSetup& View() const { return frame->view; }
    const RenderQuality& Quality() const { return frame->quality; }
    float Time() const { return frame->time; }
    // Every drawn Renderable of the frame (the backdrop looks at some of them).
    std::span<Renderable* const> Renderables() const { return frame->renderables; }
    // Where the land's origin lies along z this frame (LandDescription::step).
    float LandOriginZ() const { return landOriginZ; }

    // --- The frame built ---------------------------------------------------------------------------------------
    // The solid instances grouped by mesh, then the see-through ones.
    const std::vector<MeshInstance>& Instances() const { return upload; }
    const std::vector<InstanceBatch>& SolidBatches() const { return solidBatches; }
    const std::vector<InstanceBatch>& SeeThroughBatches() const { return seeThroughBatches; }
    const LandCulling& Land() const { return land; }

private:
    struct Transparent {
        float distance;
        uint32_t mesh;
        MeshInstance instance;
    };
    void Place(MeshId mesh, const glm::mat4& model, glm::vec3 color, float opacity, bool cull);
    void SetLand();
    void CollectOne(const Renderable& renderable);
    void CollectParticles();
    void Sort();

    const RenderRegistry* registry = nullptr;
    std::vector<MeshRange> ranges;
    const SceneFrame* frame = nullptr;
    LandCulling land;
    float landOriginZ = 0.0f;
    float reach = 0.0f;
    std::vector<std::vector<MeshInstance>> solid;  // by mesh
    std::vector<Transparent> transparent;
    std::vector<MeshInstance> upload;
    std::vector<InstanceBatch> solidBatches;
    std::vector<InstanceBatch> seeThroughBatches;
};

}  // namespace lr
