// A headless ImGui frame for tests that fill draw lists without a window.
#pragma once

#include <imgui.h>

namespace lr::test {

// A headless ImGui context with a frame begun on a display of `size` (the draw lists' shared data, the atlas's white
// pixel set up), for tests that fill draw lists without a window.
inline ImGuiContext* BeginImGuiFrame(ImVec2 size = ImVec2(1080.0f, 1920.0f)) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = size;
    io.IniFilename = nullptr;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    ImGui::NewFrame();
    return context;
}

}  // namespace lr::test
