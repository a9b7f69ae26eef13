#pragma once
// Small OpenGL pieces shared by the renderer's parts: shader programs and offscreen framebuffers.

#include <string>

#include <glm/glm.hpp>

namespace lr {

// Whether the current context offers the extension `name`.
bool HasExtension(const char* name);

// Compiles and links a program from GLSL bodies; `version` is put first ("#version 300 es"). Returns 0 and sets
// `error` (naming `name` and the compiler's log) on failure.
unsigned LinkProgram(const char* version, const char* vertexBody, const char* fragmentBody, const char* name,
                     std::string& error);

// A framebuffer with an 8-bit colour texture and, when asked, a 24-bit depth buffer. The colour is kept in the
// blue-first layout where the driver offers it (GL_EXT_texture_format_BGRA8888): a window's surface is laid out so,
// and a software renderer has fast paths for it (a plain copy for a picture stretched over the screen).
class GlFramebuffer {
public:
    GlFramebuffer() = default;
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    // (Re)creates it at `size` when the size or the depth buffer changed; false with `error` if the driver refuses
    // it. Filtering is linear, or nearest with `nearest` (for a picture stretched by a whole factor).
    bool Ensure(glm::ivec2 size, std::string& error, bool withDepth = true);
    void SetNearest(bool nearest);
    unsigned Id() const { return framebuffer; }
    unsigned ColorTexture() const { return texture; }
    glm::ivec2 Size() const { return size; }

private:
    void Release();
    // Makes the framebuffer anew; returns its completeness status.
    unsigned Create(glm::ivec2 size, bool withDepth, bool blueFirst);
    // Sets the bound texture's filtering from `nearest`.
    void ApplyFilter() const;
    unsigned framebuffer = 0;
    unsigned texture = 0;
    unsigned depth = 0;
    glm::ivec2 size{0};
    bool hasDepth = false;
    bool nearest = false;
};

}  // namespace lr
