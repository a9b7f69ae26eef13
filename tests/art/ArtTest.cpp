// The game's art as registered: every mesh has a shape, every pose poses a whole figure, every icon draws.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>
#include <imgui.h>

#include "art/Art.h"
#include "art/FigurePose.h"
#include "platform/gui/UiIcons.h"
#include "platform/render/RenderRegistry.h"
#include "support/ImGuiFrame.h"

namespace lr::test {
namespace {

// Registers the game's art and checks it through the shared registries, with no renderer involved:
// the meshes are built and measured, each named pose is applied to four figure styles, and the
// icons are drawn into a bare ImGui draw list. Each test registers the art itself, so it can run
// alone or after the others. That depends on repeated registration adding nothing, which this test
// checks by comparing the mesh and look counts.
TEST(Art, EveryMeshHasAShapeAndRegisteringAgainChangesNothing) {
    RegisterGameArt();
    const RenderRegistry& registry = RenderRegistry::Shared();
    const size_t meshes = registry.MeshCount();
    const size_t looks = registry.LookCount();
    RegisterGameArt();
    EXPECT_EQ(registry.MeshCount(), meshes);
    EXPECT_EQ(registry.LookCount(), looks);
    const MeshSet set = BuildMeshes(registry);
    // The loop uses a mesh's id as its index into ranges, so the sizes must match before it
    // starts.
    ASSERT_EQ(set.ranges.size(), meshes);
    for (size_t id = 0; id < meshes; ++id) {
        const MeshRange& range = set.ranges[id];
        SCOPED_TRACE(registry.MeshName(static_cast<MeshId>(id)));
        EXPECT_GT(range.indexCount, 0u);
        // Indices come in threes, one triangle each; a count of 37 would leave one index over.
        EXPECT_EQ(range.indexCount % 3, 0u);
        EXPECT_TRUE(glm::all(glm::lessThanEqual(range.lo, range.hi)));
        // A mesh shrunk to a single point has lo equal to hi and passes the check above, but its
        // diagonal is 0. A flat mesh still passes.
        EXPECT_GT(glm::length(range.hi - range.lo), 0.0f) << "no extent";
    }
    EXPECT_NE(registry.ParticleMesh(), kNoMesh);
    EXPECT_TRUE(registry.Land().present);
    EXPECT_TRUE(static_cast<bool>(registry.Backdrop()));
}

TEST(Art, EveryPoseIsRegisteredAndPosesAWholeFigureOfEveryStyle) {
    RegisterGameArt();
    const RenderRegistry& registry = RenderRegistry::Shared();
    const auto names = FigurePoseNames();
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(std::string(names[i]));
        const PoseId id = registry.FindPose(names[i]);
        ASSERT_GE(id, 0);
        EXPECT_EQ(registry.PoseValue(id), static_cast<int>(i)) << "the pose's id carries its action";
        for (FigureStyle style :
             {FigureStyle::Runner, FigureStyle::Runner2, FigureStyle::Runner3, FigureStyle::Guard}) {
            FigureSegments segments;
            // A zero matrix has determinant 0, so a segment that PoseFigure never writes is caught
            // below.
            for (FigureSegment& s : segments) s.local = glm::mat4(0.0f);
            PoseFigure(style, static_cast<FigureAction>(i), 0.3f, 0.3f, glm::vec3(0.5f), segments);
            for (const FigureSegment& s : segments) {
                // In glm the fourth column of a transform is its translation.
                const glm::vec3 at(s.local[3]);
                EXPECT_NE(glm::determinant(glm::mat3(s.local)), 0.0f) << "a segment left unplaced";
                // Every part stays about the figure: within its height above the ground and around its feet (lying
                // down, it reaches its height away).
                EXPECT_LT(glm::length(glm::vec2(at.x, at.z)), 1.0f);
                EXPECT_GT(at.y, -0.3f);  // a roll tumbles a little below its feet
                EXPECT_LT(at.y, 1.3f);
            }
        }
    }
}

TEST(Art, EveryIconDrawsAndAnUnknownNameDrawsACrossedBox) {
    RegisterGameArt();
    ImGuiContext* context = BeginImGuiFrame(ImVec2(512.0f, 512.0f));
    {
        // The list points into data the context owns, so the inner scope destroys it before
        // DestroyContext runs.
        auto list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        list->_ResetForNewFrame();
        list->PushClipRectFullScreen();
        list->PushTextureID(ImTextureID{});
        const IconRegistry& icons = IconRegistry::Shared();
        EXPECT_GE(icons.Names().size(), 30u);
        for (std::string_view name : icons.Names()) {
            SCOPED_TRACE(std::string(name));
            const int before = list->VtxBuffer.Size;
            EXPECT_TRUE(DrawIcon(*list, name, {256.0f, 256.0f}, 100.0f, {1.0f, 0.8f, 0.2f, 1.0f}));
            EXPECT_GT(list->VtxBuffer.Size, before) << "drew nothing";
        }
        const int before = list->VtxBuffer.Size;
        EXPECT_FALSE(DrawIcon(*list, "jetpak", {256.0f, 256.0f}, 100.0f, glm::vec4(1.0f)));
        EXPECT_GT(list->VtxBuffer.Size, before);
        // The old size is the index of the first vertex this call added.
        EXPECT_EQ(list->VtxBuffer[before].col, IconRgba8(255, 0, 255, 255));
    }
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace lr::test
