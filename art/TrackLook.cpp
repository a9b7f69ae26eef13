// The track: a bed with three lanes of sleepers and rails, laid in segments of about kTrackSegment so the sleepers
// keep their spacing on any length. A Renderable of this look is a box of the bed: size x across, y deep, z long.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "art/Track.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {
namespace {

// One segment of track: three lanes of sleepers and rails on one bed, with the faces of each part given.
void BuildTrackSegment(MeshWriter& w, unsigned sleeperFaces, unsigned railFaces, unsigned bedFaces) {
    // Unit space: x across 1 = kTrackWidth, y 1 = kTrackThickness (top at 0.5), z 1 = kTrackSegment.
    const float sx = 1.0f / kTrackWidth;
    const float sy = 1.0f / kTrackThickness;
    const float sz = 1.0f / kTrackSegment;
    const glm::vec4 wood = FixedColor(0.36f, 0.25f, 0.18f);
    const glm::vec4 steel = FixedColor(0.55f, 0.57f, 0.62f);
    const glm::vec4 steelTop = FixedColor(0.86f, 0.88f, 0.92f);
    const float top = 0.5f;
    for (float lane : {-3.0f, 0.0f, 3.0f}) {
        for (int i = 0; i < 4; ++i) {
            const float z = (-0.375f + 0.25f * static_cast<float>(i)) * kTrackSegment;
            w.BoxFaces({(lane - 1.2f) * sx, top, (z - 0.22f) * sz},
                       {(lane + 1.2f) * sx, top + 0.08f * sy, (z + 0.22f) * sz}, sleeperFaces, wood);
        }
        for (float side : {-0.72f, 0.72f}) {
            const float x = lane + side;
            w.BoxFaces({(x - 0.06f) * sx, top + 0.08f * sy, -0.5f}, {(x + 0.06f) * sx, top + 0.2f * sy, 0.5f},
                       railFaces, steel, Surface::Plain, &steelTop, Surface::Shiny);
        }
    }
    // The bed comes after what lies on it, so the bed's pixels under sleepers and rails fail the depth test instead
    // of being coloured twice. Nothing looks at it from below.
    const glm::vec4 bedTop = TintedColor(1.0f);
    w.BoxFaces({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, bedFaces, TintedColor(0.8f), Surface::Plain, &bedTop);
}

}  // namespace

void RegisterTrackLook(RenderRegistry& registry) {
    // Track is most of the triangles a frame, a segment for every few metres out to the far clip, so its small
    // parts keep only the faces that show: a sleeper's top and the edge toward the camera (its ends and back are a
    // pixel or two, or face away), a rail's top and sides (segments meet end to end and nothing looks from below).
    const MeshId near = registry.AddMesh("track", [](MeshWriter& w) {
        BuildTrackSegment(w, MeshWriter::kPosY | MeshWriter::kNegZ,
                          MeshWriter::kPosY | MeshWriter::kNegX | MeshWriter::kPosX,
                          MeshWriter::kAllFaces & ~MeshWriter::kNegY);
    });
    // Far down the line a sleeper's top is under a pixel and its edge is what shows, a rail is its top, and the bed's
    // far end faces away: less than half the triangles.
    const MeshId far = registry.AddMesh("trackFar", [](MeshWriter& w) {
        BuildTrackSegment(w, MeshWriter::kNegZ, MeshWriter::kPosY,
                          MeshWriter::kPosY | MeshWriter::kNegX | MeshWriter::kPosX | MeshWriter::kNegZ);
    });
    registry.AddLook("track", [near, far](const LookFrame& f, SceneDrawList& out) {
        const Renderable& r = f.renderable;
        const ViewSetup& view = out.View();
        const float length = std::max(r.size.z, 0.01f);
        const int count = std::max(1, static_cast<int>(std::lround(length / kTrackSegment)));
        const float piece = length / static_cast<float>(count);
        for (int i = 0; i < count; ++i) {
            const float z = -length * 0.5f + piece * (static_cast<float>(i) + 0.5f);
            const glm::mat4 part = glm::scale(glm::translate(f.world, {0.0f, 0.0f, z}), {r.size.x, r.size.y, piece});
            const glm::vec3 partCenter(part[3]);
            const glm::vec3 to = partCenter - view.position;
            if (glm::length(to) - piece > f.reach || glm::dot(to, view.forward) < -piece - r.size.x) continue;
            out.Add(glm::length(to) > kTrackDetailDistance ? far : near, part, r.color, r.opacity);
        }
    });
}

}  // namespace lr
