#pragma once
// The one place that pulls in the GL ES 3.0 API. Only engine/render and engine/ui include it;
// game and framework code talk to the renderer through its classes.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

namespace Engine::Gl {

// Logs any pending GL errors with `where`; returns true when there were none.
bool CheckErrors(const char* where);

// Compiles one shader stage; 0 with the compiler's log in `log` when it does not compile.
GLuint CompileShader(GLenum type, const char* source, std::string& log);

}  // namespace Engine::Gl
