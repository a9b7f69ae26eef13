/*
 * Maps names to meshes, looks and poses, and builds the registered meshes into one MeshSet. An id
 * is the entry's index in its list, so ids follow registration order; adding a known name replaces
 * its content and keeps its id. BuildMeshes walks the mesh ids in that same order, handing one
 * shared writer to each builder.
 */
#include "platform/render/RenderRegistry.h"

#include <cstdlib>

#include "platform/core/Log.h"

namespace lr {
namespace {

// Returns the list's size when the name is absent, which callers test with at < size. The Add
// methods look here before appending, so a name occurs once per list.
template <class List>
size_t IndexOf(const List& list, std::string_view name) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name) return i;
    }
    return list.size();
}

}  // namespace

RenderRegistry& RenderRegistry::Shared() {
    // Constructed on the first call, so code that registers during static initialisation finds it
    // ready.
    static RenderRegistry registry;
    return registry;
}

MeshId RenderRegistry::AddMesh(std::string_view name, MeshBuilder build) {
    // Counts replacements as well as new meshes, since either makes an already built MeshSet out
    // of date.
    ++meshGeneration;
    const size_t at = IndexOf(meshes, name);
    if (at < meshes.size()) {
        meshes[at].build = std::move(build);
        return static_cast<MeshId>(at);
    }
    meshes.push_back({std::string(name), std::move(build)});
    return static_cast<MeshId>(meshes.size() - 1);
}

LookId RenderRegistry::AddLook(std::string_view name, LookDrawer draw) {
    const size_t at = IndexOf(looks, name);
    if (at < looks.size()) {
        looks[at].draw = std::move(draw);
        return static_cast<LookId>(at);
    }
    looks.push_back({std::string(name), std::move(draw)});
    return static_cast<LookId>(looks.size() - 1);
}

PoseId RenderRegistry::AddPose(std::string_view name, int value) {
    const size_t at = IndexOf(poses, name);
    if (at < poses.size()) {
        poses[at].value = value;
        return static_cast<PoseId>(at);
    }
    poses.push_back({std::string(name), value});
    return static_cast<PoseId>(poses.size() - 1);
}

MeshId RenderRegistry::FindMesh(std::string_view name) const {
    const size_t at = IndexOf(meshes, name);
    return at < meshes.size() ? static_cast<MeshId>(at) : kNoMesh;
}

LookId RenderRegistry::FindLook(std::string_view name) const {
    const size_t at = IndexOf(looks, name);
    return at < looks.size() ? static_cast<LookId>(at) : kNoLook;
}

PoseId RenderRegistry::FindPose(std::string_view name) const {
    const size_t at = IndexOf(poses, name);
    return at < poses.size() ? static_cast<PoseId>(at) : -1;
}

LookId RenderRegistry::Look(std::string_view name) const {
    const LookId id = FindLook(name);
    if (id == kNoLook) {
        // A string_view need not end in a null character, so its length is passed along with the
        // pointer.
        LogError("no look is registered as \"%.*s\"", static_cast<int>(name.size()), name.data());
        std::abort();
    }
    return id;
}

MeshSet BuildMeshes(const RenderRegistry& registry) {
    MeshSet set;
    set.vertices.reserve(12000);
    set.indices.reserve(20000);
    set.ranges.resize(registry.MeshCount());
    MeshWriter writer(set);
    for (size_t id = 0; id < registry.MeshCount(); ++id) {
        writer.Begin(static_cast<MeshId>(id));
        // A mesh with an empty builder still gets its Begin and End, but calling the empty builder
        // itself is avoided.
        if (registry.Builder(static_cast<MeshId>(id))) registry.Builder(static_cast<MeshId>(id))(writer);
        writer.End();
    }
    return set;
}

}  // namespace lr
