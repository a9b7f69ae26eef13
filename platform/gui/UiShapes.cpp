#include "platform/gui/UiShapes.h"

#include <algorithm>
#include <cmath>

namespace lr {
namespace {

// Visits the n - 2 triangles of a convex polygon as slices across its longer side: from the corner furthest
// along one way, two chains walk around the outline, and each step advances the chain whose next corner comes
// first, so every triangle stays within a narrow slice of the shape.
template <typename Visit>
void Slices(const ImVec2* points, int count, Visit visit) {
    ImVec2 lo = points[0];
    ImVec2 hi = points[0];
    for (int i = 1; i < count; ++i) {
        lo = ImVec2(std::min(lo.x, points[i].x), std::min(lo.y, points[i].y));
        hi = ImVec2(std::max(hi.x, points[i].x), std::max(hi.y, points[i].y));
    }
    const bool alongX = hi.x - lo.x >= hi.y - lo.y;
    auto key = [&](int i) { return alongX ? points[i].x : points[i].y; };
    int start = 0;
    for (int i = 1; i < count; ++i) {
        if (key(i) < key(start)) start = i;
    }
    int forward = (start + 1) % count;
    int backward = (start + count - 1) % count;
    visit(start, forward, backward);
    for (int made = 1; made < count - 2; ++made) {
        const int nextForward = (forward + 1) % count;
        const int nextBackward = (backward + count - 1) % count;
        if (key(nextForward) <= key(nextBackward)) {
            visit(forward, nextForward, backward);
            forward = nextForward;
        } else {
            visit(forward, nextBackward, backward);
            backward = nextBackward;
        }
    }
}

}  // namespace

void FillConvexPoly(ImDrawList& list, const ImVec2* points, int count, ImU32 color) {
    if (count < 3 || (color & IM_COL32_A_MASK) == 0) return;
    const ImVec2 uv = ImGui::GetFontTexUvWhitePixel();
    if (!(list.Flags & ImDrawListFlags_AntiAliasedFill)) {
        list.PrimReserve((count - 2) * 3, count);
        const auto base = static_cast<unsigned>(list._VtxCurrentIdx);
        for (int i = 0; i < count; ++i) list.PrimWriteVtx(points[i], uv, color);
        Slices(points, count, [&](int a, int b, int c) {
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + a));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + b));
            list.PrimWriteIdx(static_cast<ImDrawIdx>(base + c));
        });
        return;
    }
    // As ImGui does it: each corner has an inner vertex half a fringe inside the outline, in the colour, and an
    // outer one half a fringe outside, transparent; the fringe between them is the soft edge.
    const float fringe = list._FringeScale;
    const ImU32 clear = color & ~IM_COL32_A_MASK;
    list.PrimReserve((count - 2) * 3 + count * 6, count * 2);
    const auto base = static_cast<unsigned>(list._VtxCurrentIdx);
    auto edgeNormal = [&](int from) {
        const ImVec2 a = points[from];
        const ImVec2 b = points[(from + 1) % count];
        float dx = b.x - a.x;
        float dy = b.y - a.y;
        const float length2 = dx * dx + dy * dy;
        if (length2 > 0.0f) {
            const float inverse = 1.0f / std::sqrt(length2);
            dx *= inverse;
            dy *= inverse;
        }
        return ImVec2(dy, -dx);
    };
    for (int i = 0; i < count; ++i) {
        const ImVec2 before = edgeNormal((i + count - 1) % count);
        const ImVec2 after = edgeNormal(i);
        float mx = (before.x + after.x) * 0.5f;
        float my = (before.y + after.y) * 0.5f;
        // The mitre: lengthened so the fringe keeps its width at a corner, within reason at a sharp one.
        const float length2 = mx * mx + my * my;
        if (length2 > 0.000001f) {
            const float scale = std::min(1.0f / length2, 100.0f);
            mx *= scale;
            my *= scale;
        }
        mx *= fringe * 0.5f;
        my *= fringe * 0.5f;
        list.PrimWriteVtx(ImVec2(points[i].x - mx, points[i].y - my), uv, color);
        list.PrimWriteVtx(ImVec2(points[i].x + mx, points[i].y + my), uv, clear);
    }
    Slices(points, count, [&](int a, int b, int c) {
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 * a));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 * b));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 * c));
    });
    for (int i = 0; i < count; ++i) {
        const unsigned j = static_cast<unsigned>((i + 1) % count);
        const unsigned ii = static_cast<unsigned>(i);
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 * j));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 * ii));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 * ii + 1));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 * ii + 1));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 * j + 1));
        list.PrimWriteIdx(static_cast<ImDrawIdx>(base + 2 * j));
    }
}

void FillConvexPath(ImDrawList& list, ImU32 color) {
    FillConvexPoly(list, list._Path.Data, list._Path.Size, color);
    list.PathClear();
}

void FillRect(ImDrawList& list, ImVec2 min, ImVec2 max, ImU32 color, float rounding) {
    // Square corners are two triangles already.
    if (rounding < 0.5f) {
        list.AddRectFilled(min, max, color);
        return;
    }
    list.PathRect(min, max, rounding);
    FillConvexPath(list, color);
}

void FillCircle(ImDrawList& list, ImVec2 center, float radius, ImU32 color, int segments) {
    if (radius < 0.5f || segments < 3) return;
    constexpr float kTurn = 6.28318531f;
    const float last = kTurn * static_cast<float>(segments - 1) / static_cast<float>(segments);
    list.PathArcTo(center, radius, 0.0f, last, segments - 1);
    FillConvexPath(list, color);
}

}  // namespace lr
