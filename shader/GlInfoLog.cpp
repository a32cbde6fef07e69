/*
 * Reads a shader's or program's info log through one template that takes the matching pair of GL
 * queries; an object without a log gives an empty string.
 */
#include "GlInfoLog.h"

namespace {

template <typename GetLength, typename GetLog>
std::string ReadInfoLog(GLuint object, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) {
        return std::string();
    }
    std::string log(static_cast<std::size_t>(length) + 1, '\0');
    getLog(object, length, nullptr, &log[0]);
    log.back() = '\0';
    // Cuts the string at the first NUL, so the padding never counts towards its size.
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

}  // namespace

std::string ShaderInfoLog(GLuint shader) { return ReadInfoLog(shader, glGetShaderiv, glGetShaderInfoLog); }

std::string ProgramInfoLog(GLuint program) { return ReadInfoLog(program, glGetProgramiv, glGetProgramInfoLog); }
