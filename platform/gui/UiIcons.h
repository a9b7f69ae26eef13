#pragma once
// Icons: shapes drawn in code that an Image names (Image::icon). The game registers each icon by name with a drawer
// (IconRegistry::Shared()), before it reads its menus, which are checked against the names; a drawer draws through
// an IconPen, in the icon's own square, and never sees Dear ImGui.
//
// Icon space: the unit square from (-0.5, -0.5) to (0.5, 0.5), y down, mapped onto the icon's square on screen.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

struct ImDrawList;

namespace lr {

// A colour as the interface's draw lists take it: 8 bits a channel, red in the lowest byte, alpha in the highest.
using IconColor = uint32_t;
constexpr IconColor IconRgba8(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (b << 16) | (g << 8) | r;
}

// What an icon drawer draws with: shapes in icon space (x, y from -0.5 to 0.5, sizes in the square's side), or in
// screen pixels where a drawer works there (the ...Px shapes).
class IconPen {
public:
    IconPen(ImDrawList& list, glm::vec2 center, float side, glm::vec4 color);

    glm::vec2 center;  // the square's centre on screen, pixels (y down)
    float side;        // its side, pixels
    IconColor color;   // the icon's colour
    IconColor shade;   // a darker tone of it, for details
    IconColor light;   // a paler tone

    // A point of icon space on screen, and a length of icon space in pixels.
    glm::vec2 P(float x, float y) const { return {center.x + x * side, center.y + y * side}; }
    float S(float v) const { return v * side; }

    void Rect(float x0, float y0, float x1, float y1, IconColor c, float round = 0.0f) const;
    void Circle(float x, float y, float r, IconColor c) const;
    void Ring(float x, float y, float r, float width, IconColor c) const;
    void Line(float x0, float y0, float x1, float y1, float width, IconColor c) const;
    void Tri(float x0, float y0, float x1, float y1, float x2, float y2, IconColor c) const;
    void Quad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3, IconColor c) const;
    // An arc around (x, y) from angle `from` to `to` (radians, clockwise on screen from +x), as a stroke `width`
    // wide, or filled as a convex shape closed by its chord.
    void ArcStroke(float x, float y, float r, float from, float to, int segments, float width, IconColor c) const;
    void ArcFill(float x, float y, float r, float from, float to, int segments, IconColor c) const;
    // Text centred on the square, `size` of its side tall, in the interface's current font.
    void Text(const char* text, float size, IconColor c) const;

    void PolygonPx(const glm::vec2* points, int count, IconColor c) const;  // convex, in order around it
    void TrianglePx(glm::vec2 a, glm::vec2 b, glm::vec2 c, IconColor fill) const;
    void QuadPx(glm::vec2 a, glm::vec2 b, glm::vec2 c, glm::vec2 d, IconColor fill) const;
    void PolylinePx(const glm::vec2* points, int count, IconColor c, float thickness) const;
    void RectOutlinePx(glm::vec2 min, glm::vec2 max, IconColor c, float thickness) const;

    // Colour arithmetic as the draw lists do it.
    static IconColor Pack(glm::vec4 rgba);
    static glm::vec4 Unpack(IconColor c);

private:
    ImDrawList& list;
};

using IconDrawer = void (*)(const IconPen& pen);

class IconRegistry {
public:
    // The process's icons, which the game registers and the interface draws.
    static IconRegistry& Shared();

    // Registers an icon; a name registered again is replaced.
    void Add(std::string_view name, IconDrawer draw);
    bool IsKnown(std::string_view name) const { return Find(name) != nullptr; }
    // The drawer of a name, or null.
    IconDrawer Find(std::string_view name) const;
    // Every name, in the order registered.
    std::vector<std::string_view> Names() const;

private:
    struct Icon {
        std::string name;
        IconDrawer draw;
    };
    std::vector<Icon> icons;
};

// Draws icon `name` of `icons` into the square of side `side` centred at `center` (pixels, y down) in `color` (RGBA
// 0..1). An unknown name draws a crossed box, so a name set by code that no menu check saw shows on screen. Returns
// whether the name was known.
bool DrawIcon(ImDrawList& list, std::string_view name, glm::vec2 center, float side, glm::vec4 color,
              const IconRegistry& icons = IconRegistry::Shared());

}  // namespace lr
