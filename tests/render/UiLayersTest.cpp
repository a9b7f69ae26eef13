// The interface's layers at the cost of what they cover: an opaque square panel goes to the backend's flat fill
// over whole pixels instead of blended triangles, and what a later opaque panel over the whole screen hides is not
// drawn at all. (The pictures, old way and new, are the same byte for byte: the screenshots of the render tests.)
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/gui/UiPainter.h"
#include "platform/gui/Widgets.h"
#include "support/GameFixture.h"
#include "support/ImGuiFrame.h"

namespace lr::test {
namespace {

void NoFill(const ImDrawList*, const ImDrawCmd*) {}

class UiLayersTest : public GameFixture {
protected:
    void SetUp() override {
        context = BeginImGuiFrame();
        canvas->referenceSize = glm::vec2(1080.0f, 1920.0f);
    }
    void TearDown() override {
        list.reset();
        ImGui::EndFrame();
        ImGui::DestroyContext(context);
    }

    Image* AddPanel(glm::vec2 pos, glm::vec2 size, glm::vec4 color, float cornerRadius = 0.0f) {
        GameObject* object = engine().CreateObject("Panel", canvasObject);
        object->AddComponent<UiRect>()->Place(glm::vec2(0.0f), pos, size);
        Image* image = object->AddComponent<Image>();
        image->color = color;
        image->cornerRadius = cornerRadius;
        return image;
    }
    void Paint(bool flat) {
        list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        list->_ResetForNewFrame();
        list->PushClipRectFullScreen();
        list->PushTextureID(ImTextureID{});
        painter.SetFlatFill(flat ? NoFill : nullptr);
        painter.Paint(*list, fonts, glm::ivec2(1080, 1920), 0.0);
    }
    int Fills() const {
        int fills = 0;
        for (const ImDrawCmd& command : list->CmdBuffer) fills += command.UserCallback == NoFill ? 1 : 0;
        return fills;
    }

    ImGuiContext* context = nullptr;
    std::unique_ptr<ImDrawList> list;
    UiFonts fonts;
    UiPainter painter;
    GameObject* canvasObject = engine().CreateObject("Canvas");
    Canvas* canvas = canvasObject->AddComponent<Canvas>();
};

TEST_F(UiLayersTest, AnOpaqueSquarePanelIsAFlatFillOverTheWholePixelsItsTrianglesWouldCover) {
    AddPanel({10.3f, 20.7f}, {100.0f, 50.0f}, {0.2f, 0.4f, 0.6f, 1.0f});
    Paint(true);
    EXPECT_EQ(list->VtxBuffer.Size, 0);
    ASSERT_EQ(Fills(), 1);
    for (const ImDrawCmd& command : list->CmdBuffer) {
        if (command.UserCallback != NoFill) continue;
        EXPECT_EQ(command.ClipRect.x, 10.0f);
        EXPECT_EQ(command.ClipRect.y, 21.0f);
        EXPECT_EQ(command.ClipRect.z, 110.0f);
        EXPECT_EQ(command.ClipRect.w, 71.0f);
        const auto packed = static_cast<ImU32>(reinterpret_cast<uintptr_t>(command.UserCallbackData));
        EXPECT_EQ(packed, ImGui::ColorConvertFloat4ToU32(ImVec4(0.2f, 0.4f, 0.6f, 1.0f)));
    }
    // Without a backend's fill the same panel is triangles.
    Paint(false);
    EXPECT_EQ(list->VtxBuffer.Size, 4);
    EXPECT_EQ(Fills(), 0);
}

TEST_F(UiLayersTest, TranslucentRoundedOrPartlyFilledPanelsStayTriangles) {
    AddPanel({0.0f, 0.0f}, {100.0f, 100.0f}, {1.0f, 1.0f, 1.0f, 0.5f});
    AddPanel({0.0f, 200.0f}, {100.0f, 100.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 20.0f);
    AddPanel({0.0f, 400.0f}, {100.0f, 100.0f}, {1.0f, 1.0f, 1.0f, 1.0f})->fillAmount = 0.5f;
    Paint(true);
    EXPECT_EQ(Fills(), 0);
    EXPECT_GT(list->VtxBuffer.Size, 0);
}

TEST_F(UiLayersTest, WhatALaterOpaquePanelOverTheWholeScreenHidesIsNotDrawn) {
    AddPanel({100.0f, 100.0f}, {300.0f, 300.0f}, {1.0f, 0.0f, 0.0f, 0.5f}, 20.0f);
    Image* backdrop = AddPanel({0.0f, 0.0f}, {1080.0f, 1920.0f}, {0.1f, 0.1f, 0.2f, 1.0f});
    AddPanel({100.0f, 100.0f}, {300.0f, 300.0f}, {1.0f, 1.0f, 1.0f, 0.5f}, 20.0f);
    Paint(true);
    const int onTop = list->VtxBuffer.Size;
    EXPECT_EQ(Fills(), 1);  // the backdrop
    EXPECT_GT(onTop, 0);    // the panel over it

    // A backdrop short of the screen's edge by a pixel hides nothing.
    backdrop->gameObject().GetComponent<UiRect>()->Place(glm::vec2(0.0f), {0.0f, 0.0f}, {1080.0f, 1918.0f});
    Paint(true);
    EXPECT_EQ(list->VtxBuffer.Size, 2 * onTop);
    // Nor does a translucent one.
    backdrop->gameObject().GetComponent<UiRect>()->Place(glm::vec2(0.0f), {0.0f, 0.0f}, {1080.0f, 1920.0f});
    backdrop->color.a = 0.9f;
    Paint(true);
    EXPECT_EQ(Fills(), 0);
    EXPECT_GT(list->VtxBuffer.Size, 2 * onTop);
}

}  // namespace
}  // namespace lr::test
