#pragma once
// The icon shapes an Image can name (Image::icon), drawn in code with Dear ImGui's draw list. docs/ui.md lists
// them with what they look like.

#include <span>
#include <string_view>

#include <glm/glm.hpp>

struct ImDrawList;

namespace lr {

// Every icon name, in the order docs/ui.md lists them.
std::span<const std::string_view> IconNames();
bool IsKnownIcon(std::string_view name);

// Draws icon `name` into the square of side `side` centred at `center` (pixels, y down) in `color` (RGBA 0..1).
// An unknown name draws a crossed box, so a typo shows on screen. Returns whether the name was known.
bool DrawIcon(ImDrawList& list, std::string_view name, glm::vec2 center, float side, glm::vec4 color);

}  // namespace lr
