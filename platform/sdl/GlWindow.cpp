#include "platform/sdl/GlWindow.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/sdl/Gl.h"
#include "platform/sdl/QuietStderr.h"
#include "platform/sdl/RasterThreads.h"

namespace lr {
namespace {

// The shared libraries loaded in the process, by path (none in the browser, which has no shared libraries).
std::vector<std::string> LoadedLibraries() {
    std::vector<std::string> names;
#ifndef __EMSCRIPTEN__
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(list)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
#endif
    return names;
}

// The GL driver's libraries (those that came with the first context) stay loaded until the process ends. SDL
// unloads them with the last window, and the memory the driver keeps for the life of the process (Mesa's
// llvmpipe, its LLVM) is then reachable from nowhere: a sanitizer build's leak check at exit reports it from a
// module it can no longer name, so it can neither be told from the game's own leaks nor suppressed
// (tools/lsan.supp). Loaded, it stays reachable and named. Nothing else changes: the process keeps them until it
// exits either way, and a second window finds them loaded.
void KeepLoaded(const std::vector<std::string>& before) {
    for (const std::string& name : LoadedLibraries()) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
#ifndef __EMSCRIPTEN__
            dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // never closed, on purpose
#endif
        }
    }
}

// What the environment names as the display, for the message when it cannot be opened.
std::string DisplayNamed() {
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (x11 && *x11) return std::string("cannot open DISPLAY ") + x11;
    if (wayland && *wayland) return std::string("cannot open WAYLAND_DISPLAY ") + wayland;
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

void RequestContext(bool es, bool offscreen) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Offscreen the picture is drawn into a framebuffer object of its own; the window's surface is never drawn.
    // The window asks for the framebuffers' 16 bits of depth (GlFramebuffer), what a phone's GPU does best with;
    // a desktop driver may give more.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, offscreen ? 0 : 16);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Create(const GlWindowConfig& config, std::string& error) {
    if (config.offscreen) {
        // Must be chosen before the video subsystem starts; the offscreen driver renders into an EGL pbuffer.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    int started = 0;
    {
        // Probing for a display, the Wayland library prints its own complaint when there is none; the one line
        // about it is ours.
        QuietStderr quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        error = config.offscreen ? std::string("cannot start offscreen rendering: ") + SDL_GetError()
                                 : std::string("no display to open a window on (") + SDL_GetError() +
                                       "); run with --headless to play without a window";
        return nullptr;
    }
    if (!config.offscreen) {
        // With no X11 or Wayland display SDL falls back to a driver that shows nothing; a player would see the
        // game run invisibly, so that is the same as no display.
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            error =
                "no display to open a window on (" + DisplayNamed() + "); run with --headless to play without a window";
            return nullptr;
        }
    }
    std::unique_ptr<GlWindow> result(new GlWindow());
    result->offscreen = config.offscreen;

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.offscreen) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        flags |= SDL_WINDOW_RESIZABLE;
        if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    result->fullscreen = config.fullscreen && !config.offscreen;

    // OpenGL ES 3.0 first (the phone's API); desktop core 3.3 runs the same shaders with another version line.
    const std::vector<std::string> librariesBefore = LoadedLibraries();
    std::string lastError;
    for (bool es : {true, false}) {
        RequestContext(es, config.offscreen);
        result->window = SDL_CreateWindow(config.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.size.x,
                                          config.size.y, flags);
        if (!result->window) {
            lastError = SDL_GetError();
            continue;
        }
        result->context = SDL_GL_CreateContext(result->window);
        if (result->context) {
            result->es = es;
            break;
        }
        lastError = SDL_GetError();
        SDL_DestroyWindow(result->window);
        result->window = nullptr;
    }
    if (!result->context) {
        error = "no OpenGL ES 3.0 or OpenGL 3.3 driver: " + lastError;
        return nullptr;  // the destructor shuts the video subsystem down again
    }
    SDL_GL_MakeCurrent(result->window, result->context);
    KeepLoaded(librariesBefore);
    // The software rasteriser's threads name themselves when they first run, which on a busy machine can be well
    // after the context is made: a thread not yet named is not found, and stays where the kernel put it. Every one
    // of them takes part in each flush, so one cleared and finished frame has them all named before they are placed.
    if (const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        renderer && std::string_view(renderer).find("llvmpipe") != std::string_view::npos) {
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    PlaceRasterThreads();
    // Adaptive vsync where offered, else plain vsync; offscreen there is nothing to wait for.
    if (config.offscreen || !config.vsync) {
        SDL_GL_SetSwapInterval(0);
    } else if (SDL_GL_SetSwapInterval(-1) != 0) {
        SDL_GL_SetSwapInterval(1);
    }
    return result;
}

GlWindow::~GlWindow() {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlWindow::DrawableSize() const {
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {w, h};
}

glm::ivec2 GlWindow::WindowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {w, h};
}

void GlWindow::SetFullscreen(bool on) {
    if (offscreen || on == fullscreen) return;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        LogWarning("cannot switch fullscreen %s: %s", on ? "on" : "off", SDL_GetError());
        return;
    }
    fullscreen = on;
}

void GlWindow::Swap() {
    if (!offscreen) SDL_GL_SwapWindow(window);
}

std::string GlWindow::Description() const {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string text = std::string(version ? version : "?") + " (" + (renderer ? renderer : "?") + ")";
    if (!offscreen) {
        // What the driver took of the vsync asked for: it decides whether the loop's own frame cap paces the game.
        const int interval = SDL_GL_GetSwapInterval();
        text += interval < 0 ? ", adaptive vsync" : interval > 0 ? ", vsync" : ", no vsync";
    }
    return text;
}

}  // namespace lr
