// Widgets: rich text spans, layout against the canvas, picking the button under a tap, input field limits.
#include <cmath>
#include <string>
#include <vector>

#include "platform/gui/Widgets.h"
#include "support/GameFixture.h"

namespace lr::test {
namespace {

// Checks the widget layer without drawing. Rich text is parsed on its own from a table of strings;
// the other tests build a canvas with rectangles and resolve them for screen sizes passed in as
// arguments, so no window is needed. Layout runs from the screen to the canvas scale, then down
// through each parent's box to the child, and picking uses the same boxes. Input field text is set
// as a user would set it, and its change events are collected.
struct SpanCase {
    const char* text;
    std::vector<std::string> runs;  // each run's text
    // Entry i of this list and of `bold` describes run i, so the three lists of a case need the
    // same length.
    std::vector<float> sizes;
    std::vector<bool> bold;
};

TEST(RichText, SplitsIntoStyledRunsAndShowsUnknownTagsAsWritten) {
    const SpanCase cases[] = {
        {"plain", {"plain"}, {32}, {false}},
        {"<b>Best</b> 120", {"Best", " 120"}, {32, 32}, {true, false}},
        {"<size=48>x<b>y</b></size>z", {"x", "y", "z"}, {48, 48, 32}, {false, true, false}},
        {"a<i>b", {"a<i>b"}, {32}, {false}},
        {"<size=oops>a", {"<size=oops>a"}, {32}, {false}},
        {"unclosed <b", {"unclosed <b"}, {32}, {false}},
        {"<color=#FF0000></color>", {}, {}, {}},
    };
    // Shared by all the cases, so the count check also shows that parsing replaces old spans and
    // does not add to them.
    std::vector<TextSpan> spans;
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.text);
        ParseRichText(c.text, 32.0f, glm::vec3(1.0f), spans);
        // Must be an assertion that stops the test, since the loop indexes the expected lists by
        // the number of spans found.
        ASSERT_EQ(spans.size(), c.runs.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(std::string(spans[i].text), c.runs[i]);
            EXPECT_FLOAT_EQ(spans[i].size, c.sizes[i]);
            EXPECT_EQ(spans[i].bold, c.bold[i]);
        }
    }
    ParseRichText("<color=#00FF80>go</color>", 32.0f, glm::vec3(1.0f), spans);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_NEAR(spans[0].color.g, 1.0f, 1e-6);
    // Each channel is a hex byte over 255: 80 is 128, giving about 0.502.
    EXPECT_NEAR(spans[0].color.b, 128.0f / 255.0f, 1e-6);
    EXPECT_NEAR(spans[0].color.r, 0.0f, 1e-6);
}

class WidgetsTest : public GameFixture {
protected:
    GameObject* canvasObject = engine().CreateObject("Canvas");
    Canvas* canvas = canvasObject->AddComponent<Canvas>();

    // Position is measured from the anchor point in the parent to the same relative point of the
    // rectangle, with y growing downward.
    GameObject* AddRect(std::string_view name, GameObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
        GameObject* object = engine().CreateObject(name, parent);
        object->AddComponent<UiRect>()->Place(anchor, pos, size);
        return object;
    }
};

TEST_F(WidgetsTest, AFitCanvasKeepsItsWholeReferenceOnEveryScreenABlendOneKeepsItsProportions) {
    canvas->referenceSize = {1080.0f, 1920.0f};
    struct Case {
        glm::vec2 screen;
        float blend, fit;
    };
    // Fit takes the smaller of the width and height ratios, Blend their geometric mean. For 1280
    // by 800 the ratios are 1.185 and 0.417, so Fit is 0.417 and Blend the root of 0.494, about
    // 0.703.
    const Case cases[] = {
        {{540.0f, 960.0f}, 0.5f, 0.5f},  // a phone of the reference's shape: the same
        {{1280.0f, 800.0f}, std::sqrt(1280.0f / 1080.0f * 800.0f / 1920.0f), 800.0f / 1920.0f},  // landscape
        {{1080.0f, 2400.0f}, std::sqrt(2400.0f / 1920.0f), 1.0f},                                // a taller phone
    };
    for (const Case& c : cases) {
        canvas->scaleMode = CanvasScale::Blend;
        EXPECT_FLOAT_EQ(canvas->Scale(c.screen), c.blend);
        canvas->scaleMode = CanvasScale::Fit;
        EXPECT_FLOAT_EQ(canvas->Scale(c.screen), c.fit);
        const glm::vec2 size = canvas->Size(c.screen);
        // Dividing the landscape screen by its fit gives 3072 by 1920 reference units, no less
        // than the reference on either axis. The small addend absorbs rounding.
        EXPECT_GE(size.x + 1e-3f, 1080.0f);
        EXPECT_GE(size.y + 1e-3f, 1920.0f);
    }
}

TEST_F(WidgetsTest, RectsResolveThroughAnchorsPivotsAndStretchingParents) {
    canvas->referenceSize = {1000.0f, 2000.0f};
    // The reference screen: one screen pixel per reference pixel.
    EXPECT_FLOAT_EQ(canvas->Scale({1000.0f, 2000.0f}), 1.0f);
    EXPECT_FLOAT_EQ(canvas->Scale({2000.0f, 4000.0f}), 2.0f);

    GameObject* panel = engine().CreateObject("Panel", canvasObject);
    panel->AddComponent<UiRect>()->Stretch(100.0f);
    GameObject* topRight = AddRect("TopRight", panel, {1.0f, 0.0f}, {-10.0f, 20.0f}, {200.0f, 50.0f});
    GameObject* centre = AddRect("Centre", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 100.0f});

    const UiBox panelBox = panel->GetComponent<UiRect>()->Resolve({1000.0f, 2000.0f});
    EXPECT_EQ(panelBox.min, glm::vec2(100.0f, 100.0f));
    EXPECT_EQ(panelBox.max, glm::vec2(900.0f, 1900.0f));
    // The anchor is the panel's top right, (900, 100). The offset leads to (890, 120), which is
    // the rectangle's own top right corner, so it extends 200 to the left and 50 down.
    const UiBox corner = topRight->GetComponent<UiRect>()->Resolve({1000.0f, 2000.0f});
    EXPECT_EQ(corner.min, glm::vec2(690.0f, 120.0f));
    EXPECT_EQ(corner.max, glm::vec2(890.0f, 170.0f));
    // In reference units the box is 450..550 by 950..1050; this screen has scale 2, which doubles
    // every edge.
    const UiBox middle = centre->GetComponent<UiRect>()->ScreenBox({2000.0f, 4000.0f});
    EXPECT_EQ(middle.min, glm::vec2(900.0f, 1900.0f));
    EXPECT_EQ(middle.max, glm::vec2(1100.0f, 2100.0f));
}

TEST_F(WidgetsTest, RowsClearOfTheTopLayOutBelowACoverOfAnotherCanvasAndGoBackWhenItGoes) {
    canvas->referenceSize = {1000.0f, 2000.0f};
    canvas->scaleMode = CanvasScale::Fit;
    GameObject* panel = engine().CreateObject("Panel", canvasObject);
    panel->AddComponent<UiRect>()->Stretch(0.0f);
    GameObject* backdrop = engine().CreateObject("Backdrop", panel);
    backdrop->AddComponent<UiRect>()->Stretch(0.0f);
    GameObject* row = AddRect("Row", panel, {0.0f, 0.0f}, {10.0f, 20.0f}, {200.0f, 50.0f});
    // Only the row asks to keep clear. The label moves because its parent does, and the backdrop
    // stays at the top of the screen.
    row->GetComponent<UiRect>()->clearOfTop = true;
    GameObject* child = AddRect("Label", row, {0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 20.0f});
    // The cover lives on a canvas of another reference and scaling, as an advert's strip does.
    GameObject* coverCanvasObject = engine().CreateObject("CoverCanvas");
    Canvas* coverCanvas = coverCanvasObject->AddComponent<Canvas>();
    coverCanvas->referenceSize = {500.0f, 800.0f};
    coverCanvas->scaleMode = CanvasScale::Blend;
    GameObject* cover = AddRect("Cover", coverCanvasObject, {0.5f, 0.0f}, {0.0f, 0.0f}, {320.0f, 50.0f});
    UiSafeArea& safe = UiSafeArea::Of(engine());
    safe.topCover = cover->GetComponent<UiRect>();

    for (const glm::vec2 screen : {glm::vec2(1000.0f, 2000.0f), glm::vec2(540.0f, 960.0f), glm::vec2(1080.0f, 2400.0f),
                                   glm::vec2(1280.0f, 800.0f)}) {
        SCOPED_TRACE(screen.x);
        const float scale = canvas->Scale(screen);
        // Compared in screen pixels because the two canvases scale differently. At 1000 by 2000
        // the cover's scale is the root of 2 times 2.5, about 2.236, so its bottom is at 111.8 and
        // the row starts at 131.8.
        const float coverBottom = cover->GetComponent<UiRect>()->ScreenBox(screen).max.y;
        ASSERT_GT(coverBottom, 0.0f);
        const UiBox below = row->GetComponent<UiRect>()->ScreenBox(screen);
        EXPECT_NEAR(below.min.y, coverBottom + 20.0f * scale, 0.01f);
        EXPECT_NEAR(below.Size().y, 50.0f * scale, 0.01f) << "moved, not squeezed";
        // The label is 20 tall, centred in a row of 50, which leaves 15 above it.
        EXPECT_NEAR(child->GetComponent<UiRect>()->ScreenBox(screen).min.y, below.min.y + 15.0f * scale, 0.01f);
        EXPECT_EQ(backdrop->GetComponent<UiRect>()->ScreenBox(screen).min.y, 0.0f) << "a backdrop fills the screen";
        // Hidden, the cover keeps nothing clear; the row is back where it was laid out.
        coverCanvasObject->SetActive(false);
        EXPECT_NEAR(row->GetComponent<UiRect>()->ScreenBox(screen).min.y, 20.0f * scale, 0.01f);
        // Shown again so that the next screen size starts with the cover in place.
        coverCanvasObject->SetActive(true);
    }
    safe.topCover = nullptr;
    EXPECT_EQ(row->GetComponent<UiRect>()->Resolve({1000.0f, 2000.0f}).min.y, 20.0f);
}

TEST_F(WidgetsTest, ATapPicksTheTopmostButtonAndABackdropStopsItReachingTheMenuUnder) {
    canvas->referenceSize = {1000.0f, 1000.0f};
    int menuClicks = 0;
    int okClicks = 0;
    GameObject* menuButton = AddRect("Play", canvasObject, {0.5f, 0.5f}, {0.0f, 0.0f}, {400.0f, 400.0f});
    menuButton->AddComponent<Button>()->onClick = [&] { ++menuClicks; };

    const glm::vec2 screen{1000.0f, 1000.0f};
    Button* picked = PickButton({500.0f, 500.0f}, screen);
    ASSERT_NE(picked, nullptr);
    EXPECT_TRUE(picked->Click());
    EXPECT_EQ(menuClicks, 1);
    EXPECT_EQ(PickButton({50.0f, 50.0f}, screen), nullptr);

    // A panel over the menu: its backdrop takes the click, its own button on top gets it.
    GameObject* overlayObject = engine().CreateObject("Overlay");
    Canvas* overlay = overlayObject->AddComponent<Canvas>();
    overlay->referenceSize = canvas->referenceSize;
    // Puts the overlay above the menu's canvas, so its backdrop is met before the menu's button.
    overlay->order = 1;
    GameObject* backdrop = engine().CreateObject("Backdrop", overlayObject);
    backdrop->AddComponent<UiRect>()->Stretch();
    backdrop->AddComponent<Image>()->blocksClicks = true;
    // Covers 450..550 by 550..650. A tap at y = 400 therefore meets just the backdrop, one at y =
    // 600 the button.
    GameObject* ok = AddRect("Ok", backdrop, {0.5f, 0.5f}, {0.0f, 100.0f}, {100.0f, 100.0f});
    ok->AddComponent<Button>()->onClick = [&] { ++okClicks; };

    EXPECT_EQ(PickButton({500.0f, 400.0f}, screen), nullptr);
    ASSERT_EQ(PickButton({500.0f, 600.0f}, screen), ok->GetComponent<Button>());

    // Closing the panel gives the menu its clicks back.
    overlayObject->SetActive(false);
    EXPECT_EQ(PickButton({500.0f, 400.0f}, screen), menuButton->GetComponent<Button>());
    EXPECT_EQ(okClicks, 0);
}

TEST_F(WidgetsTest, AnInputFieldCutsToItsLimitInCharactersAndRaisesOneChangePerChange) {
    GameObject* field = AddRect("Name", canvasObject, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 60.0f});
    InputField* input = field->AddComponent<InputField>();
    input->characterLimit = 4;
    std::vector<std::string> changes;
    input->onValueChanged = [&](const std::string& value) { changes.push_back(value); };

    input->SetTextFromUser("Zoë");
    input->SetTextFromUser("Zoë");
    // The limit counts characters, not bytes: "Zoël" is four characters but five bytes in UTF-8.
    // The repeated "Zoë" before it raised no event because the text did not change.
    input->SetTextFromUser("Zoëlle");
    EXPECT_EQ(input->text, "Zoël");
    EXPECT_EQ(changes, (std::vector<std::string>{"Zoë", "Zoël"}));
    EXPECT_EQ(PickInputField({540.0f, 960.0f}, {1080.0f, 1920.0f}), input);
}

}  // namespace
}  // namespace lr::test
