#pragma once
// What the renderer can draw, as the game registers it: meshes (built by name when a GL renderer starts, so a run
// without one pays nothing for them), looks (each a drawer that turns a Renderable into mesh instances), the figure
// poses content may name, the backdrop drawn each frame around the world, the land that hides what lies behind
// it, and the mesh particles are drawn with. The renderer knows no more of the game than this.
//
// The game registers its art once, before it reads its content (content names looks, poses and icons, and is
// checked against them when it loads), so the registry is the process's: RenderRegistry::Shared(). Registering a
// name again replaces what it stands for and keeps its id. Main thread only.
//
// Meshes are drawn in the order they were registered, solid and see-through alike.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Mesh.h"

namespace lr {

class Renderable;
class SceneDrawList;

// A look's number, in the order looks were registered.
using LookId = uint16_t;
inline constexpr LookId kNoLook = 0xFFFF;
// A figure pose's number, in the order poses were registered; -1 for none.
using PoseId = int;

// Writes one mesh (MeshWriter::Begin and End are the registry's).
using MeshBuilder = std::function<void(MeshWriter&)>;

// One drawn Renderable, as a look's drawer gets it this frame.
struct LookFrame {
    const Renderable& renderable;
    const glm::mat4& world;  // its object's local-to-world matrix
    glm::vec3 center;        // the object's world position
    glm::vec3 extent;        // its size times the length of each of the world matrix's axes
    glm::vec3 toward;        // from the eye to the centre
    float reach;             // how far ahead things are drawn: the quality's draw distance, the far clip at most
};

// Turns a Renderable into mesh instances (SceneDrawList::Add). Called for each drawn Renderable of its look that is
// within reach and not wholly behind the camera.
using LookDrawer = std::function<void(const LookFrame&, SceneDrawList&)>;
// Adds the scenery drawn around the world each frame (the land, far-off things), before any Renderable.
using BackdropDrawer = std::function<void(SceneDrawList&)>;

// The land around the world, as far as hiding things behind it goes. It follows the camera along z in steps of
// `step` (so its pattern does not swim): its origin is at z = floor(eye z / step) × step.
struct LandDescription {
    bool present = false;
    float top = 0.0f;        // the lowest top of the land and of what closes it, before the bend
    float halfWidth = 0.0f;  // x in ±halfWidth
    float nearZ = 0.0f;      // z from origin + nearZ
    float farZ = 0.0f;       // to origin + farZ
    float step = 1.0f;
    float pieceLength = 0.0f;  // the longest straight piece of its surface along z (LandView::pieceLength)
};

class RenderRegistry {
public:
    // The process's registry, which the game fills and the renderer draws from.
    static RenderRegistry& Shared();

    // Registers a mesh, a look, a pose by name; the id of the name (a new one, or the old one when replaced).
    MeshId AddMesh(std::string_view name, MeshBuilder build);
    LookId AddLook(std::string_view name, LookDrawer draw);
    // A pose carries a number of its registrant's (what its drawer makes of it).
    PoseId AddPose(std::string_view name, int value = 0);
    void SetBackdrop(BackdropDrawer draw) { backdrop = std::move(draw); }
    void SetLand(const LandDescription& description) { land = description; }
    // The mesh each living particle of a ParticleEffect is drawn as; none: particles are not drawn.
    void SetParticleMesh(MeshId mesh) { particleMesh = mesh; }

    // The id of a name, or kNoMesh / kNoLook / -1.
    MeshId FindMesh(std::string_view name) const;
    LookId FindLook(std::string_view name) const;
    PoseId FindPose(std::string_view name) const;
    // The id of a look that code names (a scene builder): an unknown name is a mistake in the program, and aborts
    // with a message.
    LookId Look(std::string_view name) const;

    size_t MeshCount() const { return meshes.size(); }
    const std::string& MeshName(MeshId id) const { return meshes[id].name; }
    const MeshBuilder& Builder(MeshId id) const { return meshes[id].build; }
    size_t LookCount() const { return looks.size(); }
    const std::string& LookName(LookId id) const { return looks[id].name; }
    // The look's drawer, or null for kNoLook and ids never handed out.
    const LookDrawer* Drawer(LookId id) const { return id < looks.size() ? &looks[id].draw : nullptr; }
    size_t PoseCount() const { return poses.size(); }
    const std::string& PoseName(PoseId id) const { return poses[static_cast<size_t>(id)].name; }
    // The number the pose was registered with; 0 for -1 and ids never handed out.
    int PoseValue(PoseId id) const {
        return id >= 0 && static_cast<size_t>(id) < poses.size() ? poses[static_cast<size_t>(id)].value : 0;
    }
    const BackdropDrawer& Backdrop() const { return backdrop; }
    const LandDescription& Land() const { return land; }
    MeshId ParticleMesh() const { return particleMesh; }
    // Moves whenever a mesh is registered or replaced, so a renderer knows to build its meshes again.
    uint64_t MeshGeneration() const { return meshGeneration; }

private:
    struct MeshEntry {
        std::string name;
        MeshBuilder build;
    };
    struct LookEntry {
        std::string name;
        LookDrawer draw;
    };
    struct PoseEntry {
        std::string name;
        int value = 0;
    };
    std::vector<MeshEntry> meshes;
    std::vector<LookEntry> looks;
    std::vector<PoseEntry> poses;
    BackdropDrawer backdrop;
    LandDescription land;
    MeshId particleMesh = kNoMesh;
    uint64_t meshGeneration = 0;
};

// Builds every mesh of `registry`, in id order, into one set (MeshSet::ranges by MeshId).
MeshSet BuildMeshes(const RenderRegistry& registry);

}  // namespace lr
