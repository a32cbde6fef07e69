// GlShaderMgr: named GLSL code blocks read from a text file, compiled into
// cached GL shaders and linked into programs. All state is static and
// process-wide. Records are only appended until ClearShdrInfo (a reload)
// empties the registry, so a record's position stays valid until then; its
// address may move whenever one is added.
//
// File format, one directive per line (first token of the line):
//   #beginglsl <type> <name>   type: vertexshader, fragmentshader,
//   ...body lines...                 geometryshader or codeblock (any case)
//   #endglsl
// Text outside blocks is ignored. ShaderBlockParser.h has the line rules.
//
// Streams: the manager's own one-line messages go to stderr (flushed per
// line); GL compile and link logs and their "ERROR..." headers go to stdout.
//
// Files are untrusted (ShaderSourceFile.h): only a regular file of at most
// maxShaderFileBytes is read, opened without blocking.
//
// Files: the registry and the loader (GlShaderMgr.cpp), the file opener
// (ShaderSourceFile.cpp) and the block parser (ShaderBlockParser.cpp, which
// hands the loader what it reads) need no GL and make the
// kelmira_shader_blocks library; compile and link (GlShaderCompile.cpp) and
// the info-log reader (GlInfoLog.h) are added by kelmira_shader.
#pragma once

#include "GlEntryPoints.h"
#include "ShaderBlockParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct ShdrInfo {
    int shaderType;          // index into GlShaderMgr::shaderTypeNames, 0 to 3
    std::string blockName;   // exactly as written in the file
    std::string sourceText;  // every body line followed by one line feed
    GLuint compiledShader;   // 0 until a compile with this typed block succeeds
    // File line of the block's #beginglsl line, so line n of a compile log is
    // file line beginLine + n; 0 for a record not read from a file.
    unsigned long long beginLine = 0;
    // File line of its #endglsl line; 0 for a block the file left open (and
    // for a record not read from a file).
    unsigned long long endLine = 0;
    // The shader of this block's last failed compile. Not a cache (the next
    // request compiles again): kept so a reload can read its log and delete it.
    GLuint failedShader = 0;
    // That compile's log when it was printed (not while quiet), so what it
    // says can be explained afterwards without asking GL again.
    std::string failedLog;
};

class GlShaderMgr {
public:
    static const char* const shaderTypeNames[4];  // "vertexshader", "fragmentshader", "geometryshader", "codeblock"
    static const GLenum glShaderTypes[3];         // GL type for type indices 0 to 2

    // Appends the file's blocks to the registry; false (with messages) on any problem.
    static bool LoadShaderSource(const char* fileName);
    // The same for a file the caller opened (OpenShaderSourceFile), read to
    // its end; fileName names it in the messages. readBytes and maxBytes as
    // ShaderBlockParser::ParseStream takes them.
    static bool LoadShaderStream(std::FILE* file, const char* fileName,
                                 std::size_t readBytes = ShaderBlockParser::defaultReadBytes,
                                 std::uint64_t maxBytes = maxShaderFileBytes);
    // The same for text in memory.
    static bool LoadShaderText(std::string_view text, const char* fileName);
    // Lowers typeName in place; appends an empty record, or reports and returns false.
    static bool AllocateShdrInfo(std::string& typeName, const std::string& blockName);
    // Position of the record named name, or NumShdrInfo() when there is none.
    static std::size_t FindShdrInfo(const std::string& name);
    // Empties the registry before a reload. Deletes no GL object: programs
    // linked from the cached shaders go on using them.
    static void ClearShdrInfo();

    // Compiles the named blocks as one source (exactly one typed block, any
    // number of codeblocks); the handle is cached in the typed block's record.
    static GLuint CompileShader(int count, const char* const names[]);
    static bool CheckCompileStatus(GLuint shader);
    static GLuint LinkShaderProgram(int count, const GLuint shaders[]);

    static std::size_t NumShdrInfo();
    static const ShdrInfo& GetShdrInfo(std::size_t i);
    static const std::vector<GLuint>& LinkedPrograms();

    // For a reload, which must report and delete what a failed attempt made:
    // the shaders that failed to compile and the programs that failed to link
    // since the last call (they still exist in GL), handed over and forgotten.
    static std::vector<GLuint> TakeFailedShaders();
    static std::vector<GLuint> TakeFailedPrograms();
    // While log is set, every message line written to stderr is also kept
    // there; nullptr stops it.
    static void SetMessageLog(std::vector<std::string>* log);
    // While quiet, nothing goes to stdout: no compile or link log and none of
    // their "ERROR..." texts, and no log is read for them. For a caller that
    // restates the logs itself; the stderr messages are the same either way.
    static void SetQuiet(bool quiet);
    // While set, control bytes in the message lines (a block name from the
    // file) are escaped (ConsoleText.h), on stderr and in the log alike. For
    // a reload; start-up's messages are written as they always were.
    static void SetMessagesEscaped(bool escaped);
    // While set, everything the manager prints has its control bytes escaped:
    // the messages, as above, and on stdout the compile and link logs (which
    // quote the file) with the lines around them. For a program whose whole
    // console is escaped (the Lab), set before its start-up reads the file;
    // Kelmira never sets it, so its start-up prints them as they always were.
    static void SetConsoleEscaped(bool escaped);

private:
    static std::vector<ShdrInfo> shdrInfoList;
    static std::vector<GLuint> linkedPrograms;
    static std::vector<GLuint> failedShaders;
    static std::vector<GLuint> failedPrograms;
    static std::vector<std::string>* messageLog;
    static bool quiet;
    static bool messagesEscaped;
    static bool consoleEscaped;
    static std::string lastCompileLog;  // the log CheckCompileStatus last printed
    // The name index: open addressing over a power-of-two table at most half
    // full, so a look-up touches one or two slots, not a chain of nodes.
    struct NameSlot {
        std::size_t hash;
        std::size_t entry;  // position + 1; 0 for an empty slot
    };
    static std::vector<NameSlot> nameIndex;
    static NameSlot& SlotFor(const std::string& name, std::size_t hash);
    static void GrowNameIndex();

    // One message line on stderr, byte for byte (names may hold NULs) unless
    // messages are escaped, flushed.
    static void ReportLine(const std::string& text);
    // Text for stdout: as it is, or line by line escaped while the console is.
    static std::string ForStdout(const std::string& text);

    // The parser's sink: each block it reads becomes a record.
    static const ShaderBlockSink registrySink;
    static bool BeginBlock(void* context, std::string_view type, std::string_view name, unsigned long long line);
    static void BodyLine(void* context, std::string_view line);
    static void EndBlock(void* context, unsigned long long line);
    static void Message(void* context, const std::string& text);
    // A fixed text on stdout, flushed; nothing while quiet.
    static void PrintUnlessQuiet(const char* text);
};
