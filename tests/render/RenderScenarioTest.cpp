// The game drawn offscreen (Mesa's software renderer in CI, no display needed) and the picture checked for what a
// player must see: a sky above, the track below, the runner where the camera puts it, the score on the HUD.
// The checks compare frames with and without one thing drawn, so they hold whatever the exact shading is.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <png.h>

#include <glm/gtc/matrix_transform.hpp>

#include "game/ProfileKeys.h"
#include "platform/gui/Widgets.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderQuality.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Renderable.h"
#include "platform/sdl/RenderService.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/services/ProfileStore.h"
#include "render/OffscreenRender.h"
#include "support/RunFixture.h"
#include "ui/UIManager.h"

namespace lr::test {
namespace {

constexpr glm::ivec2 kScreen{720, 1280};  // the fixture's taps and swipes are laid out for this screen

struct Picture {
    std::vector<uint8_t> rgba;
    glm::ivec2 size{0};
    glm::u8vec3 At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

// Where two pictures differ: how many pixels and their bounding box and centre (pixels, y down).
struct Difference {
    int count = 0;
    glm::ivec2 min{1 << 30};
    glm::ivec2 max{-1};
    glm::vec2 centre{0.0f};
};

Difference Compare(const Picture& a, const Picture& b) {
    Difference d;
    glm::dvec2 sum(0.0);
    for (int y = 0; y < a.size.y; ++y) {
        for (int x = 0; x < a.size.x; ++x) {
            const glm::ivec3 delta = glm::ivec3(a.At(x, y)) - glm::ivec3(b.At(x, y));
            if (std::abs(delta.r) + std::abs(delta.g) + std::abs(delta.b) < 24) continue;
            ++d.count;
            d.min = glm::min(d.min, glm::ivec2(x, y));
            d.max = glm::max(d.max, glm::ivec2(x, y));
            sum += glm::dvec2(x, y);
        }
    }
    if (d.count) d.centre = glm::vec2(sum / static_cast<double>(d.count));
    return d;
}

class RenderScenario : public RunFixture {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(screen.Open(driver.engine(), kScreen)); }
    void TearDown() override { screen.Close(driver.engine()); }

    Picture Draw() {
        screen.render->DrawFrame();
        Picture picture;
        EXPECT_TRUE(screen.render->ReadPixels(picture.rgba, picture.size));
        return picture;
    }

    // Where a world point lands on the screen, pixels with y down, as the renderer's camera sees it.
    glm::vec2 Project(glm::vec3 world) {
        const ViewSetup view = screen.ViewNow(driver.engine(), kScreen);
        const glm::vec4 clip = view.projection * view.view * glm::vec4(world, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(kScreen.x),
                (0.5f - ndc.y * 0.5f) * static_cast<float>(kScreen.y)};
    }

    OffscreenRender screen;
};

TEST_F(RenderScenario, PlayOnTheMainMenuBeginsTheRunAndThePictureShowsSkyTrackRunnerAndScore) {
    driver.profile()->SetInt("privacypanel", 1);
    LoadGame();
    RunFor(1.0);
    // Before the start: the main menu is up and draws its play control in the lower part of the screen.
    ASSERT_TRUE(UIManager::ins && IsShown(UIManager::ins->mainMenuPanel));
    GameObject& play = UIManager::ins->primaryControls.front()->gameObject();
    {
        const Picture with = Draw();
        play.SetActive(false);
        const Picture without = Draw();
        play.SetActive(true);
        const Difference d = Compare(with, without);
        EXPECT_GT(d.count, 2000) << "the play control draws nothing";
        EXPECT_GT(d.min.y, kScreen.y / 2) << "the play control sits in the lower part of the screen";
    }
    Press(Key::Return);
    Step(2);
    EXPECT_FALSE(IsShown(UIManager::ins->mainMenuPanel));
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 8.0)) << "play did not start the run";
    RunFor(1.5);
    ASSERT_FALSE(runner().Dead);

    const Picture frame = Draw();
    EXPECT_LE(screen.render->Stats().drawCalls, 100);
    EXPECT_GT(screen.render->Stats().instances, 50);

    // Not blank: many colours, a sky above (blue over red) and a darker, warmer track at the bottom.
    std::set<uint32_t> colours;
    for (int y = 0; y < kScreen.y; y += 4) {
        for (int x = 0; x < kScreen.x; x += 4) {
            const glm::u8vec3 c = frame.At(x, y) / uint8_t(8);
            colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
        }
    }
    EXPECT_GT(colours.size(), 60u);
    // Sky-blue pixels show between the scenery at the top and none at the bottom, where the track is.
    auto skyShare = [&frame](int fromY, int toY) {
        int sky = 0;
        int all = 0;
        for (int y = fromY; y < toY; y += 2) {
            for (int x = 0; x < kScreen.x; x += 2) {
                const glm::ivec3 c(frame.At(x, y));
                sky += c.b > 170 && c.b > c.r + 40 ? 1 : 0;
                ++all;
            }
        }
        return static_cast<float>(sky) / static_cast<float>(all);
    };
    EXPECT_GT(skyShare(0, kScreen.y / 3), 0.02f) << "no sky at the top";
    EXPECT_LT(skyShare(kScreen.y * 4 / 5, kScreen.y), 0.01f) << "sky where the track should be";

    // The runner: hiding its figure changes the picture around where the camera projects it, in the lower half.
    Renderable* look = runner().gameObject().GetComponentInChildren<Renderable>();
    ASSERT_NE(look, nullptr);
    look->SetEnabled(false);
    const Difference runnerPart = Compare(frame, Draw());
    look->SetEnabled(true);
    const glm::vec2 expected = Project(runner().transform().Position() + glm::vec3(0.0f, 0.9f, 0.0f));
    EXPECT_GT(runnerPart.count, 1500) << "the runner is barely drawn";
    EXPECT_NEAR(runnerPart.centre.x, expected.x, kScreen.x * 0.1f);
    EXPECT_NEAR(runnerPart.centre.y, expected.y, kScreen.y * 0.1f);
    EXPECT_GT(runnerPart.centre.y, kScreen.y * 0.5f);

    // The track: every track piece hidden uncovers a large part of the lower screen, and none of the sky.
    std::vector<Renderable*> track;
    for (Renderable* r : Renderable::Drawn()) {
        if (r->look == RenderRegistry::Shared().FindLook("track")) track.push_back(r);
    }
    ASSERT_FALSE(track.empty());
    for (Renderable* r : track) r->SetEnabled(false);
    const Picture trackless = Draw();
    const Difference trackPart = Compare(frame, trackless);
    for (Renderable* r : track) r->SetEnabled(true);
    EXPECT_GT(trackPart.count, kScreen.x * kScreen.y / 10);
    EXPECT_GT(trackPart.centre.y, kScreen.y * 0.55f);
    // The land is open under the track bed; where no bed lies the opening is filled, so with the track gone the
    // lower screen is land, and no pixel there shows the colour the screen is cleared to.
    const glm::ivec3 cleared(glm::round(SceneRenderer::HorizonColor() * 255.0f));
    int holes = 0;
    for (int y = kScreen.y * 3 / 4; y < kScreen.y; ++y) {
        for (int x = 0; x < kScreen.x; ++x) {
            const glm::ivec3 delta = glm::abs(glm::ivec3(trackless.At(x, y)) - cleared);
            holes += delta.r + delta.g + delta.b < 6 ? 1 : 0;
        }
    }
    EXPECT_EQ(holes, 0) << "the land has a hole where the track was";

    // The score: its label draws inside the score panel at the top right, and nowhere else.
    ASSERT_TRUE(controller().scoreText);
    GameObject& score = controller().scoreText->gameObject();
    EXPECT_GT(controller().Score, 0.0f);
    EXPECT_NE(controller().scoreText->text, "0000000");
    const UiBox box = score.GetComponent<UiRect>()->ScreenBox(glm::vec2(kScreen));
    score.SetActive(false);
    const Difference scorePart = Compare(frame, Draw());
    score.SetActive(true);
    EXPECT_GT(scorePart.count, 300) << "the score text draws nothing";
    EXPECT_GE(static_cast<float>(scorePart.min.x), box.min.x - 2.0f);
    EXPECT_LE(static_cast<float>(scorePart.max.x), box.max.x + 2.0f);
    EXPECT_LE(static_cast<float>(scorePart.max.y), box.max.y + 2.0f);
    EXPECT_GT(box.min.x, kScreen.x * 0.4f);
    EXPECT_LT(box.max.y, kScreen.y * 0.2f);
}

// An empty text field shows its placeholder, dimmed, and typed text in its place; both read on the field's light
// background (the privacy panel's name box has no label of its own).
TEST_F(RenderScenario, ATextFieldShowsItsPlaceholderWhileEmptyAndTheTypedTextOnceTyped) {
    LoadGame();
    RunFor(0.5);
    ASSERT_TRUE(UIManager::ins && IsShown(UIManager::ins->privacyPolicyPanel));
    InputField& field = *UIManager::ins->nameTxtField;
    const UiBox box = field.gameObject().GetComponent<UiRect>()->ScreenBox(glm::vec2(kScreen));
    auto inside = [&](const Difference& d) {
        return d.min.x >= static_cast<int>(box.min.x) && d.max.x <= static_cast<int>(box.max.x) + 1 &&
               d.min.y >= static_cast<int>(box.min.y) && d.max.y <= static_cast<int>(box.max.y) + 1;
    };
    // How dark the darkest pixel of the field's middle band is (clear of its rounded corners): text in a dark ink
    // on the white box.
    auto darkest = [&](const Picture& p) {
        int least = 3 * 255;
        const int band = static_cast<int>((box.max.y - box.min.y) * 0.25f);
        for (int y = static_cast<int>(box.min.y) + band; y < static_cast<int>(box.max.y) - band; ++y) {
            for (int x = static_cast<int>(box.min.x) + 1; x < static_cast<int>(box.max.x) - 1; ++x) {
                const glm::ivec3 c(p.At(x, y));
                least = std::min(least, c.r + c.g + c.b);
            }
        }
        return least;
    };
    const std::string placeholder = field.placeholder;
    ASSERT_FALSE(placeholder.empty());
    const Picture shown = Draw();
    field.placeholder.clear();
    const Picture blank = Draw();
    field.placeholder = placeholder;
    const Difference hint = Compare(shown, blank);
    EXPECT_GT(hint.count, 200) << "the placeholder draws nothing";
    EXPECT_TRUE(inside(hint)) << "the placeholder is drawn outside its field";
    EXPECT_GT(darkest(blank), 3 * 240) << "the empty field is not a plain light box";

    field.SetTextFromUser("Ada");
    const Picture typed = Draw();
    const Difference text = Compare(typed, blank);
    EXPECT_GT(text.count, 100) << "the typed text draws nothing";
    EXPECT_TRUE(inside(text));
    // The placeholder is dimmed: the typed text is the darker ink.
    EXPECT_LT(darkest(typed) + 60, darkest(shown)) << darkest(typed) << " vs " << darkest(shown);
}

// The cracked screen: thin lines from the impact point out to the edges of the screen, not a blot over it.
TEST_F(RenderScenario, TheScreenCrackIsThinLinesFromTheImpactToTheEdges) {
    driver.profile()->SetInt("privacypanel", 1);
    LoadGame();
    StartRun();
    // The overlay with its cracks and with only its faint whitening of the glass.
    GameObject& overlay = *UIManager::ins->screenCrack;
    GameObject& cracks = *overlay.Children().front();
    overlay.SetActive(true);
    const Picture cracked = Draw();
    cracks.SetActive(false);
    const Picture clear = Draw();
    cracks.SetActive(true);
    overlay.SetActive(false);
    const Difference d = Compare(cracked, clear);
    const int pixels = kScreen.x * kScreen.y;
    EXPECT_GT(d.count, pixels / 100) << "the crack draws next to nothing";
    EXPECT_LT(d.count, pixels / 6) << "the crack covers the screen instead of crossing it in lines";
    // The cracks reach the screen's edges on every side.
    EXPECT_LT(d.min.x, kScreen.x / 20);
    EXPECT_LT(d.min.y, kScreen.y / 20);
    EXPECT_GT(d.max.x, kScreen.x * 19 / 20);
    EXPECT_GT(d.max.y, kScreen.y * 19 / 20);
    // They gather about the impact point, upper right of the middle.
    const UiBox impact = cracks.GetComponent<UiRect>()->ScreenBox(glm::vec2(kScreen));
    const glm::vec2 at = (impact.min + impact.max) * 0.5f;
    EXPECT_GT(at.x, kScreen.x * 0.5f);
    EXPECT_LT(at.y, kScreen.y * 0.5f);
    EXPECT_LT(glm::distance(d.centre, at), kScreen.y * 0.25f) << d.centre.x << "," << d.centre.y;
}

// With reduced motion a crash's crack and shake are not in the picture: the frame drawn while they would show is
// the frame with the crack's overlay taken away and the camera put straight, to the pixel. Without it both show.
TEST_F(RenderScenario, ReducedMotionLeavesTheCrackAndTheShakeOutOfThePicture) {
    driver.profile()->SetInt("privacypanel", 1);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "as the game comes");
        driver.profile()->SetInt(keys::kReducedMotion, reduced ? 1 : 0);
        LoadGame();
        StartRun();
        RunFor(1.0);
        UIManager::ins->EnableScreenCrack();  // what a moving-train death does: the crack 0.55 s later, with a jolt
        RunFor(0.6);
        controller().cameraShake->Shake(0.7f, 1.0f);  // what a stumble or a death does (a long one, to be seen)
        RunFor(0.1);
        const Picture frame = Draw();
        Camera& camera = *controller().cameraShake->gameObject().GetComponent<Camera>();
        const glm::vec3 offset = camera.shakeOffset;
        camera.shakeOffset = glm::vec3(0.0f);
        const Picture straight = Draw();
        camera.shakeOffset = offset;
        GameObject& overlay = *UIManager::ins->screenCrack;
        const bool cracked = overlay.ActiveSelf();
        overlay.SetActive(false);
        const Picture clear = Draw();
        overlay.SetActive(cracked);
        const int shaken = Compare(frame, straight).count;
        const int crack = Compare(frame, clear).count;
        if (reduced) {
            EXPECT_EQ(shaken, 0);
            EXPECT_EQ(crack, 0);
        } else {
            EXPECT_GT(shaken, 1000);
            EXPECT_GT(crack, kScreen.x * kScreen.y / 100);
        }
    }
}

TEST_F(RenderScenario, TheThreeCharactersAreThreeDifferentFiguresInTheSamePlace) {
    LoadGame();
    StartRun();
    RunFor(1.0);
    std::vector<GameObject*> models;
    for (GameObject* child : runner().gameObject().Children()) {
        const Renderable* look = child->GetComponent<Renderable>();
        if (look && look->look == RenderRegistry::Shared().FindLook("runner"))
            models.push_back(child);  // not the power-up props
    }
    ASSERT_EQ(models.size(), 3u);
    EXPECT_TRUE(models[0]->ActiveSelf());
    EXPECT_FALSE(models[1]->ActiveSelf());
    EXPECT_FALSE(models[2]->ActiveSelf());
    for (GameObject* model : models) model->SetActive(false);
    const Picture none = Draw();
    std::vector<Picture> shown;
    for (GameObject* model : models) {
        model->SetActive(true);
        shown.push_back(Draw());
        model->SetActive(false);
    }
    const glm::vec2 expected = Project(runner().transform().Position() + glm::vec3(0.0f, 0.9f, 0.0f));
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE("character " + std::to_string(i));
        const Difference figure = Compare(shown[i], none);
        EXPECT_GT(figure.count, 1500);
        EXPECT_NEAR(figure.centre.x, expected.x, kScreen.x * 0.1f);
        EXPECT_NEAR(figure.centre.y, expected.y, kScreen.y * 0.1f);
        EXPECT_GT(Compare(shown[i], shown[(i + 1) % shown.size()]).count, 400) << "two characters look alike";
    }
}

// The menus show the characters as their figures, each on a stage seen through a stage view: the played one behind
// the main menu, the one on view on the character screen.
TEST_F(RenderScenario, TheMenusShowTheCharactersAsTheirOwnFigures) {
    driver.profile()->SetInt("privacypanel", 1);
    driver.profile()->SetInt("TotalKeys", 5);  // an established profile: no first-start defaults over these
    driver.profile()->SetInt("playerunlocked2", 1);
    driver.profile()->SetInt("selectedPlayer", 2);
    LoadGame();
    RunFor(1.2);
    UIManager& ui = *UIManager::ins;
    ASSERT_TRUE(IsShown(ui.mainMenuPanel));
    ASSERT_FALSE(ui._character3.empty());
    GameObject& figure = *ui._character3[0];
    ASSERT_TRUE(figure.ActiveSelf());
    GameObject& view = *figure.Parent()->Parent();  // the stage view's object, over its stage
    ASSERT_NE(view.GetComponent<StageView>(), nullptr);
    const Picture menu = Draw();
    view.SetActive(false);
    const Picture empty = Draw();
    view.SetActive(true);
    const Difference drawn = Compare(menu, empty);
    EXPECT_GT(drawn.count, 3000) << "no figure behind the main menu";
    EXPECT_NEAR(drawn.centre.x, kScreen.x * 0.5f, kScreen.x * 0.1f);
    EXPECT_GT(drawn.min.y, kScreen.y * 0.2f);
    EXPECT_LT(drawn.max.y, kScreen.y * 0.8f);
    // Another character's figure in its place looks different.
    figure.SetActive(false);
    ui._character1[0]->SetActive(true);
    EXPECT_GT(Compare(menu, Draw()).count, 400) << "the first and the third character look alike";
    ui._character1[0]->SetActive(false);
    figure.SetActive(true);
    // The 3D scene behind the menus is not drawn meanwhile: only the stage is.
    EXPECT_FALSE(ui.mainCameraa->Enabled());

    // The character screen shows the character on view.
    ui.CharacterSelectedFunction();
    controller().SelectCharacterButtons(1);
    Step();
    ASSERT_EQ(controller().character.size(), 3u);
    GameObject& onView = *controller().character[1];
    ASSERT_TRUE(onView.ActiveSelf());
    const Picture screenWith = Draw();
    onView.SetActive(false);
    const Difference shown = Compare(screenWith, Draw());
    onView.SetActive(true);
    EXPECT_GT(shown.count, 2000) << "no figure on the character screen";
}

// A character bought on the character screen and played from there is the figure of the next run.
TEST_F(RenderScenario, ABoughtCharacterIsTheOneThatRunsNext) {
    driver.profile()->SetInt("privacypanel", 1);
    LoadGame();
    RunFor(1.2);
    controller().Coin = controller().characterPrice[1];
    controller().SelectCharacterButtons(1);
    controller().BuyCharacter();
    ASSERT_EQ(driver.profile()->GetInt("selectedPlayer"), 1);
    controller().PlayFromCharacterSelection();
    RunFor(3.2);  // the reload
    ASSERT_TRUE(RunUntil([&] { return controller().isInGame; }, 8.0));
    RunFor(1.0);
    const std::vector<Ref<GameObject>>& models = controller().gameplayChracters;
    ASSERT_EQ(models.size(), 3u);
    EXPECT_TRUE(models[1]->ActiveSelf());
    EXPECT_FALSE(models[0]->ActiveSelf());
    const Picture bought = Draw();
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / "lr_bought_character.png";
    std::string error;
    EXPECT_TRUE(screen.render->SaveScreenshot(shot, error)) << error;
    models[1]->SetActive(false);
    const Picture none = Draw();
    models[0]->SetActive(true);
    const Picture first = Draw();
    models[0]->SetActive(false);
    models[1]->SetActive(true);
    const Difference figure = Compare(bought, none);
    const glm::vec2 expected = Project(runner().transform().Position() + glm::vec3(0.0f, 0.9f, 0.0f));
    EXPECT_GT(figure.count, 1500);
    EXPECT_NEAR(figure.centre.x, expected.x, kScreen.x * 0.1f);
    EXPECT_NEAR(figure.centre.y, expected.y, kScreen.y * 0.1f);
    EXPECT_GT(Compare(bought, first).count, 400) << "the bought character looks like the first";
}

TEST_F(RenderScenario, TheSameMomentOfTheSameRunDrawsTheSamePicture) {
    LoadGame();
    StartRun();
    RunFor(2.0);
    const Picture first = Draw();
    const Picture again = Draw();
    EXPECT_EQ(Compare(first, again).count, 0);
}

// The loading screen's way: frames without the world first (the renderer links its programs behind them and primes
// them a few a frame), then the world, drawn exactly as by a renderer whose first frame is the world.
TEST_F(RenderScenario, FramesWithoutTheWorldFirstLeaveTheWorldsPictureAsItIs) {
    LoadGame();
    StartRun();
    RunFor(2.0);
    const Picture direct = Draw();
    screen.Close(driver.engine());
    ASSERT_NO_FATAL_FAILURE(screen.Open(driver.engine(), kScreen));
    Camera& camera = *UIManager::ins->mainCameraa;
    camera.SetEnabled(false);
    const Picture blank = Draw();
    for (int frame = 0; frame < 6; ++frame) Draw();
    camera.SetEnabled(true);
    const Picture after = Draw();
    EXPECT_GT(Compare(direct, blank).count, kScreen.x * kScreen.y / 4) << "the first frame drew the world";
    EXPECT_EQ(Compare(direct, after).count, 0);
}

// The lightest level draws the scene at half size on each side and doubles it pixel for pixel; switching levels
// in the middle of a run gives the richest picture back exactly, depth and all.
TEST_F(RenderScenario, TheLightestQualityDoublesAHalfSizeSceneAndSwitchingLevelsGivesThePictureBack) {
    LoadGame();
    StartRun();
    RunFor(2.0);
    const Picture rich = Draw();
    QualitySettings::SetQualityLevel(0);
    const Picture light = Draw();
    QualitySettings::SetQualityLevel(2);
    const Picture middle = Draw();
    QualitySettings::SetQualityLevel(QualitySettings::kLevelCount - 1);
    const Picture richAgain = Draw();

    EXPECT_EQ(Compare(rich, richAgain).count, 0);
    // Below the HUD the lightest picture is made of 2x2 blocks of one colour; the richest is not.
    const auto blocky = [](const Picture& p) {
        int uneven = 0;
        for (int y = p.size.y / 2; y + 1 < p.size.y; y += 2) {
            for (int x = 0; x + 1 < p.size.x; x += 2) {
                const glm::u8vec3 c = p.At(x, y);
                if (p.At(x + 1, y) != c || p.At(x, y + 1) != c || p.At(x + 1, y + 1) != c) ++uneven;
            }
        }
        return uneven;
    };
    EXPECT_EQ(blocky(light), 0);
    EXPECT_GT(blocky(rich), 1000);
    // Each level shows the same run: the track and the runner stand where they stood.
    for (const Picture* p : {&light, &middle}) {
        const Difference d = Compare(rich, *p);
        EXPECT_LT(d.count, rich.size.x * rich.size.y / 4) << "a lighter level draws another picture";
    }
}

TEST_F(RenderScenario, AScreenshotIsAPngOfTheFrame) {
    LoadGame();
    RunFor(0.5);
    const Picture frame = Draw();
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("lr_shot_" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(screen.render->SaveScreenshot(file, error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    std::filesystem::remove(file);
    EXPECT_EQ(static_cast<int>(image.width), kScreen.x);
    EXPECT_EQ(static_cast<int>(image.height), kScreen.y);
    EXPECT_EQ(pixels, frame.rgba);

    EXPECT_FALSE(screen.render->SaveScreenshot("/nonexistent-folder/shot.png", error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace lr::test
