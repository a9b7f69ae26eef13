#pragma once
// The 3D renderer: draws every Renderable and particle effect of the scene from the active Camera, with the world
// bent by the WorldBendingController and the global render parameters "_CurveStrength" and "_CurveStrength2",
// a directional sun, fog and a sky. Instanced: each mesh is one draw call for its solid instances and one for its
// see-through ones, so a frame costs a few dozen draw calls whatever the scene holds.
//
// Needs a current OpenGL ES 3.0 (or desktop 3.3 core) context for its whole life.

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/FigurePose.h"
#include "platform/render/LandCulling.h"
#include "platform/render/Meshes.h"
#include "platform/render/RenderQuality.h"

namespace lr {

class Camera;
class Renderable;
class StageView;

// The view a frame is drawn from: the Camera's, or a default one when the scene has none.
struct ViewSetup {
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    float farClip = 300.0f;
    bool hasCamera = false;
    uint32_t layers = 0xFFFFFFFFu;  // the object layers drawn (Camera::cullingMask)
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles the shaders and uploads the meshes. `glslVersion` is the shaders' first line for this context.
    bool Init(const char* glslVersion, std::string& error);

    // Draws the scene into the framebuffer bound now, `size` pixels, clearing it first. Returns the draw calls.
    int Draw(glm::ivec2 size, const RenderQuality& quality);
    // Draws what a stage view sees into the framebuffer bound now, `size` pixels, clearing it to transparent first:
    // the objects on its layers alone, lit and fogged like the world but not bent, on no sky and no land. Returns
    // the draw calls.
    int DrawStage(const StageView& stage, glm::ivec2 size, const RenderQuality& quality);
    // Instances drawn by the last Draw.
    int InstanceCount() const { return lastInstances; }

    // The view of the scene's active camera for a viewport of `size` (public for tests that project points).
    static ViewSetup ViewFor(glm::ivec2 size);
    // The view of a camera standing at `position`, turned by `rotation` (looking along its +z).
    static ViewSetup ViewFrom(const glm::vec3& position, const glm::quat& rotation, float fieldOfView, float nearClip,
                              float farClip, glm::ivec2 size);
    // The sky colour at the horizon, which is also the fog's.
    static glm::vec3 HorizonColor();

    struct Instance {
        glm::vec4 rows[3];  // the model matrix's top three rows
        glm::vec4 color;    // rgb tint, a: opacity
    };

private:
    struct Program {
        unsigned id = 0;
        int viewProj = -1, camPos = -1, bendPivot = -1, bend = -1, fog = -1, fogColor = -1, sunDir = -1;
        int skyTop = -1, skyHorizon = -1, invViewProj = -1;
        std::vector<int> params;  // uniform location of each RenderParams id, -1 when the shader lacks it
    };
    struct Transparent {
        float distance;
        uint32_t mesh;
        Instance instance;
    };

    // Where along z the track bed covers the land's opening under it.
    struct TrackCover {
        std::array<glm::vec2, 32> spans{};  // [start, end] in z, joined and in order
        int count = 0;
        bool Covers(float z0, float z1) const;
    };
    static TrackCover CoveredByTrack();
    // What the land hides this frame (see LandCulling), for Add.
    void SetLand(const ViewSetup& view, const glm::vec3& pivot, const glm::vec2& bend);
    // The frame's instances: the land, the skyline and the particles with `wholeWorld`, and every drawn Renderable on
    // the view's layers.
    void Collect(const ViewSetup& view, const RenderQuality& quality, bool wholeWorld);
    // Uploads the collected instances and draws them: the solid ones, the sky (with `sky`), the see-through ones.
    int DrawCollected(const ViewSetup& view, const glm::vec3& pivot, const glm::vec2& bend, float curveScale,
                      const RenderQuality& quality, bool sky);
    void CollectOne(const Renderable& renderable, const ViewSetup& view, const RenderQuality& quality);
    void CollectParticles(const ViewSetup& view);
    void Add(MeshId mesh, const glm::mat4& model, glm::vec3 color, float opacity, const ViewSetup& view);
    // Binds the global render parameters; `scale` 0 binds them all as 0 (a stage view is not bent).
    void BindParams(Program& program, float scale = 1.0f);
    int DrawBatches(size_t instanceOffset);
    // Every program drawn once with the frame's states into the bound framebuffer (see the definition).
    void Prime();
    static void SetSolidState();
    static void SetSeeThroughState();

    Program world;                     // faces of plain colour
    std::array<Program, 2> patterned;  // the meshes with building windows; vehicles' windows and barriers' stripes
    Program sky;
    unsigned vao = 0, skyVao = 0;
    unsigned vertexBuffer = 0, indexBuffer = 0, instanceBuffer = 0;
    size_t instanceCapacity = 0;
    MeshSet meshes;
    std::array<std::vector<Instance>, kMeshCount> solid;
    std::vector<Transparent> transparent;
    std::vector<Instance> upload;
    std::array<uint32_t, kMeshCount> batchStart{};
    std::array<uint32_t, kMeshCount> batchCount{};
    FigureSegments figure{};
    LandCulling land;
    int curveParam = -1;  // the render parameter "_CurveStrength", the world's own downward bend
    int lastInstances = 0;
    int primedFramebuffer = -1;    // the framebuffer the programs were last primed for
    bool firstFrameDrawn = false;  // priming waits for the second frame, so the first one shows at once
};

}  // namespace lr
