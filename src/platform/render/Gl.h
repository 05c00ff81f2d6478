#pragma once
// OpenGL for the renderers, written once for two targets: OpenGL 3.3 core through libepoxy on
// the desktop, and OpenGL ES 3.0 (WebGL 2) in the browser. The renderers use only what both
// have; the shaders are GLSL 3.30 core without a #version line, and GlProgram puts the
// target's preamble (kGlslPreamble) before each.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
// GLSL ES 3.00 reads 3.30 core's shaders as they are once it is told the precisions.
inline constexpr const char* kGlslPreamble =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kGlslPreamble = "#version 330 core\n";
#endif

/// Whether the current context is what the renderers were written for (GL 3.3 core on the
/// desktop; a WebGL 2 context is always OpenGL ES 3.0).
inline bool GlContextFits() {
#ifdef __EMSCRIPTEN__
    return true;
#else
    return epoxy_is_desktop_gl() && epoxy_gl_version() >= 33;
#endif
}

}  // namespace engine
