// What is drawn around the track each frame: the land, a grid in two shades of wide stripes that goes with the camera
// and is open under the track bed (where it would only be drawn to be hidden), rows that fill that opening where no
// bed covers it (behind the start of the world, past the last patch), and a distant city in the haze. The land is
// also what hides things behind the crest of the bend (LandCulling).
#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "art/Looks.h"
#include "art/Track.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneDrawList.h"

namespace lr {
namespace {

// The land lies this far below the track's surface, and reaches this far from the camera.
constexpr float kGroundY = -0.08f;
constexpr float kGroundExtent = 320.0f;
// The land is a grid of kGroundRows rows from kGroundNearZ behind its origin to kGroundExtent ahead. Under the track
// bed (kTrackWidth wide, on x = 0) it is open, a little narrower than the bed so the bed's sides close it.
constexpr int kGroundRows = 40;
constexpr float kGroundNearZ = -60.0f;
constexpr float kGroundRowLength = (kGroundExtent - kGroundNearZ) / kGroundRows;
constexpr float kGroundOpening = kTrackWidth - 0.2f;
// The land follows the camera in steps of its stripes, so they do not swim.
constexpr float kGroundStep = 76.0f;
constexpr glm::vec3 kLand{0.47f, 0.5f, 0.42f};

// The shade of the land's stripe at a row and column of the grid: two shades in wide stripes, fields and lots
// reading as land, not a flat sheet. The opening under the track and its filling rows take column 5's shade.
float GroundShade(int row, int column) { return ((row / 4) + column) % 2 == 1 ? 0.92f : 1.0f; }

void BuildGround(MeshWriter& w) {
    // A grid, so the vertex shader's bend can curve it; finer near the track where the bend shows most. The cells
    // beside the opening keep the shade of the column they were cut from.
    const float half = kGroundOpening * 0.5f;
    const float xs[] = {-kGroundExtent, -160.0f, -80.0f, -40.0f, -20.0f, -6.0f,  -half,
                        half,           6.0f,    20.0f,  40.0f,  80.0f,  160.0f, kGroundExtent};
    const int columns[] = {0, 1, 2, 3, 4, 5, -1, 5, 6, 7, 8, 9, 10};  // -1: the opening
    for (int row = 0; row < kGroundRows; ++row) {
        const float z0 = kGroundNearZ + kGroundRowLength * static_cast<float>(row);
        const float z1 = z0 + kGroundRowLength;
        for (size_t i = 0; i + 1 < std::size(xs); ++i) {
            if (columns[i] < 0) continue;
            w.Face({{xs[i], 0.0f, z0}, {xs[i + 1], 0.0f, z0}, {xs[i + 1], 0.0f, z1}, {xs[i], 0.0f, z1}},
                   {0.0f, -1.0f, 0.0f}, TintedColor(GroundShade(row, columns[i])));
        }
    }
}

void BuildGroundRow(MeshWriter& w) {
    // One row of land across the bed's opening, kGroundRowLength long.
    const float half = kGroundOpening * 0.5f;
    w.Face({{-half, 0.0f, 0.0f}, {half, 0.0f, 0.0f}, {half, 0.0f, kGroundRowLength}, {-half, 0.0f, kGroundRowLength}},
           {0.0f, -1.0f, 0.0f}, TintedColor());
}

void BuildSkyline(MeshWriter& w) {
    // Blocks on an arc ahead and to the sides, far out in the haze; a cheap hash picks their sizes.
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    constexpr int kBlocks = 70;
    for (int i = 0; i < kBlocks; ++i) {
        const float angle = glm::radians(-80.0f + 160.0f * (static_cast<float>(i) + next() * 0.8f) / kBlocks);
        const float distance = 230.0f + next() * 50.0f;
        const glm::vec3 c(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance);
        const float width = 10.0f + next() * 18.0f;
        const float height = 20.0f + next() * next() * 70.0f;
        const float shade = 0.8f + next() * 0.2f;
        const glm::vec4 color = FixedColor(0.55f * shade, 0.62f * shade, 0.75f * shade);
        // The blocks go with the camera, so each is only ever seen from the middle of the arc: its face toward the
        // camera and the side toward the track; its top stands above any eye, its back and outer side face away.
        const unsigned faces = MeshWriter::kNegZ | (c.x > 0.0f ? MeshWriter::kNegX : MeshWriter::kPosX);
        w.BoxFaces(c - glm::vec3(width * 0.5f, 30.0f, width * 0.5f), c + glm::vec3(width * 0.5f, height, width * 0.5f),
                   faces, color, Surface::Backdrop);
    }
}

// Where along z the track bed covers the land's opening under it.
struct TrackCover {
    std::array<glm::vec2, 32> spans{};  // [start, end] in z, joined and in order
    int count = 0;
    bool Covers(float z0, float z1) const;
};

// Track beds meet end to end, give or take rounding.
constexpr float kCoverSlack = 0.01f;

bool TrackCover::Covers(float z0, float z1) const {
    for (int i = 0; i < count; ++i) {
        const glm::vec2& span = spans[static_cast<size_t>(i)];
        if (span.x <= z0 + kCoverSlack && span.y >= z1 - kCoverSlack) return true;
    }
    return false;
}

TrackCover CoveredByTrack(std::span<Renderable* const> drawn, LookId track) {
    // The stretches of z the track bed covers across the land's opening: an upright, solid bed on x = 0 at least
    // the opening's width, its top at or above the land and its bottom below it, so its sides close the opening.
    TrackCover cover;
    for (const Renderable* r : drawn) {
        if (r->look != track || r->opacity < 1.0f) continue;
        const glm::mat4& m = r->transform().LocalToWorld();
        const glm::vec3 axisX(m[0]);
        const glm::vec3 axisY(m[1]);
        const glm::vec3 axisZ(m[2]);
        const bool upright = std::abs(axisX.y) + std::abs(axisX.z) < 1e-3f * glm::length(axisX) &&
                             std::abs(axisZ.x) + std::abs(axisZ.y) < 1e-3f * glm::length(axisZ);
        const glm::vec3 center(m[3]);
        const glm::vec3 half = 0.5f * r->size * glm::vec3(std::abs(axisX.x), glm::length(axisY), std::abs(axisZ.z));
        if (!upright || std::abs(center.x) > 0.05f || half.x * 2.0f < kGroundOpening + 0.1f ||
            center.y + half.y < kGroundY || center.y - half.y > kGroundY) {
            continue;
        }
        if (cover.count == static_cast<int>(cover.spans.size())) break;  // more beds than the land needs to know of
        cover.spans[static_cast<size_t>(cover.count++)] = {center.z - half.z, center.z + half.z};
    }
    // Joined where they meet or overlap, so a row across two patches counts as covered.
    std::sort(cover.spans.begin(), cover.spans.begin() + cover.count,
              [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x; });
    size_t joined = 0;
    for (size_t i = 0; i < static_cast<size_t>(cover.count); ++i) {
        const glm::vec2 span = cover.spans[i];
        if (joined > 0 && span.x <= cover.spans[joined - 1].y + kCoverSlack) {
            cover.spans[joined - 1].y = std::max(cover.spans[joined - 1].y, span.y);
        } else {
            cover.spans[joined++] = span;
        }
    }
    cover.count = static_cast<int>(joined);
    return cover;
}

}  // namespace

void RegisterBackdrop(RenderRegistry& registry) {
    const MeshId ground = registry.AddMesh("ground", BuildGround);
    const MeshId row = registry.AddMesh("groundRow", BuildGroundRow);
    const MeshId skyline = registry.AddMesh("skyline", BuildSkyline);
    const LookId track = registry.FindLook("track");
    LandDescription land;
    land.present = true;
    // The land's opening is closed by beds whose tops are at or above the land, or by rows at it, so nothing of
    // the land's surface is lower.
    land.top = kGroundY;
    land.halfWidth = kGroundExtent;
    land.nearZ = kGroundNearZ;
    land.farZ = kGroundExtent;
    land.step = kGroundStep;
    // The land's rows, and a bed segment (at most one and a half kTrackSegment long, see the track's look).
    land.pieceLength = std::max(kGroundRowLength, 1.5f * kTrackSegment);
    registry.SetLand(land);
    registry.SetBackdrop([ground, row, skyline, track](SceneDrawList& out) {
        const ViewSetup& view = out.View();
        // The land and the distant city go with the camera.
        const glm::vec3 groundAt(0.0f, kGroundY, out.LandOriginZ());
        out.AddUnculled(ground, glm::translate(glm::mat4(1.0f), groundAt), kLand, 1.0f);
        const TrackCover cover = CoveredByTrack(out.Renderables(), track);
        for (int i = 0; i < kGroundRows; ++i) {
            const float z0 = groundAt.z + kGroundNearZ + kGroundRowLength * static_cast<float>(i);
            if (cover.Covers(z0, z0 + kGroundRowLength)) continue;
            out.Add(row, glm::translate(glm::mat4(1.0f), {0.0f, kGroundY, z0}), kLand * GroundShade(i, 5), 1.0f);
        }
        // The city is not bent, and stands beyond the land.
        if (out.Quality().skyline) {
            out.AddUnculled(skyline, glm::translate(glm::mat4(1.0f), {view.position.x, 0.0f, view.position.z}),
                            glm::vec3(1.0f), 1.0f);
        }
    });
}

}  // namespace lr
