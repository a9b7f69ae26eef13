#include "platform/gui/UiPainter.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include <imgui.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/gui/ControlMarks.h"
#include "platform/gui/UiFocus.h"
#include "platform/gui/UiIcons.h"
#include "platform/gui/UiShapes.h"

namespace lr {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kLineSpacing = 1.18f;
constexpr float kFieldInset = 14.0f;                 // reference pixels between an input field's edge and its text
constexpr glm::vec3 kFieldInk{0.11f, 0.16f, 0.27f};  // the text of a light input field without a label of its own

ImU32 Pack(glm::vec4 c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
ImVec2 V(glm::vec2 v) { return ImVec2(v.x, v.y); }

// A dimmed widget keeps its hue but loses contrast, as a disabled control does.
glm::vec4 Dim(glm::vec4 c, float dim) {
    if (dim >= 1.0f) return c;
    return glm::vec4(glm::mix(glm::vec3(0.45f), glm::vec3(c), 0.55f), c.a * dim);
}

// A pie from the top, clockwise, over `fill` of a turn, cut to the rectangle already pushed as the clip.
void Pie(ImDrawList& list, glm::vec2 center, float radius, float fill, ImU32 color) {
    const float start = -kPi / 2.0f;
    const float total = std::clamp(fill, 0.0f, 1.0f) * 2.0f * kPi;
    // Convex pieces of at most a quarter turn each.
    for (float from = 0.0f; from < total - 1e-4f; from += kPi / 2.0f) {
        const float to = std::min(from + kPi / 2.0f, total);
        list.PathLineTo(V(center));
        list.PathArcTo(V(center), radius, start + from, start + to, 12);
        FillConvexPath(list, color);
    }
}

// The pixels a filled rectangle's triangles cover along one axis: those whose centres are inside it.
float PixelEdge(float v) { return std::ceil(v - 0.5f); }

// An Image drawn as one flat, opaque, square-cornered rectangle over its whole box.
bool FlatOpaque(const Image& image, float dim, float scale, const UiBox& box) {
    if (!image.icon.empty() || image.fillAmount < 1.0f) return false;
    if (Dim(image.color, dim).a < 1.0f) return false;
    const glm::vec2 size = box.Size();
    if (size.x <= 0.0f || size.y <= 0.0f) return false;
    return std::min(image.cornerRadius * scale, std::min(size.x, size.y) * 0.5f) < 0.5f;
}

}  // namespace

UiPainter::UiPainter() {
    runs.reserve(128);
    spans.reserve(32);
    canvases.reserve(8);
}

ImFont* UiPainter::FontFor(float pixels, bool bold) const {
    return fonts->faces[bold ? 1 : 0][pixels > UiFonts::kSmall + 4 ? 1 : 0];
}

void UiPainter::Paint(ImDrawList& list, const UiFonts& faces, glm::ivec2 size, double realSeconds) {
    fonts = &faces;
    const glm::vec2 screen(size);
    ActiveCanvases(canvases);
    drawIndex = 0;
    coverFrom = 0;
    for (const Canvas* canvas : canvases) FindCover(canvas->gameObject(), screen, canvas->Scale(screen), 1.0f);
    drawIndex = 0;
    for (const Canvas* canvas : canvases) {
        textGrow = canvas->interfaceScale;
        DrawObject(list, canvas->gameObject(), screen, canvas->Scale(screen), 1.0f, realSeconds);
    }
    textGrow = 1.0f;
    DrawFocus(list, screen);
}

void UiPainter::DrawFocus(ImDrawList& list, glm::vec2 screen) {
    if (!Engine::HasCurrent()) return;
    UiFocus* focus = Engine::Current().FindExtension<UiFocus>();
    const Component* control = focus && focus->visible ? focus->Focused() : nullptr;
    const UiRect* rect = control ? control->gameObject().GetComponent<UiRect>() : nullptr;
    const Canvas* canvas = rect ? rect->OwnerCanvas() : nullptr;
    if (!canvas || !control->IsActiveAndEnabled()) return;
    DrawFocusRing(list, rect->ScreenBox(screen), canvas->Scale(screen));
}

void UiPainter::FindCover(const GameObject& object, glm::vec2 screen, float scale, float dim) {
    if (!object.ActiveInHierarchy()) return;
    const Button* button = object.GetComponent<Button>();
    if (button && button->IsActiveAndEnabled() && !button->interactable) dim *= 0.5f;
    const UiRect* rect = object.GetComponent<UiRect>();
    if (rect && rect->IsActiveAndEnabled()) {
        const int index = drawIndex++;
        const UiBox box = rect->ScreenBox(screen);
        const Image* image = object.GetComponent<Image>();
        if (image && image->IsActiveAndEnabled() && FlatOpaque(*image, dim, scale, box) &&
            PixelEdge(box.min.x) <= 0.0f && PixelEdge(box.min.y) <= 0.0f && PixelEdge(box.max.x) >= screen.x &&
            PixelEdge(box.max.y) >= screen.y) {
            coverFrom = index;
        }
    }
    for (const GameObject* child : object.Children()) FindCover(*child, screen, scale, dim);
}

void UiPainter::DrawObject(ImDrawList& list, const GameObject& object, glm::vec2 screen, float scale, float dim,
                           double realSeconds) {
    if (!object.ActiveInHierarchy()) return;
    const Button* button = object.GetComponent<Button>();
    const bool unavailable = button && button->IsActiveAndEnabled() && !button->interactable;
    if (unavailable) dim *= 0.5f;
    const UiRect* rect = object.GetComponent<UiRect>();
    // Hidden behind a later opaque panel over the whole screen: nothing of it would show.
    const bool hidden = rect && rect->IsActiveAndEnabled() && drawIndex++ < coverFrom;
    if (rect && rect->IsActiveAndEnabled() && !hidden) {
        const UiBox box = rect->ScreenBox(screen);
        if (const Image* image = object.GetComponent<Image>(); image && image->IsActiveAndEnabled()) {
            DrawImage(list, *image, box, scale, dim);
        }
        if (const StageView* stage = object.GetComponent<StageView>();
            stage && stage->IsActiveAndEnabled() && stagePainter) {
            const glm::ivec2 pixels(glm::round(box.Size()));
            if (pixels.x > 0 && pixels.y > 0) {
                if (void* texture = stagePainter(*stage, pixels)) {
                    // The picture keeps its bottom row first.
                    list.AddImage(static_cast<ImTextureID>(texture), V(box.min), V(box.min + glm::vec2(pixels)),
                                  ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f), Pack(glm::vec4(1.0f, 1.0f, 1.0f, dim)));
                }
            }
        }
        // Barred across its face, under its label and icon, so they still read.
        if (unavailable) DrawUnavailableMark(list, box, scale);
        const Text* text = object.GetComponent<Text>();
        const InputField* field = object.GetComponent<InputField>();
        if (field && field->IsActiveAndEnabled()) {
            const bool hasText = !field->text.empty();
            // A field without a label of its own writes at half its height, which has grown with it already.
            const float fontSize = text ? text->fontSize : box.Size().y / scale * 0.5f / textGrow;
            // Without a label of its own the field writes in a colour that reads on its background: a dark ink
            // on a light field (the privacy panel's white name and age boxes), white on a dark one.
            const Image* background = object.GetComponent<Image>();
            const bool lightField = background && background->IsActiveAndEnabled() &&
                                    glm::dot(glm::vec3(background->color), glm::vec3(0.299f, 0.587f, 0.114f)) > 0.55f;
            const glm::vec3 color = text ? text->color : lightField ? kFieldInk : glm::vec3(1.0f);
            const TextAlign align = text ? text->align : TextAlign::Left;
            UiBox inner = box;
            inner.min.x += kFieldInset * scale;
            inner.max.x -= kFieldInset * scale;
            const bool caret = field->focused && std::fmod(realSeconds, 1.0) < 0.6;
            if (hasText) {
                DrawText(list, field->text, false, fontSize, color, dim, align, inner, scale, caret);
            } else {
                // The placeholder, paler; a caret of an empty field stands where typing will begin.
                DrawText(list, field->placeholder, false, fontSize, color, 0.5f * dim, align, inner, scale, false);
                if (caret) DrawText(list, {}, false, fontSize, color, dim, align, inner, scale, true);
            }
        } else if (text && text->IsActiveAndEnabled()) {
            DrawText(list, text->text, text->richText, text->fontSize, text->color, dim, text->align, box, scale,
                     false);
        }
    }
    for (const GameObject* child : object.Children()) DrawObject(list, *child, screen, scale, dim, realSeconds);
}

void UiPainter::DrawImage(ImDrawList& list, const Image& image, const UiBox& box, float scale, float dim) {
    const glm::vec4 color = Dim(image.color, dim);
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (color.a <= 0.0f || fill <= 0.0f) return;
    const glm::vec2 size = box.Size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const glm::vec2 center = (box.min + box.max) * 0.5f;
    const ImU32 packed = Pack(color);
    const bool horizontal = image.fillMethod == FillMethod::Horizontal && fill < 1.0f;
    if (horizontal) list.PushClipRect(V(box.min), ImVec2(box.min.x + size.x * fill, box.max.y), true);

    if (flatFill && FlatOpaque(image, dim, scale, box)) {
        // Whole pixels, those the rectangle's two triangles would cover; the fill keeps to the clip pushed now.
        list.PushClipRect(ImVec2(PixelEdge(box.min.x), PixelEdge(box.min.y)),
                          ImVec2(PixelEdge(box.max.x), PixelEdge(box.max.y)), true);
        list.AddCallback(flatFill, reinterpret_cast<void*>(static_cast<uintptr_t>(packed)));
        list.PopClipRect();
    } else if (image.icon.empty()) {
        const float rounding = std::min(image.cornerRadius * scale, std::min(size.x, size.y) * 0.5f);
        if (image.fillMethod == FillMethod::Radial && fill < 1.0f) {
            list.PushClipRect(V(box.min), V(box.max), true);
            Pie(list, center, glm::length(size) * 0.5f + 1.0f, fill, packed);
            list.PopClipRect();
        } else {
            FillRect(list, V(box.min), V(box.max), packed, rounding);
        }
    } else {
        const float side = std::min(size.x, size.y);
        if (image.fillMethod == FillMethod::Radial && fill < 1.0f && image.icon == "ring") {
            // The countdown ring: the arc that is left, from the top clockwise.
            const float start = -kPi / 2.0f;
            list.PathArcTo(V(center), side * 0.42f, start, start + fill * 2.0f * kPi, 48);
            list.PathStroke(packed, 0, side * 0.1f);
        } else if (image.fillMethod == FillMethod::Radial && fill < 1.0f && image.icon == "circle") {
            list.PushClipRect(V(box.min), V(box.max), true);
            Pie(list, center, side * 0.46f, fill, packed);
            list.PopClipRect();
        } else {
            DrawIcon(list, image.icon, center, side, color);
        }
    }
    if (horizontal) list.PopClipRect();
}

void UiPainter::DrawText(ImDrawList& list, std::string_view text, bool rich, float fontSize, glm::vec3 color,
                         float alpha, TextAlign align, const UiBox& box, float scale, bool caret) {
    if (rich) {
        ParseRichText(text, fontSize, color, spans);
    } else {
        spans.clear();
        if (!text.empty()) spans.push_back(TextSpan{text, fontSize, color, false});
    }
    runs.clear();
    lineWidths.assign(1, 0.0f);
    lineHeights.assign(1, 0.0f);
    const float maxWidth = std::max(box.Size().x, 1.0f);
    // Text grows with the canvas's interface scale, <size> spans and all.
    scale *= textGrow;
    const float basePixels = fontSize * scale;
    int line = 0;
    float x = 0.0f;
    auto newLine = [&]() {
        ++line;
        x = 0.0f;
        lineWidths.push_back(0.0f);
        lineHeights.push_back(0.0f);
    };
    for (const TextSpan& span : spans) {
        const float pixels = span.size * scale;
        ImFont* font = FontFor(pixels, span.bold);
        const ImU32 packed = Pack(glm::vec4(span.color, alpha));
        const char* p = span.text.data();
        const char* end = p + span.text.size();
        while (p < end) {
            if (*p == '\n') {
                lineHeights[static_cast<size_t>(line)] =
                    std::max(lineHeights[static_cast<size_t>(line)], pixels * kLineSpacing);
                newLine();
                ++p;
                continue;
            }
            // A word and the spaces after it.
            const char* wordEnd = p;
            while (wordEnd < end && *wordEnd != ' ' && *wordEnd != '\n') ++wordEnd;
            const char* spaceEnd = wordEnd;
            while (spaceEnd < end && *spaceEnd == ' ') ++spaceEnd;
            const float wordWidth = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, p, wordEnd).x;
            const float fullWidth = font->CalcTextSizeA(pixels, FLT_MAX, 0.0f, p, spaceEnd).x;
            if (x > 0.0f && x + wordWidth > maxWidth) newLine();
            if (wordEnd > p || x > 0.0f) {
                runs.push_back({p, spaceEnd, pixels, x, wordWidth, packed, span.bold, line});
                lineWidths[static_cast<size_t>(line)] = x + wordWidth;
                lineHeights[static_cast<size_t>(line)] =
                    std::max(lineHeights[static_cast<size_t>(line)], pixels * kLineSpacing);
                x += fullWidth;
            }
            p = spaceEnd;
        }
    }
    for (float& height : lineHeights) {
        if (height <= 0.0f) height = basePixels * kLineSpacing;
    }
    float total = 0.0f;
    for (float height : lineHeights) total += height;
    const glm::vec2 size = box.Size();
    auto lineStart = [&](int index) {
        const float width = lineWidths[static_cast<size_t>(index)];
        switch (align) {
            case TextAlign::Left: return box.min.x;
            case TextAlign::Center: return box.min.x + (size.x - width) * 0.5f;
            case TextAlign::Right: return box.max.x - width;
        }
        return box.min.x;
    };
    // Line tops, from a block centred vertically in the rectangle.
    float top = box.min.y + (size.y - total) * 0.5f;
    int current = 0;
    float lineTop = top;
    for (const Run& run : runs) {
        while (current < run.line) lineTop += lineHeights[static_cast<size_t>(current++)];
        const float height = lineHeights[static_cast<size_t>(run.line)];
        // Spans of different sizes share the line's bottom.
        const float y = lineTop + height - run.size * kLineSpacing + run.size * (kLineSpacing - 1.0f) * 0.5f;
        list.AddText(FontFor(run.size, run.bold), run.size, ImVec2(lineStart(run.line) + run.x, y), run.color,
                     run.begin, run.end);
    }
    if (caret) {
        while (current < line) lineTop += lineHeights[static_cast<size_t>(current++)];
        const float height = lineHeights[static_cast<size_t>(line)];
        const float caretX = lineStart(line) + lineWidths[static_cast<size_t>(line)] + 2.0f * scale;
        const float pad = height * 0.12f;
        list.AddLine(ImVec2(caretX, lineTop + pad), ImVec2(caretX, lineTop + height - pad),
                     Pack(glm::vec4(color, 1.0f)), std::max(2.0f, 3.0f * scale));
    }
}

}  // namespace lr
