#pragma once
// The 3D renderer's OpenGL side: uploads the registered meshes (RenderRegistry) when it starts, and each frame draws
// what SceneDrawList collected, from the view it is given, with the world bent by the view's bend and the global
// render parameters "_CurveStrength" and "_CurveStrength2", a directional sun, fog and a sky. Instanced: each mesh
// is one draw call for its solid instances and one for its see-through ones, so a frame costs a few dozen draw
// calls whatever the scene holds.
//
// Needs a current OpenGL ES 3.0 (or desktop 3.3 core) context for its whole life.

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/RenderView.h"
#include "platform/render/SceneDrawList.h"

namespace lr {

class Engine;
class StageView;

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Takes the meshes of `registry`, which must outlive the renderer; `glslVersion` is the shaders' first line for
    // this context. The programs are linked and the meshes built and uploaded at the first frame that needs them
    // (the second frame, behind the loading screen, or a first frame that draws the world), so the first frame
    // comes up without them. A program that fails to link then leaves the scene undrawn and says why in `Failure()`.
    bool Init(const char* glslVersion, std::string& error, const RenderRegistry& registry = RenderRegistry::Shared());

    // Why the scene cannot be drawn (its programs failed to link at the first frame that needed them); empty while
    // it can.
    const std::string& Failure() const { return failure; }

    // Draws the scene of `engine` (its drawn renderables and particles, its render parameters) from `view` into the
    // framebuffer bound now, `size` pixels, clearing it first. Returns the draw calls.
    int Draw(glm::ivec2 size, const RenderQuality& quality, const RenderView& view, Engine& engine);
    // Draws what a stage view sees into the framebuffer bound now, `size` pixels, clearing it to transparent first:
    // the objects on its layers alone, lit and fogged like the world but not bent, with no sky, land or particles.
    // Returns the draw calls.
    int DrawStage(const StageView& stage, glm::ivec2 size, const RenderQuality& quality, Engine& engine);
    // Instances drawn by the last Draw.
    int InstanceCount() const { return lastInstances; }

    // The sky colour at the horizon, which is also the fog's.
    static glm::vec3 HorizonColor();

private:
    struct Program {
        unsigned id = 0;
        int viewProj = -1, camPos = -1, bendPivot = -1, bend = -1, fog = -1, fogColor = -1, sunDir = -1;
        int skyTop = -1, skyHorizon = -1, invViewProj = -1;
        std::vector<int> params;              // uniform location of each RenderParams id, -1 when the shader lacks it
        std::vector<std::string> paramNames;  // the name each location was looked up for
    };

    // Links the programs and makes the buffers the first time (false, logged once, when a program fails).
    bool Prepare();
    bool Link(std::string& error);
    // Builds the registry's meshes and uploads them (again, when meshes were registered since).
    void UploadMeshes();
    // Binds the global render parameters, times `scale` (0 for a stage, which is not bent).
    void BindParams(Program& program, Engine& engine, float scale);
    // Draws what the draw list built: the solid instances, the sky (with `wholeWorld`), the see-through ones.
    int DrawBuilt(const ViewSetup& view, const glm::vec3& pivot, const glm::vec2& bend, const RenderQuality& quality,
                  Engine& engine, bool wholeWorld);
    int DrawBatches(const std::vector<InstanceBatch>& batches);
    // Every program drawn once with the frame's states into the bound framebuffer (see the definition): the next
    // ones within a frame's budget, or `all` that are left.
    void Prime(bool all);
    static void SetSolidState();
    static void SetSeeThroughState();

    const RenderRegistry* registry = nullptr;
    std::string glsl;                  // the shaders' first line
    bool prepared = false;             // the programs linked and the buffers made
    std::string failure;               // why a program failed to link; empty while none has
    uint64_t meshGeneration = 0;       // the registry's when the meshes were built
    Program world;                     // faces of plain colour
    std::array<Program, 2> patterned;  // the meshes with building windows; vehicles' windows and barriers' stripes
    Program sky;
    unsigned vao = 0, skyVao = 0;
    unsigned vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
    size_t instanceCapacity = 0;
    std::vector<MeshRange> ranges;  // of the uploaded meshes
    SceneDrawList drawList;
    std::vector<InstanceBatch> primeBatches;
    std::vector<InstanceBatch> primeBatch = std::vector<InstanceBatch>(1);  // the one being primed
    std::vector<MeshInstance> primeInstances;
    size_t primeNext = 0;  // of the priming draws (each mesh solid, the sky, each mesh see-through), the next
    int lastInstances = 0;
    int primedFramebuffer = -1;    // the framebuffer the programs are primed (or being primed) for
    bool firstFrameDrawn = false;  // linking and priming wait for the second frame, so the first one shows at once
};

}  // namespace lr
