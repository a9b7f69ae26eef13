#include "platform/sdl/UiRenderer.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include "platform/core/Log.h"
#include "platform/sdl/Gl.h"

namespace lr {
namespace {

// Latin-1, Latin Extended-A, punctuation (dashes, quotes, ellipsis), the euro, arrows, stars, ticks and notes.
const ImWchar kGlyphRanges[] = {0x0020, 0x017F, 0x2010, 0x205E, 0x20AC, 0x20AC, 0x2190, 0x2199,
                                0x2605, 0x2606, 0x2713, 0x2717, 0x266A, 0x266B, 0};

// A flat opaque rectangle as a clear of its pixels, scissored: no texture, no blending, no triangles. Opaque over
// its pixels, it gives the bytes the interface program's blend of the same colour would. The next command sets the
// scissor it needs; every clear of the scene sets its own colour.
void FillFlat(const ImDrawList*, const ImDrawCmd* command) {
    const auto packed = static_cast<ImU32>(reinterpret_cast<uintptr_t>(command->UserCallbackData));
    const ImVec4 color = ImGui::ColorConvertU32ToFloat4(packed);
    const ImVec4 clip = command->ClipRect;
    if (clip.z <= clip.x || clip.w <= clip.y) return;
    const auto height = static_cast<int>(ImGui::GetIO().DisplaySize.y);
    glScissor(static_cast<int>(clip.x), height - static_cast<int>(clip.w), static_cast<int>(clip.z - clip.x),
              static_cast<int>(clip.w - clip.y));
    glClearColor(color.x, color.y, color.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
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
    painter.SetFlatFill(FillFlat);

    bool missing = false;
    for (int bold = 0; bold < 2; ++bold) {
        const std::string path = FindFont(bold == 1);
        for (int large = 0; large < 2; ++large) {
            ImFontConfig config;
            // Small text gains from glyphs baked at two horizontal offsets; large text does not show it, and a
            // single bake halves the atlas the driver holds.
            config.OversampleH = large ? 1 : 2;
            config.OversampleV = 1;
            const float pixels = large ? UiFonts::kLarge : UiFonts::kSmall;
            ImFont* font = nullptr;
            if (!path.empty()) font = io.Fonts->AddFontFromFileTTF(path.c_str(), pixels, &config, kGlyphRanges);
            if (!font) {
                missing = true;
                config.SizePixels = pixels;
                font = io.Fonts->AddFontDefault(&config);
            }
            fonts.faces[bold][large] = font;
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
    return true;
}

int UiRenderer::Draw(glm::ivec2 size, double realSeconds) {
    Paint(size, realSeconds);
    return Submit();
}

void UiRenderer::Paint(glm::ivec2 size, double realSeconds) {
    ImGui::SetCurrentContext(context);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // The widgets lay out in pixels of the framebuffer drawn into, whatever the window's size in points.
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    if (io.DeltaTime <= 0.0f) io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::PushFont(fonts.faces[1][1]);
    painter.Paint(*ImGui::GetBackgroundDrawList(), fonts, size, realSeconds);
    ImGui::PopFont();
    ImGui::Render();
}

int UiRenderer::Submit() {
    ImGui::SetCurrentContext(context);
    ImDrawData* data = ImGui::GetDrawData();
    int calls = 0;
    for (int i = 0; i < data->CmdListsCount; ++i) calls += data->CmdLists[i]->CmdBuffer.Size;
    // An empty list still holds one empty command; the backend skips it, so it is no draw call.
    if (data->TotalVtxCount == 0) calls = 0;
    ImGui_ImplOpenGL3_RenderDrawData(data);
    return calls;
}

}  // namespace lr
