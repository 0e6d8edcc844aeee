#pragma once
// Shader programs of the GLES renderer, and of any program that draws the same way beside it (the
// render benchmark's bare GL frame).
#include <glad/gles2.h>

#include <string>

namespace sg {

// Compiles and links a program; 0 with a message when GL refuses either shader or the link.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace sg
