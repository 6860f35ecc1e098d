/*
 * Turns GL's error flags and shader compile status into log text and return values.
 */
#include "tarn/engine/render/Gl.h"

#include "tarn/engine/core/Log.h"

namespace Engine::Gl {

bool CheckErrors(const char* where) {
    bool clean = true;
    // A lost context can report errors forever; a bounded loop keeps the log readable.
    for (int i = 0; i < 8; ++i) {
        // glGetError clears the flag it returns, so repeated calls drain several pending errors.
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        clean = false;
        Log::ErrorF("GL error 0x{:04x} in {}", static_cast<unsigned>(e), where);
    }
    return clean;
}

GLuint CompileShader(GLenum type, const char* source, std::string& log) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048] = {};
        glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
        log = buf;
        // A failed shader is deleted here; on success the caller owns the returned name.
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace Engine::Gl
