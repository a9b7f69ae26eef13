/*
 * Gathers one frame's mesh instances and orders them for drawing. Build drives it: it sets up the
 * land, runs the backdrop, then each look's drawer, then the particles, and all of these hand
 * instances back through Place, which drops the invisible ones and splits the rest into solid and
 * see-through lists. Sort finally flattens both lists into one upload array and records which
 * stretch of it belongs to which mesh. Init has to come first, since without a registry Build
 * leaves the frame empty.
 */
#include "platform/render/SceneDrawList.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Renderable.h"

namespace lr {
namespace {

glm::vec3 Column(const glm::mat4& m, int i) { return glm::vec3(m[i]); }

MeshInstance MakeInstance(const glm::mat4& m, glm::vec3 color, float opacity) {
    MeshInstance instance;
    // GLM indexes by column first, so each row is gathered across the four columns. The
    // translation ends up in the w components, where Sort reads it back.
    for (int r = 0; r < 3; ++r) instance.rows[r] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
    instance.color = glm::vec4(color, opacity);
    return instance;
}

}  // namespace

void SceneDrawList::Init(const RenderRegistry& source, std::vector<MeshRange> meshRanges) {
    registry = &source;
    ranges = std::move(meshRanges);
    // The solid lists are indexed by MeshId, so the ranges must come in the registry's id order.
    solid.resize(ranges.size());
    for (auto& list : solid) list.reserve(512);
    transparent.reserve(512);
    upload.reserve(4096);
    solidBatches.reserve(ranges.size());
    seeThroughBatches.reserve(ranges.size());
}

void SceneDrawList::Build(const SceneFrame& current) {
    // Only a pointer is kept: View(), Quality(), Time() and Renderables() read the caller's frame,
    // which must still exist when they are called.
    frame = &current;
    for (auto& list : solid) list.clear();
    transparent.clear();
    upload.clear();
    solidBatches.clear();
    seeThroughBatches.clear();
    // The lists are emptied before this return, so a frame without a camera does not show the
    // previous one's batches.
    if (!registry || !current.view.hasCamera) return;
    reach = std::min(current.quality.drawDistance, current.view.farClip);
    if (current.world) {
        // Must precede the backdrop, whose drawer may ask for LandOriginZ() and whose Add calls
        // are tested against this frame's land.
        SetLand();
        if (registry->Backdrop()) registry->Backdrop()(*this);
    } else {
        // Drops the land of an earlier world frame, which would otherwise go on hiding things
        // here.
        land = LandCulling{};
        landOriginZ = 0.0f;
    }
    const uint32_t layers = current.view.layers;
    for (const Renderable* r : current.renderables) {
        // Objects on layers the view leaves out are not drawn (the menus' stages, for the main camera).
        const int layer = r->gameObject().layer;
        // Layers outside 0 to 31 have no bit in the mask and are not filtered; the range test also
        // keeps the shift defined.
        if (layer >= 0 && layer < 32 && !(layers >> layer & 1u)) continue;
        CollectOne(*r);
    }
    if (current.world && current.quality.particles) CollectParticles();
    Sort();
}

void SceneDrawList::SetLand() {
    const LandDescription& described = registry->Land();
    const ViewSetup& view = frame->view;
    land = LandCulling{};
    landOriginZ = 0.0f;
    if (!described.present) return;
    // The land goes with the camera in steps, so its pattern does not swim.
    landOriginZ = std::floor(view.position.z / described.step) * described.step;
    // The land's extents are given relative to its origin, so they are shifted to world z here.
    // With a step of 10, an eye at z = 27 gives origin 20, and one at -3 gives -10, because floor
    // rounds down on both sides of zero.
    LandView v;
    v.eye = view.position;
    v.pivotZ = frame->bendPivot.z;
    v.drop = frame->curveStrength - frame->bend.y;
    v.landY = described.top;
    v.halfWidth = described.halfWidth;
    v.nearZ = landOriginZ + described.nearZ;
    v.farZ = landOriginZ + described.farZ;
    v.pieceLength = described.pieceLength;
    land.Set(v);
}

void SceneDrawList::Add(MeshId mesh, const glm::mat4& model, glm::vec3 color, float opacity) {
    Place(mesh, model, color, opacity, true);
}

void SceneDrawList::AddUnculled(MeshId mesh, const glm::mat4& model, glm::vec3 color, float opacity) {
    Place(mesh, model, color, opacity, false);
}

void SceneDrawList::Place(MeshId mesh, const glm::mat4& model, glm::vec3 color, float opacity, bool cull) {
    // An id without a range is dropped here, before it can index past the end of ranges or solid.
    if (opacity <= 0.0f || mesh >= ranges.size()) return;
    if (cull && land.Active()) {
        const MeshRange& range = ranges[mesh];
        const glm::vec3 center(model * glm::vec4((range.lo + range.hi) * 0.5f, 1.0f));
        const glm::vec3 size = (range.hi - range.lo) * 0.5f;
        // Half the size of the world-aligned box around the turned mesh: absolute values keep the
        // axes from cancelling out. Half sizes (1, 1, 3) turned a quarter about y become (3, 1,
        // 1).
        const glm::vec3 half = glm::abs(Column(model, 0)) * size.x + glm::abs(Column(model, 1)) * size.y +
                               glm::abs(Column(model, 2)) * size.z;
        if (land.Hides(center - half, center + half)) return;
    }
    const MeshInstance instance = MakeInstance(model, color, std::min(opacity, 1.0f));
    if (opacity < 1.0f) {
        // Measured to the model's origin, not to the centre of its bounds.
        const float distance = glm::length(glm::vec3(model[3]) - frame->view.position);
        transparent.push_back({distance, mesh, instance});
    } else {
        solid[mesh].push_back(instance);
    }
}

void SceneDrawList::CollectOne(const Renderable& r) {
    const LookDrawer* draw = registry->Drawer(r.look);
    // A look can be registered with an empty function, and calling that would throw.
    if (!draw || !*draw) return;
    const ViewSetup& view = frame->view;
    const glm::mat4& m = r.transform().LocalToWorld();
    const glm::vec3 center(m[3]);
    // Rough culling by a bounding sphere: too far, or wholly behind the camera.
    const glm::vec3 extent =
        r.size * glm::vec3(glm::length(Column(m, 0)), glm::length(Column(m, 1)), glm::length(Column(m, 2)));
    // Half the diagonal plus a unit of margin. An extent of (2, 2, 1) has length 3 and gives
    // radius 2.5, so at a reach of 100 the object is dropped once its centre is more than 102.5
    // away.
    const float radius = glm::length(extent) * 0.5f + 1.0f;
    const glm::vec3 toward = center - view.position;
    if (glm::length(toward) - radius > reach || glm::dot(toward, view.forward) < -radius) return;
    (*draw)(LookFrame{r, m, center, extent, toward, reach}, *this);
}

void SceneDrawList::CollectParticles() {
    const MeshId mesh = registry->ParticleMesh();
    if (mesh == kNoMesh) return;
    for (const ParticleEffect* effect : frame->particles) {
        const int alive = effect->AliveCount();
        for (int i = 0; i < alive; ++i) {
            const ParticleEffect::Particle& p = effect->ParticleAt(i);
            const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
            // Shrinks from full size at birth to 33% at the end of life.
            const float size = effect->size * (1.0f - t * 0.67f);
            glm::mat4 model = glm::translate(glm::mat4(1.0f), effect->WorldPosition(i));
            // Each particle turns as it flies, so a faceted one glints.
            model = glm::rotate(model, p.age * 6.0f + static_cast<float>(i), glm::vec3(0.3f, 1.0f, 0.2f));
            model = glm::scale(model, glm::vec3(size));
            // Always blended: particles fade out.
            const float opacity = std::min(effect->color.a * (1.0f - t), 0.999f);
            // The cap of 0.999 keeps even a newborn particle below 1, so Place puts it in the
            // see-through list; at the end of its life the opacity reaches 0 and Place drops it.
            Add(mesh, model, glm::vec3(effect->color), opacity);
        }
    }
}

void SceneDrawList::Sort() {
    // Solid instances grouped by mesh, near to far so early depth tests spare the far pixels; then the see-through
    // ones far to near, grouped by mesh too.
    const glm::vec3 eye = frame->view.position;
    uint32_t offset = 0;
    for (size_t mesh = 0; mesh < solid.size(); ++mesh) {
        std::vector<MeshInstance>& list = solid[mesh];
        std::sort(list.begin(), list.end(), [&eye](const MeshInstance& a, const MeshInstance& b) {
            // The instance's position, taken from the last component of each row. Squared
            // distances give the same order without a square root.
            const glm::vec3 pa(a.rows[0].w, a.rows[1].w, a.rows[2].w);
            const glm::vec3 pb(b.rows[0].w, b.rows[1].w, b.rows[2].w);
            return glm::dot(pa - eye, pa - eye) < glm::dot(pb - eye, pb - eye);
        });
        upload.insert(upload.end(), list.begin(), list.end());
        if (!list.empty()) {
            // Meshes without instances get no batch. Lists of 3, 0 and 2 instances give batches
            // starting at 0 and 3, with counts 3 and 2.
            solidBatches.push_back({static_cast<MeshId>(mesh), offset, static_cast<uint32_t>(list.size())});
        }
        offset += static_cast<uint32_t>(list.size());
    }
    // The mesh comes first in the order, so that each one forms a single run; distance decides
    // only within it.
    std::sort(transparent.begin(), transparent.end(), [](const Transparent& a, const Transparent& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.distance > b.distance;
    });
    for (const Transparent& t : transparent) {
        // A change of mesh opens a batch at the current end of upload, which already holds all the
        // solid instances.
        if (seeThroughBatches.empty() || seeThroughBatches.back().mesh != t.mesh) {
            seeThroughBatches.push_back({static_cast<MeshId>(t.mesh), static_cast<uint32_t>(upload.size()), 0});
        }
        ++seeThroughBatches.back().count;
        upload.push_back(t.instance);
    }
}

}  // namespace lr
