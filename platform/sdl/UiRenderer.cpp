#include "platform/sdl/UiRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/gui/UiIcons.h"
#include "platform/gui/UiShapes.h"
#include "platform/sdl/Gl.h"

namespace lr {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kSmallFont = 26.0f;  // baked sizes in pixels; text is drawn from the nearer one above its size
constexpr float kLargeFont = 64.0f;
constexpr float kLineSpacing = 1.18f;
constexpr float kFieldInset = 14.0f;                 // reference pixels between an input field's edge and its text
constexpr glm::vec3 kFieldInk{0.11f, 0.16f, 0.27f};  // the text of a light input field without a label of its own

// Latin-1, Latin Extended-A, punctuation (dashes, quotes, ellipsis), the euro, arrows, stars, ticks and notes.
const ImWchar kGlyphRanges[] = {0x0020, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0x2190, 0x2199,
                                0x2605, 0x2606, 0x2713, 0x2717, 0x266A, 0x266B, 0};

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

}  // namespace

UiRenderer::~UiRenderer() {
    if (!context) return;
    ImGui::SetCurrentContext(context);
    if (glBackend) ImGui_ImplOpenGL3_Shutdown();
    if (sdlBackend) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
}

std::string UiRenderer::FindFont(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const char* folder :
         {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF", "/system/fonts"}) {
        std::error_code ignored;
        const std::filesystem::path path = std::filesystem::path(folder) / file;
        if (std::filesystem::exists(path, ignored)) return path.string();
    }
    return {};
}

bool UiRenderer::Init(SDL_Window* window, void* glContext, const char* glslVersion, std::string& error) {
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing of ImGui's own state is kept between launches
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;

    bool missing = false;
    for (int bold = 0; bold < 2; ++bold) {
        const std::string path = FindFont(bold == 1);
        for (int large = 0; large < 2; ++large) {
            ImFontConfig config;
            // Small text gains from glyphs baked at two horizontal offsets; large text does not show it, and a
            // single bake halves the atlas the driver holds.
            config.OversampleH = large ? 1 : 2;
            config.OversampleV = 1;
            const float pixels = large ? kLargeFont : kSmallFont;
            ImFont* font = nullptr;
            if (!path.empty()) font = io.Fonts->AddFontFromFileTTF(path.c_str(), pixels, &config, kGlyphRanges);
            if (!font) {
                missing = true;
                config.SizePixels = pixels;
                font = io.Fonts->AddFontDefault(&config);
            }
            fonts[bold][large] = font;
        }
    }
    if (missing) LogWarning("DejaVu Sans not found (Debian package fonts-dejavu-core); using ImGui's built-in font");

    sdlBackend = ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    glBackend = ImGui_ImplOpenGL3_Init(glslVersion);
    if (!sdlBackend || !glBackend) {
        error = "the user-interface renderer (Dear ImGui's SDL2/OpenGL3 backends) failed to start";
        return false;
    }
    // The backend would bake the glyph atlas as RGBA (white, coverage in alpha) before uploading it: a CPU copy and
    // a texture four times the size of the coverage alone, for a moment, at start-up. So it builds its objects
    // against a stand-in atlas (its built-in font, a few kilobytes), and the texture it made is filled with the real
    // atlas's one channel of coverage, read back as white and alpha. The backend still owns the texture.
    ImFontAtlas* const atlas = io.Fonts;
    GLuint texture = 0;
    {
        ImFontAtlas standIn;
        io.Fonts = &standIn;
        const bool created = ImGui_ImplOpenGL3_CreateDeviceObjects();
        texture = static_cast<GLuint>(reinterpret_cast<intptr_t>(standIn.TexID));
        io.Fonts = atlas;
        if (!created || !texture) {
            error = "the user-interface renderer cannot upload its shaders and glyphs";
            return false;
        }
    }
    unsigned char* coverage = nullptr;
    int width = 0;
    int height = 0;
    // As tall as the glyphs need (1024 by 1460 pixels): a power-of-two height left 30 % of it empty.
    atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    atlas->GetTexDataAsAlpha8(&coverage, &width, &height);
    if (!coverage) {
        error = "the user-interface renderer cannot bake its glyph atlas";
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    {
        // WebGL2 has no texture swizzles: there the atlas goes up as luminance and alpha, white and coverage, two
        // bytes a pixel (the copy lives only for the upload).
        std::vector<unsigned char> whiteAndCoverage(static_cast<size_t>(width) * static_cast<size_t>(height) * 2, 255);
        for (size_t i = 0, n = static_cast<size_t>(width) * static_cast<size_t>(height); i < n; ++i) {
            whiteAndCoverage[i * 2 + 1] = coverage[i];
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, width, height, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                     whiteAndCoverage.data());
    }
#else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, coverage);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
#endif
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    atlas->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
    // ImGui's own copy of the pixels is let go: nothing draws from it once the texture is up; nor from the font
    // files it read (3 MB), which only baking needs.
    io.Fonts->ClearTexData();
    io.Fonts->ClearInputData();
    runs.reserve(128);
    spans.reserve(32);
    canvases.reserve(8);
    return true;
}

ImFont* UiRenderer::FontFor(float pixels, bool bold) const {
    return fonts[bold ? 1 : 0][pixels > kSmallFont + 4 ? 1 : 0];
}

int UiRenderer::Draw(glm::ivec2 size, double realSeconds) {
    ImGui::SetCurrentContext(context);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The widgets lay out in pixels of the framebuffer drawn into, whatever the window's size in points.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    if (io.DeltaTime <= 0.0f) io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::PushFont(fonts[1][1]);
    ImDrawList& list = *ImGui::GetBackgroundDrawList();
    const glm::vec2 screen(size);
    ActiveCanvases(canvases);
    for (const Canvas* canvas : canvases) {
        DrawObject(list, canvas->gameObject(), screen, canvas->Scale(screen), 1.0f, realSeconds);
    }
    ImGui::PopFont();
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    int calls = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
    // An empty list still holds one empty command; the backend skips it, so it is no draw call.
    if (data->TotalVtxCount == 0) calls = 0;
    ImGui_ImplOpenGL3_RenderDrawData(data);
    return calls;
}

void UiRenderer::DrawObject(ImDrawList& list, const GameObject& object, glm::vec2 screen, float scale, float dim,
                            double realSeconds) {
    if (!object.ActiveInHierarchy()) return;
    if (const Button* button = object.GetComponent<Button>();
        button && button->IsActiveAndEnabled() && !button->interactable) {
        dim *= 0.5f;
    }
    const UiRect* rect = object.GetComponent<UiRect>();
    if (rect && rect->IsActiveAndEnabled()) {
        const UiBox box = rect->ScreenBox(screen);
        if (const Image* image = object.GetComponent<Image>(); image && image->IsActiveAndEnabled()) {
            DrawImage(list, *image, box, scale, dim);
        }
        const Text* text = object.GetComponent<Text>();
        const InputField* field = object.GetComponent<InputField>();
        if (field && field->IsActiveAndEnabled()) {
            const bool hasText = !field->text.empty();
            const float fontSize = text ? text->fontSize : box.Size().y / scale * 0.5f;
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

void UiRenderer::DrawImage(ImDrawList& list, const Image& image, const UiBox& box, float scale, float dim) {
    const glm::vec4 color = Dim(image.color, dim);
    const float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (color.a <= 0.0f || fill <= 0.0f) return;
    const glm::vec2 size = box.Size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    const glm::vec2 center = (box.min + box.max) * 0.5f;
    const ImU32 packed = Pack(color);
    const bool horizontal = image.fillMethod == FillMethod::Horizontal && fill < 1.0f;
    if (horizontal) list.PushClipRect(V(box.min), ImVec2(box.min.x + size.x * fill, box.max.y), true);

    if (image.icon.empty()) {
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

void UiRenderer::DrawText(ImDrawList& list, std::string_view text, bool rich, float fontSize, glm::vec3 color,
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
