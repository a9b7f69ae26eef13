// Every look the game's art registers is drawn: each placed alone in front of a camera changes the picture around
// where the camera projects it.
#include <set>
#include <string>
#include <vector>

#include "art/FigurePose.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Renderable.h"
#include "platform/sdl/RenderService.h"
#include "render/OffscreenRender.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Places each registered look alone before a camera, reads the frame back and compares it pixel by
// pixel with a picture of the empty scene. The fixture opens an offscreen screen and a camera, and
// Draw turns the current scene into RGBA bytes. The first test checks how much changed and where,
// against the camera's own projection. The second compares pictures of a wall with and without a
// guard in front of it. Both need their reference pictures taken before the objects under test
// become visible.
constexpr glm::ivec2 kScreen{360, 640};

class LooksTest : public GameFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(screen.Open(engine(), kScreen));
        GameObject* camera = engine().CreateObject("Camera");
        // From z = -12 the cases at z = -4 are 8 units away along z and the large ones at z = 4
        // are 16 away.
        camera->transform.SetLocalPosition({0.0f, 2.0f, -12.0f});
        camera->AddComponent<Camera>();
        Step();
    }
    void TearDown() override { screen.Close(engine()); }
    // Renders one frame of the scene as it stands and returns it as four bytes per pixel, without
    // stepping the game.
    std::vector<uint8_t> Draw() {
        screen.render->DrawFrame();
        std::vector<uint8_t> rgba;
        glm::ivec2 size;
        EXPECT_TRUE(screen.render->ReadPixels(rgba, size));
        return rgba;
    }

    OffscreenRender screen;
};

TEST_F(LooksTest, EveryLookDrawsWhereItStands) {
    struct Case {
        const char* look;
        // Copied to Renderable::size. Some figures and props give only a height here, such as the
        // runner's {0, 1.8, 0}.
        glm::vec3 size;
        glm::vec3 at;
    };
    const Case cases[] = {
        {"track", {9.0f, 1.0f, 12.0f}, {0.0f, -0.5f, 0.0f}},
        {"building", {6.0f, 8.0f, 6.0f}, {0.0f, 4.0f, 4.0f}},
        {"bridge", {12.0f, 1.5f, 4.0f}, {0.0f, 5.0f, 4.0f}},
        {"pole", {0.3f, 6.0f, 0.3f}, {0.0f, 3.0f, 0.0f}},
        {"train", {2.6f, 3.6f, 14.0f}, {0.0f, 1.8f, 4.0f}},
        {"movingTrain", {2.6f, 3.6f, 14.0f}, {0.0f, 1.8f, 4.0f}},
        {"bus", {2.6f, 3.0f, 9.0f}, {0.0f, 1.5f, 4.0f}},
        {"bush", {2.0f, 1.4f, 1.4f}, {0.0f, 0.7f, 0.0f}},
        {"lowBarrier", {2.6f, 1.0f, 0.4f}, {0.0f, 0.5f, 0.0f}},
        {"highBarrier", {2.6f, 2.2f, 0.4f}, {0.0f, 1.1f, 0.0f}},
        {"ramp", {2.6f, 0.3f, 6.0f}, {0.0f, 1.0f, 0.0f}},
        {"coin", {0.75f, 0.75f, 0.12f}, {0.0f, 1.0f, -4.0f}},
        {"jetPackPickup", {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, -4.0f}},
        {"hoverboardPickup", {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, -4.0f}},
        {"powerShoesPickup", {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, -4.0f}},
        {"doubleCoinsPickup", {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, -4.0f}},
        {"magnetPickup", {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, -4.0f}},
        {"mysteryBoxPickup", {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, -4.0f}},
        {"keysPickup", {1.0f, 1.0f, 1.0f}, {0.0f, 1.0f, -4.0f}},
        {"runner", {0.0f, 1.8f, 0.0f}, {0.0f, 0.0f, -4.0f}},
        {"guard", {0.9f, 2.0f, 0.6f}, {0.0f, 0.0f, -4.0f}},
        {"shadow", {1.1f, 0.0f, 1.1f}, {0.0f, 0.0f, -4.0f}},
        // The props stand at a figure's feet and sit on its figure, here at rest.
        {"jetPackProp", {0.0f, 1.8f, 0.0f}, {0.0f, 0.0f, -4.0f}},
        {"hoverboardProp", {0.0f, 1.8f, 0.0f}, {0.0f, 0.0f, -4.0f}},
        {"magnetProp", {0.0f, 1.8f, 0.0f}, {0.0f, 0.0f, -4.0f}},
        {"powerShoe", {0.0f, 1.8f, 0.0f}, {0.0f, 0.0f, -4.0f}},
        {"guardBoot", {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, -4.0f}},
        {"magnetAura", {0.6f, 0.0f, 0.0f}, {0.0f, 1.0f, -4.0f}},
        {"doubleCoinsAura", {0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, -4.0f}},
    };
    // Every registered look has its case here, so a new look is drawn by this test too.
    const RenderRegistry& registry = RenderRegistry::Shared();
    std::set<std::string> tested;
    // This finds a registered look without a case. The opposite, a case naming a look that is not
    // registered, stops at the kNoLook assertion below.
    for (const Case& c : cases) tested.insert(c.look);
    for (size_t id = 0; id < registry.LookCount(); ++id) {
        EXPECT_TRUE(tested.count(registry.LookName(static_cast<LookId>(id))))
            << "no case for the look \"" << registry.LookName(static_cast<LookId>(id)) << "\"";
    }
    // Taken before any case object exists; each case is compared with this one picture.
    const std::vector<uint8_t> empty = Draw();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        GameObject* object = engine().CreateObject(c.look);
        object->transform.SetLocalPosition(c.at);
        auto* look = object->AddComponent<Renderable>();
        look->look = registry.FindLook(c.look);
        ASSERT_NE(look->look, kNoLook) << "no look is registered as " << c.look;
        look->size = c.size;
        look->color = {0.8f, 0.3f, 0.2f};
        const std::vector<uint8_t> drawn = Draw();
        int changed = 0;
        glm::dvec2 sum(0.0);
        for (int y = 0; y < kScreen.y; ++y) {
            for (int x = 0; x < kScreen.x; ++x) {
                // Rows are stored one after another: x = 10, y = 2 gives (2 * 360 + 10) * 4 = byte
                // 2920.
                const size_t i = (static_cast<size_t>(y) * kScreen.x + static_cast<size_t>(x)) * 4;
                // The bytes are promoted to int before the subtraction, so a darker pixel gives a
                // negative difference and not a wrapped one. Alpha is left out.
                const int d = std::abs(drawn[i] - empty[i]) + std::abs(drawn[i + 1] - empty[i + 1]) +
                              std::abs(drawn[i + 2] - empty[i + 2]);
                // The limit is on the sum of three channels: a change of 8 in each makes 24 and
                // counts, 7 in each makes 21 and does not.
                if (d < 24) continue;
                ++changed;
                sum += glm::dvec2(x, y);
            }
        }
        EXPECT_GT(changed, 150) << "drew nothing";
        // The expectation above does not stop the test, so a look that drew nothing would
        // otherwise divide by zero here.
        if (changed > 0) {
            const glm::vec2 centre(sum / static_cast<double>(changed));
            const ViewSetup view = screen.ViewNow(engine(), kScreen);
            const glm::vec4 clip = view.projection * view.view * glm::vec4(c.at, 1.0f);
            // Dividing by w gives -1 to 1 on each axis, which is then scaled to pixels. The y axis
            // is flipped because rows count downwards: x = 0 lands on column 180, and y = 0.5 on
            // row (0.5 - 0.25) * 640 = 160.
            const glm::vec2 expected((clip.x / clip.w * 0.5f + 0.5f) * kScreen.x,
                                     (0.5f - clip.y / clip.w * 0.5f) * kScreen.y);
            // The middle of what changed is near the object's origin on screen (figures stand up from theirs).
            EXPECT_NEAR(centre.x, expected.x, kScreen.x * 0.15f);
            // The allowance is 160 pixels down against 54 across, since a figure's origin is at
            // its feet and its picture lies above that.
            EXPECT_NEAR(centre.y, expected.y, kScreen.y * 0.25f);
        }
        // Removed before the next case, so that the next picture again differs from the empty one
        // by a single look.
        engine().Destroy(object);
        Step();
    }
}

// The guard dropped back is an outline: what stands behind it shows through the middle of its body, where the
// runner's feet are in play, while the guard close behind covers it.
TEST_F(LooksTest, TheDroppedBackGuardIsAnOutlineThatShowsWhatIsBehindIt) {
    const RenderRegistry& registry = RenderRegistry::Shared();
    GameObject* wall = engine().CreateObject("Wall");
    wall->transform.SetLocalPosition({0.0f, 1.5f, 0.0f});
    auto* wallLook = wall->AddComponent<Renderable>();
    wallLook->look = registry.FindLook("lowBarrier");
    // The barrier look is stretched into a 4 by 4 wall at z = 0, four units beyond the guard as
    // the camera sees it.
    wallLook->size = {4.0f, 4.0f, 0.4f};
    wallLook->color = {0.1f, 0.8f, 0.2f};
    GameObject* guard = engine().CreateObject("Guard");
    guard->transform.SetLocalPosition({0.0f, 0.0f, -4.0f});
    auto* guardLook = guard->AddComponent<Renderable>();
    guardLook->look = registry.FindLook("guard");
    guardLook->size = {0.9f, 2.0f, 0.6f};
    guardLook->color = {0.16f, 0.22f, 0.48f};
    Step();

    // The middle of the guard's back, at the height of its chest, on screen.
    const ViewSetup view = screen.ViewNow(engine(), kScreen);
    const glm::vec4 clip = view.projection * view.view * glm::vec4(0.0f, 1.35f, -4.0f, 1.0f);
    const glm::ivec2 middle(static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kScreen.x),
                            static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kScreen.y));
    // Whether `rgba` shows the wall's own colour at the middle.
    std::vector<uint8_t> wallOnly;
    // Captures wallOnly by reference, so it may be called only once that picture has been taken
    // below. Comparing with a rendered pixel, not with the wall's set colour, keeps shading out of
    // the result.
    auto wallAt = [&](const std::vector<uint8_t>& rgba) {
        const size_t i = (static_cast<size_t>(middle.y) * kScreen.x + static_cast<size_t>(middle.x)) * 4;
        return std::abs(rgba[i] - wallOnly[i]) + std::abs(rgba[i + 1] - wallOnly[i + 1]) +
                   std::abs(rgba[i + 2] - wallOnly[i + 2]) <
               24;
    };
    // Counts the pixels that differ between two pictures of the same size; b is read at a's
    // indices.
    auto changedFrom = [&](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int changed = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4) {
            // The comparison is made before the addition, so each differing pixel adds 1. A sum of
            // exactly 24 does not count here.
            changed += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
        }
        return changed;
    };
    // Three pictures build on each other: nothing, the wall alone, then the wall with the guard in
    // front.
    guardLook->SetEnabled(false);
    wallLook->SetEnabled(false);
    const std::vector<uint8_t> empty = Draw();
    wallLook->SetEnabled(true);
    wallOnly = Draw();
    // Were the wall missing, wallAt would compare background with background and the outline check
    // would pass for the wrong reason. The limit is 10000 of the 230400 pixels.
    ASSERT_GT(changedFrom(empty, wallOnly), 10000) << "the wall is not drawn";
    guardLook->SetEnabled(true);

    const std::vector<uint8_t> close = Draw();
    EXPECT_FALSE(wallAt(close)) << "the guard close behind should cover what is behind it";
    // Only the variant changes between the two guard pictures, so any difference between them
    // comes from it.
    guardLook->variant = kGuardDroppedBack;
    const std::vector<uint8_t> droppedBack = Draw();
    EXPECT_TRUE(wallAt(droppedBack)) << "the dropped-back guard hides what is behind its middle";
    // A guard's cover is the number of pixels in which its picture differs from the wall alone.
    const int closeCover = changedFrom(close, wallOnly);
    const int outlineCover = changedFrom(droppedBack, wallOnly);
    // A guard that was not drawn at all would also show the wall at its middle; this lower limit
    // rules that out.
    EXPECT_GT(outlineCover, 300) << "the outline draws next to nothing";
    EXPECT_LT(outlineCover, closeCover) << "the outline covers as much as the solid figure";
}

}  // namespace
}  // namespace lr::test
