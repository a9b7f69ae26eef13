#pragma once
// Small OpenGL pieces shared by the renderer's parts: shader programs and offscreen framebuffers.

#include <string>

#include <glm/glm.hpp>

namespace lr {

// Compiles and links a program from GLSL bodies; `version` is put first ("#version 300 es"). Returns 0 and sets
// `error` (naming `name` and the compiler's log) on failure.
unsigned LinkProgram(const char* version, const char* vertexBody, const char* fragmentBody, const char* name,
                     std::string& error);

// A framebuffer with an RGBA8 colour and a 24-bit depth buffer. The colour is a texture when it is to be drawn from
// (a scene drawn small and stretched over the screen), else a renderbuffer.
class GlFramebuffer {
public:
    GlFramebuffer() = default;
    ~GlFramebuffer();
    GlFramebuffer(const GlFramebuffer&) = delete;
    GlFramebuffer& operator=(const GlFramebuffer&) = delete;

    // (Re)creates it at `size` when the size changed; false with `error` if the driver refuses it.
    bool Ensure(glm::ivec2 size, std::string& error, bool colorTexture = false);
    unsigned Id() const { return framebuffer; }
    unsigned ColorTexture() const { return texture; }
    glm::ivec2 Size() const { return size; }

private:
    void Release();
    unsigned framebuffer = 0;
    unsigned color = 0;
    unsigned texture = 0;
    unsigned depth = 0;
    glm::ivec2 size{0};
};

}  // namespace lr
