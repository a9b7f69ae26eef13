// The interface's filled shapes: the same area as the outline, in triangles that stay within slices of the shape
// (the boxes of the fan Dear ImGui makes, which a software rasteriser walks, add up to six times the shape).
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/gui/UiShapes.h"
#include "support/ImGuiFrame.h"

namespace {

struct Shape {
    const char* name;
    ImVec2 min;
    ImVec2 max;
    float rounding;
};

class UiShapes : public ::testing::Test {
protected:
    void SetUp() override {
        context = lr::test::BeginImGuiFrame();
        list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
        list->_ResetForNewFrame();
        list->PushClipRectFullScreen();
        list->PushTextureID(ImTextureID{});
    }
    void TearDown() override {
        list.reset();
        ImGui::EndFrame();
        ImGui::DestroyContext(context);
    }

    // The outline ImGui makes for the shape, and its area.
    std::vector<ImVec2> Outline(const Shape& shape) {
        list->PathRect(shape.min, shape.max, shape.rounding);
        std::vector<ImVec2> points(list->_Path.Data, list->_Path.Data + list->_Path.Size);
        list->PathClear();
        return points;
    }
    static double Area(const std::vector<ImVec2>& p) {
        double twice = 0.0;
        for (size_t i = 0; i < p.size(); ++i) {
            const ImVec2 a = p[i];
            const ImVec2 b = p[(i + 1) % p.size()];
            twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
        }
        return std::abs(twice) * 0.5;
    }

    ImGuiContext* context = nullptr;
    std::unique_ptr<ImDrawList> list;
};

const Shape kShapes[] = {
    {"wide panel", {10.0f, 20.0f}, {430.0f, 120.0f}, 30.0f},
    {"tall panel", {0.0f, 0.0f}, {90.0f, 400.0f}, 20.0f},
    {"round button", {100.0f, 100.0f}, {230.0f, 230.0f}, 65.0f},
};

TEST_F(UiShapes, FilledPathsCoverTheOutlineInCompactTriangles) {
    list->Flags = ImDrawListFlags_None;  // no soft edge: the triangles are the shape
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const std::vector<ImVec2> outline = Outline(shape);
        const int firstIndex = list->IdxBuffer.Size;
        list->PathRect(shape.min, shape.max, shape.rounding);
        lr::FillConvexPath(*list, IM_COL32(20, 30, 60, 200));
        EXPECT_EQ(list->_Path.Size, 0);
        const int indices = list->IdxBuffer.Size - firstIndex;
        ASSERT_EQ(indices, (static_cast<int>(outline.size()) - 2) * 3);

        double area = 0.0;
        double boxes = 0.0;
        for (int i = firstIndex; i < list->IdxBuffer.Size; i += 3) {
            const ImVec2 a = list->VtxBuffer[list->IdxBuffer[i]].pos;
            const ImVec2 b = list->VtxBuffer[list->IdxBuffer[i + 1]].pos;
            const ImVec2 c = list->VtxBuffer[list->IdxBuffer[i + 2]].pos;
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
            const float w = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
            const float h = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
            boxes += static_cast<double>(w) * h;
        }
        // Every pixel once: the triangles add up to the outline's area (they cannot overlap and still do).
        EXPECT_NEAR(area, Area(outline), Area(outline) * 1e-4);
        // Slices: the boxes the rasteriser walks cover the shape about twice (a fan's: six times).
        EXPECT_LT(boxes, 2.5 * Area(outline));
    }
}

TEST_F(UiShapes, SoftEdgeIsAFringeAroundTheOutline) {
    list->Flags = ImDrawListFlags_AntiAliasedFill;
    const Shape& shape = kShapes[0];
    const std::vector<ImVec2> outline = Outline(shape);
    const int n = static_cast<int>(outline.size());
    const ImU32 color = IM_COL32(250, 160, 40, 255);
    lr::FillRect(*list, shape.min, shape.max, color, shape.rounding);
    ASSERT_EQ(list->VtxBuffer.Size, 2 * n);
    EXPECT_EQ(list->IdxBuffer.Size, (n - 2) * 3 + n * 6);
    for (int i = 0; i < n; ++i) {
        const ImDrawVert& inner = list->VtxBuffer[2 * i];
        const ImDrawVert& outer = list->VtxBuffer[2 * i + 1];
        EXPECT_EQ(inner.col, color);
        EXPECT_EQ(outer.col, color & ~IM_COL32_A_MASK);
        // Half a pixel inside and outside the outline (a little more at a corner's mitre).
        const float inside = std::hypot(inner.pos.x - outline[i].x, inner.pos.y - outline[i].y);
        const float outside = std::hypot(outer.pos.x - outline[i].x, outer.pos.y - outline[i].y);
        EXPECT_NEAR(inside, outside, 1e-4f);
        EXPECT_GE(inside, 0.49f);
        EXPECT_LE(inside, 0.75f);
    }
}

TEST_F(UiShapes, SquareCornersAndEmptyShapes) {
    list->Flags = ImDrawListFlags_AntiAliasedFill;
    lr::FillRect(*list, {0.0f, 0.0f}, {50.0f, 20.0f}, IM_COL32_WHITE);  // two triangles, as ImGui draws it
    EXPECT_EQ(list->IdxBuffer.Size, 6);
    const ImVec2 line[] = {{0.0f, 0.0f}, {10.0f, 0.0f}};
    lr::FillConvexPoly(*list, line, 2, IM_COL32_WHITE);                   // not a shape
    lr::FillCircle(*list, {5.0f, 5.0f}, 4.0f, IM_COL32(0, 0, 0, 0), 16);  // nothing to see
    EXPECT_EQ(list->IdxBuffer.Size, 6);
    lr::FillCircle(*list, {50.0f, 50.0f}, 20.0f, IM_COL32_WHITE, 16);
    EXPECT_EQ(list->IdxBuffer.Size, 6 + 14 * 3 + 16 * 6);
}

}  // namespace
