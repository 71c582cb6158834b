#pragma once

#include "render/Gl.h"

#include <string>

namespace horde::gl {

// Shaders are written once in the common subset of GLSL 3.30 core and GLSL ES 3.00; the version line (and the
// default precision an ES compiler needs) is put in front here, so the same text serves the desktop and the
// browser.
const char* VersionPreamble();

// Compiles and links a program; 0 and the compiler's log in `error` when it fails. Attribute locations come
// from layout qualifiers in the text.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* error);

}  // namespace horde::gl
