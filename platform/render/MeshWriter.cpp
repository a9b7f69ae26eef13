/*
 * Turns simple solids into flat-shaded triangles appended to one shared vertex and index array.
 * Begin opens a mesh's range at the current end of the indices, the shape calls add to it, and End
 * closes the range and measures its bounds. Boxes, prisms and balls all go through Face, which
 * alone writes vertices and indices. Since a mesh is one unbroken run of indices, each must be
 * ended before the next is begun.
 */
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/render/Mesh.h"

namespace lr {

// Ids may come in any order: the table grows to fit, and ids skipped over hold empty ranges.
// Beginning an id again points its range at the new faces, while the old ones stay in the arrays.
void MeshWriter::Begin(MeshId id) {
    current = id;
    if (set.ranges.size() <= id) set.ranges.resize(static_cast<size_t>(id) + 1);
    set.ranges[id] = MeshRange{};
    set.ranges[id].firstIndex = static_cast<uint32_t>(set.indices.size());
}

void MeshWriter::End() {
    MeshRange& range = set.ranges[current];
    range.indexCount = static_cast<uint32_t>(set.indices.size()) - range.firstIndex;
    // A mesh without faces keeps the zero bounds from Begin; there is no first vertex to start
    // from.
    if (range.indexCount == 0) return;
    // Starting from a real corner, not zero, keeps the origin out of the bounds of a mesh that
    // lies away from it.
    range.lo = range.hi = set.vertices[set.indices[range.firstIndex]].position;
    for (uint32_t i = range.firstIndex; i < range.firstIndex + range.indexCount; ++i) {
        const glm::vec3& p = set.vertices[set.indices[i]].position;
        range.lo = glm::min(range.lo, p);
        range.hi = glm::max(range.hi, p);
    }
}

void MeshWriter::Face(std::initializer_list<glm::vec3> corners, glm::vec3 inside, glm::vec4 color, Surface surface) {
    const glm::vec3* p = corners.begin();
    const size_t n = corners.size();
    // The first three corners alone give the normal, so they must not lie on one line: a zero
    // normal can't be normalised.
    glm::vec3 normal = glm::cross(p[1] - p[0], p[2] - p[0]);
    glm::vec3 center(0.0f);
    for (size_t i = 0; i < n; ++i) center += p[i];
    center /= static_cast<float>(n);
    const bool flip = glm::dot(normal, center - inside) < 0.0f;
    if (flip) normal = -normal;
    normal = glm::normalize(normal);
    // The range holds one pattern, so the last patterned face decides it; other surfaces leave it
    // alone.
    if (surface == Surface::BuildingWindows || surface == Surface::VehicleWindows || surface == Surface::Stripes) {
        set.ranges[current].pattern = surface;
    }
    const uint32_t base = static_cast<uint32_t>(set.vertices.size());
    for (size_t i = 0; i < n; ++i) set.vertices.push_back({p[i], normal, color, static_cast<float>(surface)});
    // A fan from the first corner: a quad gives 0,1,2 and 0,2,3, or 0,2,1 and 0,3,2 when flipped.
    for (uint32_t i = 1; i + 1 < n; ++i) {
        set.indices.push_back(base);
        set.indices.push_back(base + (flip ? i + 1 : i));
        set.indices.push_back(base + (flip ? i : i + 1));
    }
}

void MeshWriter::BoxFaces(glm::vec3 lo, glm::vec3 hi, unsigned faces, glm::vec4 color, Surface surface,
                          const glm::vec4* top, Surface topSurface) {
    const glm::vec3 c = (lo + hi) * 0.5f;
    const glm::vec3 a = lo;
    const glm::vec3 b = hi;
    if (faces & kNegZ) Face({{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z}}, c, color, surface);
    if (faces & kPosZ) Face({{a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}, c, color, surface);
    if (faces & kNegX) Face({{a.x, a.y, a.z}, {a.x, b.y, a.z}, {a.x, b.y, b.z}, {a.x, a.y, b.z}}, c, color, surface);
    if (faces & kPosX) Face({{b.x, a.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {b.x, a.y, b.z}}, c, color, surface);
    if (faces & kNegY) Face({{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, a.y, b.z}, {a.x, a.y, b.z}}, c, color, surface);
    if (faces & kPosY) {
        Face({{a.x, b.y, a.z}, {b.x, b.y, a.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}}, c, top ? *top : color,
             top ? topSurface : surface);
    }
}

void MeshWriter::Cylinder(int axis, glm::vec3 center, float radius, float lo, float hi, int sides, glm::vec4 color,
                          Surface surface, const glm::vec4* caps) {
    auto point = [&](float angle, float along) {
        glm::vec3 p = center;
        const float u = std::cos(angle) * radius;
        const float v = std::sin(angle) * radius;
        if (axis == 0) p += glm::vec3(along, u, v);
        if (axis == 1) p += glm::vec3(u, along, v);
        if (axis == 2) p += glm::vec3(u, v, along);
        return p;
    };
    glm::vec3 inside = center;
    // The midpoint of the prism, not `center`: with lo 1 and hi 2, `center` lies outside and the
    // lo cap would face inward.
    inside[axis] += (lo + hi) * 0.5f;
    const float step = glm::two_pi<float>() / static_cast<float>(sides);
    for (int i = 0; i < sides; ++i) {
        // The half step turns flat sides, not corners, toward the axes when `sides` is a multiple
        // of four. `radius` reaches the corners: four sides at radius 0.5 lie only about 0.354
        // from the axis.
        const float a0 = step * (static_cast<float>(i) + 0.5f);
        const float a1 = a0 + step;
        Face({point(a0, lo), point(a1, lo), point(a1, hi), point(a0, hi)}, inside, color, surface);
    }
    for (float along : {lo, hi}) {
        // Caps as fans from the centre keep the polygon code simple for any side count.
        glm::vec3 middle = center;
        middle[axis] += along;
        for (int i = 0; i < sides; ++i) {
            const float a0 = step * (static_cast<float>(i) + 0.5f);
            Face({middle, point(a0, along), point(a0 + step, along)}, inside, caps ? *caps : color, surface);
        }
    }
}

void MeshWriter::Ball(glm::vec3 center, glm::vec3 radii, glm::vec4 color, Surface surface) {
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const glm::vec3 v[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                             {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    constexpr int f[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                              {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                              {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Every corner in the table is this far from the origin, about 1.902, so dividing by it puts
    // them on a unit sphere before `radii` stretches it.
    const float norm = std::sqrt(1.0f + t * t);
    auto at = [&](int i) { return center + v[i] / norm * radii; };
    for (const auto& tri : f) Face({at(tri[0]), at(tri[1]), at(tri[2])}, center, color, surface);
}

}  // namespace lr
