#pragma once
// The low-poly meshes of the game, built in code: one vertex and index array holding every mesh, each a range of
// it. Flat-shaded (each face has its own vertices). No OpenGL here, so tests can check the shapes.
//
// Most meshes are unit shapes, laid out as platform/Renderable.h describes (boxes from -0.5 to 0.5 on each axis,
// scaled by the Renderable's size); the renderer's instance matrix scales them. The track segment, the ground and
// the skyline are built at their real size in world units.
//
// A vertex colour's alpha says whether the instance's colour tints it (1: vertex colour × instance colour, 0: the
// vertex colour as it stands), so one mesh can have a painted body and fixed glass, rubber and lights.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace lr {

// What the fragment shader adds on top of flat colour and light.
enum class Surface : uint8_t {
    Plain = 0,
    BuildingWindows = 1,  // a grid of windows on the side faces, some lit
    VehicleWindows = 2,   // a band of windows along the sides of trains and buses
    Stripes = 3,          // diagonal warning stripes (barriers, ramps), instance colour and white
    Glow = 4,             // unlit: lights, sparks
    Shiny = 5,            // a metallic highlight (coins, rails)
    Backdrop = 6,         // the distant skyline: not bent, mostly fogged
};

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;  // rgb, alpha: how much the instance colour tints it (0 or 1)
    float surface;    // a Surface value
};

enum class MeshId : uint8_t {
    Box,       // unit cube; figure segments, pillars, pole arms
    Track,     // one segment of track bed with sleepers and rails, kTrackSegment long
    TrackFar,  // the segment for the distance: only the faces that still show from there
    Building,
    Bridge,
    Pole,
    Train,
    Bus,
    Bush,
    LowBarrier,
    HighBarrier,
    Ramp,  // a wedge: rises from y 0 at z -0.5 to y 1 at z 0.5
    Coin,
    CoinFar,    // the coin for the distance: fewer sides, no raised face (a few pixels across out there)
    Pickup,     // a power-up crate on a glowing ring, unit size
    Disc,       // flat disc on y = 0, diameter 1 (the blob shadow)
    Spark,      // a small octahedron, diameter 1 (particles)
    Ground,     // the land around the track, world units, centred on the camera, open where the track bed lies
    GroundRow,  // one row of land across the track bed's opening, kGroundRowLength long; where no track covers it
    Skyline,    // distant city blocks around the camera, world units
    Count
};
inline constexpr size_t kMeshCount = static_cast<size_t>(MeshId::Count);

struct MeshRange {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Surface pattern = Surface::Plain;  // windows or stripes drawn per pixel on some faces (one kind a mesh)
    glm::vec3 lo{0.0f}, hi{0.0f};      // the bounds of its corners, in the mesh's own space
};

struct MeshSet {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::array<MeshRange, kMeshCount> ranges{};
    const MeshRange& Range(MeshId id) const { return ranges[static_cast<size_t>(id)]; }
};

// Track segments are built for this patch geometry: the bed is kTrackWidth wide and kTrackThickness deep, a segment
// is kTrackSegment long along z, lanes at x = -3, 0, 3.
inline constexpr float kTrackWidth = 9.0f;
inline constexpr float kTrackThickness = 1.0f;
inline constexpr float kTrackSegment = 6.0f;
// Track segments farther from the camera than this are drawn with MeshId::TrackFar.
inline constexpr float kTrackDetailDistance = 60.0f;
// Coins farther from the camera than this are drawn with MeshId::CoinFar.
inline constexpr float kCoinDetailDistance = 35.0f;
// The ground lies this far below the track's surface, and reaches this far from the camera.
inline constexpr float kGroundY = -0.08f;
inline constexpr float kGroundExtent = 320.0f;
// The ground is a grid of kGroundRows rows from kGroundNearZ behind its origin to kGroundExtent ahead. Under the
// track bed (kTrackWidth wide, on x = 0) it is open, a little narrower than the bed so the bed's sides close it;
// rows of the opening that no track covers are filled by GroundRow instances.
inline constexpr int kGroundRows = 40;
inline constexpr float kGroundNearZ = -60.0f;
inline constexpr float kGroundRowLength = (kGroundExtent - kGroundNearZ) / kGroundRows;
inline constexpr float kGroundOpening = kTrackWidth - 0.2f;

MeshSet BuildMeshes();
// The shade (times the land's colour) of a GroundRow at row 0..kGroundRows-1, matching the land beside it.
float GroundRowShade(int row);

}  // namespace lr
