// GlShaderMgr: named GLSL code blocks read from a text file, compiled into
// cached GL shaders and linked into programs. All state is static and
// process-wide; records are only ever appended, so a record's position in the
// registry stays valid for the whole run (its address may move).
//
// File format, one directive per line (first token of the line):
//   #beginglsl <type> <name>   type: vertexshader, fragmentshader,
//   ...body lines...                 geometryshader or codeblock (any case)
//   #endglsl
// Text outside blocks is ignored.
//
// Streams: the manager's own one-line messages go to stderr (flushed per
// line); GL compile and link logs and their "ERROR..." headers go to stdout.
#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

struct ShdrInfo {
    int shaderType;         // index into GlShaderMgr::shaderTypeNames, 0 to 3
    std::string blockName;  // exactly as written in the file
    std::string sourceText; // every body line followed by one line feed
    GLuint compiledShader;  // 0 until a compile with this typed block succeeds
};

class GlShaderMgr {
public:
    static const char* const shaderTypeNames[4];  // "vertexshader", "fragmentshader", "geometryshader", "codeblock"
    static const GLenum glShaderTypes[3];         // GL type for type indices 0 to 2

    // Appends the file's blocks to the registry; false (with messages) on any problem.
    static bool LoadShaderSource(const char* fileName);
    // Lowers typeName in place; appends an empty record, or reports and returns false.
    static bool AllocateShdrInfo(std::string& typeName, const std::string& blockName);
    // Position of the record named name, or NumShdrInfo() when there is none.
    static std::size_t FindShdrInfo(const std::string& name);

    // Compiles the named blocks as one source (exactly one typed block, any
    // number of codeblocks); the handle is cached in the typed block's record.
    static GLuint CompileShader(int count, const char* const names[]);
    static bool CheckCompileStatus(GLuint shader);
    static GLuint LinkShaderProgram(int count, const GLuint shaders[]);

    static std::size_t NumShdrInfo();
    static const ShdrInfo& GetShdrInfo(std::size_t i);
    static const std::vector<GLuint>& LinkedPrograms();

private:
    static std::vector<ShdrInfo> shdrInfoList;
    static std::vector<GLuint> linkedPrograms;
    static std::unordered_map<std::string, std::size_t> nameIndex;  // blockName -> position

    static bool ProcessLine(const char* line, std::size_t length, std::size_t bytesLeft, bool& insideBlock);
};
