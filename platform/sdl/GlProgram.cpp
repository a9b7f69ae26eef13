/*
 * Builds shader programs from source text and manages an offscreen framebuffer with its
 * attachments. LinkProgram passes both bodies through Compile and hands back a program only when
 * every stage succeeded. Ensure compares the wanted shape with the current one and, on a
 * difference, has Create release the old objects and build new ones. All of it needs a current GL
 * context, and so does destroying a GlFramebuffer that still holds objects.
 */
#include "platform/sdl/GlProgram.h"

#include <cstring>
#include <vector>

#include "platform/sdl/Gl.h"

namespace lr {
namespace {

GLuint Compile(GLenum type, const char* version, const char* body, const char* name, std::string& error) {
    const GLuint shader = glCreateShader(type);
    // The newline ends the version directive, which must have a line of its own ahead of the body.
    const char* parts[] = {version, "\n", body};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the terminator and is 0 when there is no log; one zero byte
        // then still gives a valid empty string.
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(name) + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader does not compile: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        // Asked for one by one and compared whole, so a name that is merely the start of a longer
        // one does not match.
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension && std::strcmp(extension, name) == 0) return true;
    }
    return false;
}

unsigned LinkProgram(const char* version, const char* vertexBody, const char* fragmentBody, const char* name,
                     std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, version, vertexBody, name, error);
    if (!vs) return 0;
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, version, fragmentBody, name, error);
    if (!fs) {
        // The vertex shader has no program to own it yet, so it must be deleted here.
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go away with the program, so neither the
    // success nor the failure path below has to free them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string(name) + " program does not link: " + log.data();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GlFramebuffer::~GlFramebuffer() { Release(); }

// Can be called repeatedly or on a half-built framebuffer: zero names are skipped and then reset.
// hasDepth may stay stale, because Ensure tests framebuffer first.
void GlFramebuffer::Release() {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (texture) glDeleteTextures(1, &texture);
    if (depth) glDeleteRenderbuffers(1, &depth);
    framebuffer = texture = depth = 0;
    size = glm::ivec2(0);
}

bool GlFramebuffer::Ensure(glm::ivec2 wanted, std::string& error, bool withDepth) {
    // After a failure framebuffer is 0, so the next call tries again even for the same size.
    if (framebuffer && wanted == size && hasDepth == withDepth) return true;
    // Blue-first where offered; a driver that offers the layout but cannot draw into it gets RGBA.
    const bool blueFirst = HasExtension("GL_EXT_texture_format_BGRA8888");
    GLenum status = Create(wanted, withDepth, blueFirst);
    // The second Create starts by releasing what the first one left, so the refused attempt does
    // not leak.
    if (status != GL_FRAMEBUFFER_COMPLETE && blueFirst) status = Create(wanted, withDepth, false);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "offscreen framebuffer of " + std::to_string(wanted.x) + "x" + std::to_string(wanted.y) +
                " is not complete (status " + std::to_string(status) + ")";
        Release();
        return false;
    }
    // Recorded only after success and after Create, whose Release zeroes the size.
    size = wanted;
    hasDepth = withDepth;
    return true;
}

unsigned GlFramebuffer::Create(glm::ivec2 wanted, bool withDepth, bool blueFirst) {
    Release();
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (blueFirst) {
        // The unsized BGRA format comes from the extension and goes through glTexImage2D; the
        // fallback uses fixed storage with a single level.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, wanted.x, wanted.y, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    } else {
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, wanted.x, wanted.y);
    }
    // Must run while the texture is bound. It also replaces the default minifying filter, which
    // expects mipmaps that a one-level texture does not have.
    ApplyFilter();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (withDepth) {
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // 16 bits, as phones' GPUs like it best (half the memory and bandwidth of 24): from the near clip out to
        // the fog the scene's surfaces lie far enough apart along a view ray, and only the lines where two surfaces
        // touch settle a pixel otherwise in the distance. The window asks for the same (GlWindow).
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, wanted.x, wanted.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Leaves the default framebuffer bound, whatever was bound before, so a caller must bind Id()
    // before drawing into this one.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status;
}

void GlFramebuffer::SetNearest(bool on) {
    if (on == nearest) return;
    nearest = on;
    // Without a texture the choice is just remembered, and Create applies it through ApplyFilter.
    if (!texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    ApplyFilter();
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlFramebuffer::ApplyFilter() const {
    const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

}  // namespace lr
