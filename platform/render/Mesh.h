#pragma once
// Meshes as the renderer holds them: one vertex and index array for every mesh, each mesh a range of it, and the
// writer that builds them from faces, boxes, prisms and balls. Flat-shaded (each face has its own vertices). No
// OpenGL here, so tests can check the shapes.
//
// A vertex colour's alpha says whether the instance's colour tints it (1: vertex colour × instance colour, 0: the
// vertex colour as it stands), so one mesh can have a painted body and fixed glass, rubber and lights.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace lr {

// The materials: what the shaders add on top of flat colour and light, chosen per face.
enum class Surface : uint8_t {
    Plain = 0,
    BuildingWindows = 1,  // a grid of windows on the side faces, some lit
    VehicleWindows = 2,   // a band of windows along the long sides, with a stripe under it
    Stripes = 3,          // diagonal warning stripes, instance colour and white (or black on a light colour)
    Glow = 4,             // unlit: lights, sparks
    Shiny = 5,            // a metallic highlight
    Backdrop = 6,         // far scenery: not bent, mostly fogged
};

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;  // rgb, alpha: how much the instance colour tints it (0 or 1)
    float surface;    // a Surface value
};

// A mesh's number, in the order meshes were registered (RenderRegistry).
using MeshId = uint16_t;
inline constexpr MeshId kNoMesh = 0xFFFF;

struct MeshRange {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Surface pattern = Surface::Plain;  // windows or stripes drawn per pixel on some faces (one kind a mesh)
    glm::vec3 lo{0.0f}, hi{0.0f};      // the bounds of its corners, in the mesh's own space
};

struct MeshSet {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<MeshRange> ranges;  // by MeshId
    const MeshRange& Range(MeshId id) const { return ranges[id]; }
};

// A vertex colour that the instance colour tints (shade 1: the instance colour as it is).
inline glm::vec4 TintedColor(float shade = 1.0f) { return {shade, shade, shade, 1.0f}; }
// A vertex colour that stands as it is, whatever the instance's colour.
inline glm::vec4 FixedColor(float r, float g, float b) { return {r, g, b, 0.0f}; }

// Appends faces to a MeshSet, one mesh at a time. Every face is given with a point inside the solid, so its winding
// is made counter-clockwise seen from outside whatever order the corners come in.
class MeshWriter {
public:
    explicit MeshWriter(MeshSet& meshes) : set(meshes) {}

    // Starts mesh `id` (its range is set from here to End).
    void Begin(MeshId id);
    void End();

    // A convex polygon (3+ corners in order around it), facing away from `inside`.
    void Face(std::initializer_list<glm::vec3> corners, glm::vec3 inside, glm::vec4 color,
              Surface surface = Surface::Plain);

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
                  const glm::vec4* top = nullptr, Surface topSurface = Surface::Plain);
    // A prism around an axis: `axis` 0 = x, 1 = y, 2 = z; `sides` faces around, from lo to hi along the axis.
    void Cylinder(int axis, glm::vec3 center, float radius, float lo, float hi, int sides, glm::vec4 color,
                  Surface surface = Surface::Plain, const glm::vec4* caps = nullptr);
    // A rough ball: an icosahedron scaled to `radii`.
    void Ball(glm::vec3 center, glm::vec3 radii, glm::vec4 color, Surface surface = Surface::Plain);

private:
    MeshSet& set;
    MeshId current = 0;
};

}  // namespace lr
