#pragma once
// The one place the renderer includes OpenGL: the OpenGL ES 3.0 API. On a desktop core-profile context the same
// entry points work (the GL dispatch library routes them to the current context), and shaders only change their
// version line.

#include <GLES3/gl3.h>

// GL_EXT_texture_format_BGRA8888, offered by most ES drivers (Mesa's among them).
#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif
