#pragma once

// The OpenGL the renderer draws with: desktop OpenGL 3.3 core through epoxy, or in the browser WebGL2, which
// is OpenGL ES 3.0. What differs between the two is kept here.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace horde::gl {

// False for OpenGL ES (the browser, a phone's driver), whose shaders take "#version 300 es".
inline bool IsDesktop() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

// The context's version as major * 10 + minor (33 for 3.3).
inline int Version() {
#ifdef __EMSCRIPTEN__
    return 30;
#else
    return epoxy_gl_version();
#endif
}

}  // namespace horde::gl
