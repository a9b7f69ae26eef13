#include "platform/gui/Widgets.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace lr {
namespace {

// The engine's active canvases, and room for picking through them without reaching the heap.
struct Canvases {
    std::vector<Canvas*> list;
    std::vector<const Canvas*> picking;
};

// Decodes "#RRGGBB" (the '#' optional) into linear 0..1 channels as authored; false on anything else.
bool ParseHexColor(std::string_view hex, glm::vec3& out) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6) return false;
    unsigned value = 0;
    auto [end, err] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
    if (err != std::errc() || end != hex.data() + hex.size()) return false;
    out = glm::vec3(static_cast<float>((value >> 16) & 0xFF), static_cast<float>((value >> 8) & 0xFF),
                    static_cast<float>(value & 0xFF)) /
          255.0f;
    return true;
}

// A plain decimal number above zero ("18", "22.5"); 0 for anything else. strtof on a bounded copy, since not every
// standard library the game is built with has std::from_chars for floats (Emscripten's does not).
float ParsePositive(std::string_view number) {
    char text[32];
    if (number.empty() || number.size() >= sizeof text ||
        !(std::isdigit(static_cast<unsigned char>(number[0])) || number[0] == '.')) {
        return 0.0f;
    }
    std::memcpy(text, number.data(), number.size());
    text[number.size()] = '\0';
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    return end == text + number.size() && value > 0.0f && std::isfinite(value) ? value : 0.0f;
}

struct Style {
    float size;
    glm::vec3 color;
    bool bold;
};

// Walks the widget tree under `object` in drawing order and remembers the last hit, so later (on top) wins.
template <class T>
void PickIn(const GameObject& object, glm::vec2 point, glm::vec2 screen, T*& hit, bool& blocked) {
    if (!object.ActiveInHierarchy()) return;
    if (const UiRect* rect = object.GetComponent<UiRect>()) {
        if (rect->IsActiveAndEnabled() && rect->ScreenBox(screen).Contains(point)) {
            if (T* target = object.GetComponent<T>(); target && target->IsActiveAndEnabled()) {
                hit = target;
                blocked = false;
            } else if (const Image* image = object.GetComponent<Image>();
                       image && image->blocksClicks && image->IsActiveAndEnabled()) {
                blocked = true;
            }
        }
    }
    for (const GameObject* child : object.Children()) PickIn(*child, point, screen, hit, blocked);
}

template <class T>
T* Pick(glm::vec2 point, glm::vec2 screen) {
    std::vector<const Canvas*>& canvases = Engine::Current().Extension<Canvases>().picking;
    ActiveCanvases(canvases);
    // Topmost canvas first: the first one with a hit (or a blocking backdrop) decides.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        T* hit = nullptr;
        bool blocked = false;
        PickIn((*it)->gameObject(), point, screen, hit, blocked);
        if (blocked) return nullptr;
        if (hit) return hit;
    }
    return nullptr;
}

}  // namespace

Canvas::~Canvas() { OnDeactivate(); }

void Canvas::OnActivate() {
    std::vector<Canvas*>& list = gameObject().engine().Extension<Canvases>().list;
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Canvas::OnDeactivate() {
    Canvases* canvases = gameObject().engine().FindExtension<Canvases>();
    if (!canvases) return;
    std::vector<Canvas*>& list = canvases->list;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

float Canvas::Scale(glm::vec2 screen) const {
    if (referenceSize.x <= 0.0f || referenceSize.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    const glm::vec2 ratio = screen / referenceSize;
    if (scaleMode == CanvasScale::Fit) return std::min(ratio.x, ratio.y);
    return std::sqrt(ratio.x * ratio.y);
}

void ActiveCanvases(std::vector<const Canvas*>& out) {
    out.clear();
    for (const Canvas* canvas : Engine::Current().Extension<Canvases>().list) {
        if (canvas->IsActiveAndEnabled()) out.push_back(canvas);
    }
    // An insertion sort: stable like std::stable_sort, but it never asks the heap for a buffer, and there are
    // only a handful of canvases, drawn every frame.
    for (size_t i = 1; i < out.size(); ++i) {
        const Canvas* canvas = out[i];
        size_t j = i;
        for (; j > 0 && out[j - 1]->order > canvas->order; --j) out[j] = out[j - 1];
        out[j] = canvas;
    }
}

void UiRect::Stretch(float inset) {
    anchorMin = glm::vec2(0.0f);
    anchorMax = glm::vec2(1.0f);
    pivot = glm::vec2(0.5f);
    position = glm::vec2(0.0f);
    size = glm::vec2(-2.0f * inset);
}

const Canvas* UiRect::OwnerCanvas() const {
    for (const GameObject* object = &gameObject(); object; object = object->Parent()) {
        if (const Canvas* canvas = object->GetComponent<Canvas>()) return canvas;
    }
    return nullptr;
}

UiBox UiRect::Resolve(glm::vec2 canvasSize) const {
    const Canvas* canvas = OwnerCanvas();
    bool grown = false;
    return Resolve(canvasSize, canvas ? canvas->interfaceScale : 1.0f, grown);
}

UiSafeArea& UiSafeArea::Of(Engine& engine) { return engine.Extension<UiSafeArea>(); }

float UiSafeArea::TopInset(glm::vec2 canvasSize) const {
    const UiRect* cover = topCover.Get();
    if (!cover || !cover->IsActiveAndEnabled()) return 0.0f;
    const Canvas* coverCanvas = cover->OwnerCanvas();
    if (!coverCanvas || canvasSize.y <= 0.0f) return 0.0f;
    // A canvas's size in its reference pixels depends only on the screen's shape, so a screen of this canvas's
    // size stands for the real one: the cover's bottom edge, as a share of the screen's height, is the same.
    const glm::vec2 coverSize = coverCanvas->Size(canvasSize);
    if (coverSize.y <= 0.0f) return 0.0f;
    const float share = cover->Resolve(coverSize).max.y / coverSize.y;
    return std::clamp(share, 0.0f, 1.0f) * canvasSize.y;
}

UiBox UiRect::Resolve(glm::vec2 canvasSize, float grow, bool& grown) const {
    UiBox parentBox{glm::vec2(0.0f), canvasSize};
    bool parentGrown = false;
    for (const GameObject* up = gameObject().Parent(); up; up = up->Parent()) {
        if (up->GetComponent<Canvas>()) break;
        if (const UiRect* parentRect = up->GetComponent<UiRect>()) {
            parentBox = parentRect->Resolve(canvasSize, grow, parentGrown);
            break;
        }
    }
    if (clearOfTop) {
        if (const UiSafeArea* safe = gameObject().engine().FindExtension<UiSafeArea>()) {
            parentBox.min.y = std::min(std::max(parentBox.min.y, safe->TopInset(canvasSize)), parentBox.max.y);
        }
    }
    const glm::vec2 span = parentBox.Size();
    const glm::vec2 lo = parentBox.min + span * anchorMin;
    const glm::vec2 hi = parentBox.min + span * anchorMax;
    glm::vec2 offset = position;
    glm::vec2 extra = size;
    bool grows = false;
    if (grow != 1.0f) {
        if (parentGrown) {
            offset *= grow;
            extra *= grow;
        } else {
            const GameObject& object = gameObject();
            grows = object.GetComponent<Button>() || object.GetComponent<InputField>() || object.GetComponent<Text>();
            if (grows) {
                for (int axis = 0; axis < 2; ++axis) {
                    if (anchorMin[axis] == anchorMax[axis]) extra[axis] *= grow;
                }
            }
        }
    }
    grown = parentGrown || grows;
    const glm::vec2 full = (hi - lo) + extra;
    const glm::vec2 anchorPoint = lo + (hi - lo) * pivot;
    glm::vec2 origin = anchorPoint + offset - full * pivot;
    glm::vec2 end = origin + full;
    if (grows) {
        // Cut back to the parent along each axis it lay inside as laid out: the side its pivot holds stays where
        // it was, so aligned text keeps its alignment.
        const glm::vec2 laidFull = (hi - lo) + size;
        const glm::vec2 laidOrigin = anchorPoint + position - laidFull * pivot;
        for (int axis = 0; axis < 2; ++axis) {
            if (laidOrigin[axis] < parentBox.min[axis] || laidOrigin[axis] + laidFull[axis] > parentBox.max[axis]) {
                continue;
            }
            origin[axis] = std::max(origin[axis], parentBox.min[axis]);
            end[axis] = std::min(end[axis], parentBox.max[axis]);
        }
    }
    return UiBox{origin, end};
}

UiBox UiRect::ScreenBox(glm::vec2 screen) const {
    const Canvas* canvas = OwnerCanvas();
    if (!canvas) return UiBox{};
    const float scale = canvas->Scale(screen);
    const UiBox box = Resolve(canvas->Size(screen));
    return UiBox{box.min * scale, box.max * scale};
}

void ParseRichText(std::string_view text, float baseSize, glm::vec3 baseColor, std::vector<TextSpan>& out) {
    out.clear();
    // Nesting is shallow in practice; a fixed stack keeps this free of the heap.
    constexpr int kDepth = 16;
    Style stack[kDepth] = {{baseSize, baseColor, false}};
    int depth = 0;
    size_t runStart = 0;
    auto flush = [&](size_t end) {
        if (end > runStart) {
            const Style& s = stack[depth];
            out.push_back(TextSpan{text.substr(runStart, end - runStart), s.size, s.color, s.bold});
        }
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const size_t close = text.find('>', i);
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        Style next = stack[depth];
        bool opens = false;
        bool closes = false;
        if (tag == "b") {
            next.bold = true;
            opens = true;
        } else if (tag.starts_with("color=")) {
            opens = ParseHexColor(tag.substr(6), next.color);
        } else if (tag.starts_with("size=")) {
            const std::string_view number = tag.substr(5);
            const float value = ParsePositive(number);
            opens = value > 0.0f;
            next.size = value;
        } else if (tag == "/b" || tag == "/color" || tag == "/size") {
            closes = true;
        }
        if (!opens && !closes) {  // not a tag we know: show it as text
            i = close + 1;
            continue;
        }
        flush(i);
        if (opens && depth + 1 < kDepth) stack[++depth] = next;
        if (closes && depth > 0) --depth;
        i = close + 1;
        runStart = i;
    }
    flush(text.size());
}

bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled() || !onClick) return false;
    ++clicks;
    onClick();
    return true;
}

void InputField::SetTextFromUser(std::string_view value) {
    std::string_view kept = value;
    if (characterLimit > 0) {
        // Count UTF-8 characters by their lead bytes and cut before the first one over the limit.
        int count = 0;
        for (size_t i = 0; i < value.size(); ++i) {
            if ((static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) continue;
            if (count == characterLimit) {
                kept = value.substr(0, i);
                break;
            }
            ++count;
        }
    }
    if (kept == text) return;
    text.assign(kept.data(), kept.size());
    if (onValueChanged) onValueChanged(text);
}

Button* PickButton(glm::vec2 point, glm::vec2 screen) { return Pick<Button>(point, screen); }

InputField* PickInputField(glm::vec2 point, glm::vec2 screen) { return Pick<InputField>(point, screen); }

}  // namespace lr
