// The CPU side of a frame, without GL: looks turn renderables into instances, what is out of reach, behind the
// camera or under the land is left out, and the instances come sorted into the two passes' batches. On a small
// registry of its own, so the game's art plays no part.
#include "platform/render/SceneDrawList.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Renderable.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Holds a registry, a frame and a draw list that live for one test. A test places objects, adjusts
// the frame or registry, calls Build() and then reads the list; changes made after Build() show
// only after the next one.
class SceneDrawListTest : public GameFixture {
protected:
    SceneDrawListTest() {
        // One unit wide and centred on its origin, so scaling by a renderable's size gives a box
        // of just that size.
        cube = registry.AddMesh("cube", [](MeshWriter& w) { w.Box(glm::vec3(-0.5f), glm::vec3(0.5f), TintedColor()); });
        // Registered after the cube, which puts its solid batch second; the order of these two
        // calls is part of what the sorting test expects.
        slab = registry.AddMesh("slab", [](MeshWriter& w) {
            w.Box({-0.5f, -0.05f, -0.5f}, {0.5f, 0.05f, 0.5f}, TintedColor(), Surface::Stripes);
        });
        plain = registry.AddLook("plain", [this](const LookFrame& f, SceneDrawList& out) {
            // Counts calls of the look, not instances, and adds up over all builds of a test.
            ++drawn;
            out.Add(cube, glm::scale(f.world, f.renderable.size), f.renderable.color, f.renderable.opacity);
        });
        // Two instances: a slab under a cube.
        pair = registry.AddLook("pair", [this](const LookFrame& f, SceneDrawList& out) {
            out.Add(cube, f.world, f.renderable.color, f.renderable.opacity);
            // The offset is applied in the object's own space: a pair at (0, 0, 30) gives a slab
            // at (0, -1, 30). Unlike the plain look, this one ignores the renderable's size.
            out.Add(slab, glm::translate(f.world, {0.0f, -1.0f, 0.0f}), f.renderable.color, f.renderable.opacity);
        });
        // The camera at the origin looking along +z.
        frame.view = ViewFor(
            RenderView{
                .hasCamera = true, .position = glm::vec3(0.0f), .rotation = glm::quat(1, 0, 0, 0), .farClip = 300.0f},
            {100, 100});
        frame.time = 0.0f;
    }

    void Build() {
        // Runs once per test with the mesh ranges known by then, so a mesh added after the first
        // Build() would have no range in the list.
        if (!initialised) list.Init(registry, BuildMeshes(registry).ranges);
        initialised = true;
        // Both lists are fetched anew for each build, so objects placed, disabled or switched off
        // since the last one are taken into account.
        frame.renderables = Renderable::Drawn(engine());
        frame.particles = ParticleEffect::Drawn(engine());
        list.Build(frame);
    }

    // Returns the component so that a test can go on to change it, for example disable it. No Step
    // is run in between.
    Renderable* Place(LookId look, glm::vec3 at, float opacity = 1.0f) {
        GameObject* object = engine().CreateObject("thing");
        object->transform.SetLocalPosition(at);
        auto* r = object->AddComponent<Renderable>();
        r->look = look;
        r->opacity = opacity;
        return r;
    }

    // Where each instance of the built frame stands, in upload order.
    std::vector<glm::vec3> Positions() const {
        std::vector<glm::vec3> out;
        // An instance keeps its transform as three rows, so the translation is spread over their w
        // components: x in row 0, y in row 1, z in row 2.
        for (const MeshInstance& i : list.Instances()) out.emplace_back(i.rows[0].w, i.rows[1].w, i.rows[2].w);
        return out;
    }

    RenderRegistry registry;
    MeshId cube = kNoMesh, slab = kNoMesh;
    LookId plain = kNoLook, pair = kNoLook;
    int drawn = 0;
    SceneFrame frame;
    SceneDrawList list;
    bool initialised = false;
};

TEST_F(SceneDrawListTest, SolidBatchesGoByMeshNearToFarThenSeeThroughOnesFarToNear) {
    // Placed far before near, so the order of creation cannot pass for the sorted one. Two pairs
    // and three plain cubes make seven instances, five solid and two see-through.
    Place(pair, {0.0f, 0.0f, 30.0f});
    Place(plain, {0.0f, 0.0f, 10.0f});
    Place(plain, {0.0f, 0.0f, 20.0f}, 0.5f);
    Place(plain, {0.0f, 0.0f, 40.0f}, 0.5f);
    Place(pair, {2.0f, 0.0f, 5.0f});
    Build();
    // Solid: the cubes near to far, then the slabs (registered after the cube), near to far; then the see-through
    // cubes, far to near.
    const std::vector<glm::vec3> expected = {{2, 0, 5},   {0, 0, 10}, {0, 0, 30}, {2, -1, 5},
                                             {0, -1, 30}, {0, 0, 40}, {0, 0, 20}};
    EXPECT_EQ(Positions(), expected);
    ASSERT_EQ(list.SolidBatches().size(), 2u);
    EXPECT_EQ(list.SolidBatches()[0].mesh, cube);
    EXPECT_EQ(list.SolidBatches()[0].first, 0u);
    EXPECT_EQ(list.SolidBatches()[0].count, 3u);
    EXPECT_EQ(list.SolidBatches()[1].mesh, slab);
    // Batches index one shared instance array: three cubes fill 0 to 2, two slabs 3 and 4, and the
    // see-through pass starts at 5.
    EXPECT_EQ(list.SolidBatches()[1].first, 3u);
    EXPECT_EQ(list.SolidBatches()[1].count, 2u);
    ASSERT_EQ(list.SeeThroughBatches().size(), 1u);
    EXPECT_EQ(list.SeeThroughBatches()[0].mesh, cube);
    EXPECT_EQ(list.SeeThroughBatches()[0].first, 5u);
    EXPECT_EQ(list.SeeThroughBatches()[0].count, 2u);
    // Index 5 is the first see-through instance, the cube at z = 40, and its opacity arrives as
    // the colour's alpha.
    EXPECT_FLOAT_EQ(list.Instances()[5].color.a, 0.5f);
    // A second frame of the same scene is the same frame.
    Build();
    // Fourteen positions here would mean that the first build's instances were kept.
    EXPECT_EQ(Positions(), expected);
}

TEST_F(SceneDrawListTest, WhatIsOutOfReachBehindTheCameraInvisibleOrWithoutALookIsLeftOut) {
    Place(plain, {0.0f, 0.0f, 10.0f});
    Place(plain, {0.0f, 0.0f, 400.0f});  // past the far clip
    Place(plain, {0.0f, 0.0f, -10.0f});  // behind
    // Opacity 0 does not stop the look from being called; its instance is dropped afterwards.
    Place(plain, {0.0f, 0.0f, 12.0f}, 0.0f);
    Place(kNoLook, {0.0f, 0.0f, 14.0f});
    Place(static_cast<LookId>(99), {0.0f, 0.0f, 16.0f});  // an id no look has
    Place(plain, {0.0f, 0.0f, 18.0f})->SetEnabled(false);
    // Set beyond the far clip of 300, so that it is the far clip which rejects the cube at 400.
    frame.quality.drawDistance = 1000.0f;
    Build();
    EXPECT_EQ(Positions(), (std::vector<glm::vec3>{{0, 0, 10}}));
    // The two calls are for z = 10 and the invisible cube at z = 12. The others are dropped before
    // their look is asked. Check this before the next Build(), which may raise the counter.
    EXPECT_EQ(drawn, 2) << "the look is asked for what is within reach and in front, seen or not";
    // The quality's draw distance holds back what the far clip would let through.
    frame.quality.drawDistance = 5.0f;
    // The nearest cube's front face is at 9.5, beyond the draw distance of 5, so nothing remains.
    Build();
    EXPECT_TRUE(list.Instances().empty());
    // Without a camera nothing is collected.
    frame.quality.drawDistance = 1000.0f;
    frame.view.hasCamera = false;
    Build();
    EXPECT_TRUE(list.Instances().empty());
}

TEST_F(SceneDrawListTest, TheLandHidesWhatIsUnderItButNotWhatIsAddedUnculled) {
    LandDescription land;
    land.present = true;
    land.top = 0.0f;
    land.halfWidth = 100.0f;
    land.nearZ = -50.0f;
    land.farZ = 200.0f;
    land.step = 10.0f;
    registry.SetLand(land);
    // Replaces the fixture's view, whose camera at y = 0 would lie level with the land's top; this
    // one looks from 4 above it.
    frame.view = ViewFor(
        RenderView{
            .hasCamera = true, .position = {0.0f, 4.0f, 3.0f}, .rotation = glm::quat(1, 0, 0, 0), .farClip = 300.0f},
        {100, 100});
    // Called during Build() with the list being filled, so the expectation inside is checked then.
    // Had it not run, the cube at z = 21 would be missing below.
    registry.SetBackdrop([this](SceneDrawList& out) {
        // Where the land lies this frame, and a cube buried in it, once culled and once not.
        EXPECT_FLOAT_EQ(out.LandOriginZ(), 0.0f);
        // This cube spans y = -3.5 to -2.5, wholly beneath the land's top at 0.
        out.Add(cube, glm::translate(glm::mat4(1.0f), {0.0f, -3.0f, 20.0f}), glm::vec3(1.0f), 1.0f);
        out.AddUnculled(cube, glm::translate(glm::mat4(1.0f), {0.0f, -3.0f, 21.0f}), glm::vec3(1.0f), 1.0f);
    });
    Place(plain, {0.0f, 2.0f, 20.0f});
    Build();
    EXPECT_TRUE(list.Land().Active());
    // Both are solid cubes in one batch, so they come near to far: z = 20 before z = 21.
    EXPECT_EQ(Positions(), (std::vector<glm::vec3>{{0, 2, 20}, {0, -3, 21}}));
}

TEST_F(SceneDrawListTest, ParticlesAreSeeThroughInstancesOfTheParticleMeshWhenTheQualityHasThem) {
    GameObject* object = engine().CreateObject("sparks");
    object->transform.SetLocalPosition({0.0f, 0.0f, 10.0f});
    auto* effect = object->AddComponent<ParticleEffect>();
    effect->burst = 5;
    Step();
    // No time passes between Play() and the builds, so all five particles of the burst are still
    // alive.
    effect->Play();
    Build();
    EXPECT_TRUE(list.Instances().empty()) << "no particle mesh is registered";
    // The slab already has a range from the first Build(), so it can be chosen now without another
    // Init().
    registry.SetParticleMesh(slab);
    Build();
    ASSERT_EQ(list.SeeThroughBatches().size(), 1u);
    EXPECT_EQ(list.SeeThroughBatches()[0].mesh, slab);
    EXPECT_EQ(list.SeeThroughBatches()[0].count, 5u);
    // The effect still has its particles; the quality setting alone keeps them out of the frame.
    frame.quality.particles = false;
    Build();
    EXPECT_TRUE(list.Instances().empty());
}

TEST(RenderRegistry, NamesGiveStableIdsAndAgainReplaceWhatTheyStandFor) {
    RenderRegistry registry;
    const MeshId a =
        registry.AddMesh("a", [](MeshWriter& w) { w.Box(glm::vec3(0.0f), glm::vec3(1.0f), TintedColor()); });
    const MeshId b = registry.AddMesh(
        "b", [](MeshWriter& w) { w.Box(glm::vec3(-2.0f), glm::vec3(2.0f), TintedColor(), Surface::BuildingWindows); });
    EXPECT_NE(a, b);
    EXPECT_EQ(registry.FindMesh("b"), b);
    EXPECT_EQ(registry.FindMesh("c"), kNoMesh);
    // Only growth is compared, so the size of the increase is left open.
    const uint64_t generation = registry.MeshGeneration();
    EXPECT_EQ(registry.AddMesh("a", [](MeshWriter& w) { w.Box(glm::vec3(0.0f), glm::vec3(3.0f), TintedColor()); }), a);
    EXPECT_GT(registry.MeshGeneration(), generation) << "a renderer must build the meshes again";
    const MeshSet meshes = BuildMeshes(registry);
    // Three AddMesh calls but two names, hence two ranges.
    ASSERT_EQ(meshes.ranges.size(), 2u);
    EXPECT_EQ(meshes.Range(a).hi, glm::vec3(3.0f)) << "the replacement's shape";
    EXPECT_EQ(meshes.Range(b).lo, glm::vec3(-2.0f));
    // A box has 6 faces of 2 triangles with 3 indices each, 36 in all, which is also where the
    // second mesh's indices begin.
    EXPECT_EQ(meshes.Range(a).indexCount, 36u);
    EXPECT_EQ(meshes.Range(b).firstIndex, 36u);
    EXPECT_EQ(meshes.Range(b).pattern, Surface::BuildingWindows);
    EXPECT_EQ(meshes.Range(a).pattern, Surface::Plain);

    // An empty drawer is enough here, since the test looks up ids and calls no look.
    const LookId look = registry.AddLook("look", {});
    EXPECT_EQ(registry.AddLook("look", {}), look);
    EXPECT_EQ(registry.FindLook("look"), look);
    EXPECT_EQ(registry.FindLook("other"), kNoLook);
    EXPECT_EQ(registry.Drawer(kNoLook), nullptr);
    const PoseId pose = registry.AddPose("run", 7);
    EXPECT_EQ(registry.AddPose("run", 8), pose);
    EXPECT_EQ(registry.PoseValue(pose), 8);
    EXPECT_EQ(registry.FindPose("walk"), -1);
    // The id of an unknown pose can be passed straight on: FindPose gives -1, and PoseValue turns
    // that into 0.
    EXPECT_EQ(registry.PoseValue(-1), 0);
}

class SceneViewTest : public GameFixture {};

// The view is found once a scene loads, read every frame, and found again after the next load.
TEST_F(SceneViewTest, FollowsTheLoadedScenesCamera) {
    // Registering does not run the function; each LoadScene(0) does, and so creates a fresh camera
    // at (1, 2, 3).
    engine().RegisterScene(0, "scene", [](Engine& e) {
        GameObject* camera = e.CreateObject("camera");
        camera->transform.SetLocalPosition({1.0f, 2.0f, 3.0f});
        camera->AddComponent<Camera>()->fieldOfView = 50.0f;
    });
    SceneView view;
    EXPECT_FALSE(view.Follow(engine()).hasCamera);
    engine().LoadScene(0);
    RenderView now = view.Follow(engine());
    ASSERT_TRUE(now.hasCamera);
    EXPECT_EQ(now.position, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(now.fieldOfView, 50.0f);
    // Belongs to the first load, so it is not used after the scene is loaded again.
    Camera* camera = engine().FindComponent<Camera>();
    camera->transform().SetLocalPosition({4.0f, 5.0f, 6.0f});
    camera->shakeOffset = {0.5f, 0.0f, 0.0f};
    now = view.Follow(engine());
    EXPECT_EQ(now.position, glm::vec3(4.0f, 5.0f, 6.0f));
    // Follow() reports the camera's own position, and ViewFor() adds the shake: 4 + 0.5 = 4.5 in
    // x.
    EXPECT_EQ(ViewFor(now, {10, 10}).position, glm::vec3(4.5f, 5.0f, 6.0f)) << "the shake moves the eye";
    camera->gameObject().SetActive(false);
    EXPECT_FALSE(view.Follow(engine()).hasCamera) << "the camera is off";
    camera->gameObject().SetActive(true);
    engine().LoadScene(0);
    EXPECT_TRUE(view.Follow(engine()).hasCamera) << "the new scene's camera";
    // The old camera had been moved to (4, 5, 6), so this position can only come from the new one.
    EXPECT_EQ(view.Follow(engine()).position, glm::vec3(1.0f, 2.0f, 3.0f));
}

}  // namespace
}  // namespace lr::test
