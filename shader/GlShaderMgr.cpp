#include "GlShaderMgr.h"

#include <cassert>
#include <climits>
#include <cstdio>
#include <cstring>

const char* const GlShaderMgr::shaderTypeNames[4] = {
    "vertexshader", "fragmentshader", "geometryshader", "codeblock"};
const GLenum GlShaderMgr::glShaderTypes[3] = {
    GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};

std::vector<ShdrInfo> GlShaderMgr::shdrInfoList;
std::vector<GLuint> GlShaderMgr::linkedPrograms;
std::unordered_map<std::string, std::size_t> GlShaderMgr::nameIndex;

namespace {

constexpr int codeBlockType = 3;  // a block without a shader type of its own
constexpr std::size_t bigBlockBytes = 1u << 20;

// Size of a seekable file, 0 when unknown (a pipe, say); only a hint.
std::size_t FileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return 0;
    }
    const long size = std::ftell(file);
    std::rewind(file);
    return size > 0 ? static_cast<std::size_t>(size) : 0;
}

// One message line on stderr, written byte for byte (names may hold NULs).
void ReportLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void ReportErrorLine(unsigned long long lineNumber, const char* fileName) {
    ReportLine("     Error on line " + std::to_string(lineNumber) + " of " + fileName + ".");
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p != end && IsBlank(*p)) {
        ++p;
    }
    return p;
}

const char* SkipToken(const char* p, const char* end) {
    while (p != end && !IsBlank(*p)) {
        ++p;
    }
    return p;
}

// A first token starting with the directive; the token may continue after it.
bool StartsWith(const char* token, const char* end, const char* directive) {
    const std::size_t n = std::strlen(directive);
    return static_cast<std::size_t>(end - token) >= n && std::memcmp(token, directive, n) == 0;
}

// Hands out the lines of a file opened in binary mode: any length, the line
// feed removed and a carriage return directly before it dropped. A line is
// returned in place from the read buffer when it fits, else from `spill`.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file(file), buffer(1 << 16) {}

    // False at end of input or on a read error (then Failed() is true). The
    // byte after a returned line is always a line feed, so a body line and
    // its line feed are stored with one append.
    bool Next(char*& line, std::size_t& length) {
        spill.clear();
        bool spilled = false;
        for (;;) {
            if (pos == filled && !Refill()) {
                break;
            }
            char* start = buffer.data() + pos;
            const std::size_t avail = filled - pos;
            char* lf = static_cast<char*>(std::memchr(start, '\n', avail));
            if (lf == nullptr) {
                spill.append(start, avail);
                spilled = true;
                pos = filled;
                continue;
            }
            const std::size_t n = static_cast<std::size_t>(lf - start);
            pos += n + 1;
            if (!spilled) {
                line = start;
                length = n;
                if (length > 0 && line[length - 1] == '\r') {
                    line[--length] = '\n';
                }
                return true;
            }
            spill.append(start, n);
            return FromSpill(line, length, true);
        }
        return spilled && !failed && FromSpill(line, length, false);  // last line without a line feed
    }

    std::size_t Consumed() const { return consumed - (filled - pos); }
    bool Failed() const { return failed; }

private:
    bool FromSpill(char*& line, std::size_t& length, bool endedByLineFeed) {
        if (endedByLineFeed && !spill.empty() && spill.back() == '\r') {
            spill.back() = '\n';
            length = spill.size() - 1;
        } else {
            length = spill.size();
            spill.push_back('\n');
        }
        line = &spill[0];
        return true;
    }

    bool Refill() {
        if (atEnd) {
            return false;
        }
        filled = std::fread(buffer.data(), 1, buffer.size(), file);
        pos = 0;
        consumed += filled;
        if (filled == 0) {
            atEnd = true;
            failed = std::ferror(file) != 0;
            return false;
        }
        return true;
    }

    std::FILE* file;
    std::vector<char> buffer;
    std::size_t pos = 0;
    std::size_t filled = 0;
    std::size_t consumed = 0;  // bytes read from the file so far
    bool atEnd = false;
    bool failed = false;
    std::string spill;
};

// Reads an info log of the reported length into a buffer that is always
// terminated, whatever the driver writes.
template <typename GetLength, typename GetLog>
std::vector<char> ReadInfoLog(GLuint object, GetLength getLength, GetLog getLog) {
    GLint length = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &length);
    if (length < 0) {
        length = 0;
    }
    std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
    if (length > 0) {
        getLog(object, length, nullptr, log.data());
    }
    log.back() = '\0';
    return log;
}

}  // namespace

bool GlShaderMgr::LoadShaderSource(const char* fileName) {
    // Binary mode: the carriage return before a line feed is dropped by the
    // reader itself, so the result is the same on every platform.
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        ReportLine(std::string("GlShaderMgr::LoadShaderSource: Failed to open shader source file ") + fileName + ".");
        return false;
    }
    const std::size_t startCount = shdrInfoList.size();
    bool insideBlock = false;
    unsigned long long lineNumber = 1;
    bool ok = true;
    LineReader reader(file);
    char* line = nullptr;
    std::size_t length = 0;
    const std::size_t fileSize = FileSize(file);
    while (reader.Next(line, length)) {
        const std::size_t bytesLeft = fileSize > reader.Consumed() ? fileSize - reader.Consumed() : 0;
        if (!ProcessLine(line, length, bytesLeft, insideBlock)) {
            ok = false;
            break;
        }
        ++lineNumber;
    }
    if (ok) {
        // A read error (also what reading a directory gives) must not pass
        // for the end of a good file.
        if (reader.Failed()) {
            ReportLine(std::string("GlShaderMgr::LoadShaderSource: Failed to read shader source file ") + fileName + ".");
            ok = false;
        } else if (insideBlock) {
            ReportLine("GlShaderMgr::LoadShaderSource: Unexpected EOF encountered, missing #endglsl.");
            ok = false;
        } else if (shdrInfoList.size() == startCount) {
            ReportLine("GlShaderMgr::LoadShaderSource: File contained no #beginglsl line!");
            ok = false;
        }
    }
    std::fclose(file);
    if (!ok) {
        ReportErrorLine(lineNumber, fileName);
    }
    return ok;
}

// One line of a shader source file; false after reporting a format error.
bool GlShaderMgr::ProcessLine(const char* line, std::size_t length, std::size_t bytesLeft, bool& insideBlock) {
    const char* end = line + length;
    const char* first = SkipBlanks(line, end);
    if (StartsWith(first, end, "#beginglsl")) {
        if (insideBlock) {
            ReportLine("GlShaderMgr::LoadShaderSource: Unexpected #beginglsl while reading source code.");
            return false;
        }
        const char* typeStart = SkipBlanks(SkipToken(first, end), end);
        const char* typeEnd = SkipToken(typeStart, end);
        const char* nameStart = SkipBlanks(typeEnd, end);
        const char* nameEnd = SkipToken(nameStart, end);
        std::string typeName(typeStart, typeEnd);
        if (!AllocateShdrInfo(typeName, std::string(nameStart, nameEnd))) {
            return false;
        }
        insideBlock = true;
    } else if (StartsWith(first, end, "#endglsl")) {
        if (!insideBlock) {
            ReportLine("GlShaderMgr::LoadShaderSource: Unexpected #endglsl encountered.");
            return false;
        }
        insideBlock = false;
        std::string& source = shdrInfoList.back().sourceText;
        if (source.size() >= bigBlockBytes && source.capacity() / 2 > source.size()) {
            source.shrink_to_fit();  // give back the room reserved below
        }
    } else if (insideBlock) {
        std::string& source = shdrInfoList.back().sourceText;
        const std::size_t needed = source.size() + length + 1;
        if (needed > source.capacity() && source.size() >= bigBlockBytes) {
            // A big block gets room for the rest of the file at once, so its
            // bytes are written once instead of copied at every doubling.
            source.reserve(needed + bytesLeft);
        }
        source.append(line, length + 1);  // with its line feed
    }
    return true;
}

bool GlShaderMgr::AllocateShdrInfo(std::string& typeName, const std::string& blockName) {
    for (char& c : typeName) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    int type = -1;
    for (int i = 0; i < 4 && type < 0; ++i) {
        if (typeName == shaderTypeNames[i]) {
            type = i;
        }
    }
    if (type < 0) {
        ReportLine("GlShaderMgr::AllocateShdrInfo: Invalid shader type name `" + typeName + "'.");
        return false;
    }
    if (FindShdrInfo(blockName) != shdrInfoList.size()) {
        ReportLine("GlShaderMgr::AllocateShdrInfo: Duplicated shader code block name `" + blockName + "'.");
        return false;
    }
    nameIndex.emplace(blockName, shdrInfoList.size());
    shdrInfoList.push_back(ShdrInfo{type, blockName, std::string(), 0});
    return true;
}

std::size_t GlShaderMgr::FindShdrInfo(const std::string& name) {
    // Names are unique, so the indexed position is also the first match.
    const auto found = nameIndex.find(name);
    return found == nameIndex.end() ? shdrInfoList.size() : found->second;
}

GLuint GlShaderMgr::CompileShader(int count, const char* const names[]) {
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    std::vector<const GLchar*> sources(n);
    std::vector<GLint> lengths(n);
    std::size_t typed = shdrInfoList.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = FindShdrInfo(names[i]);
        if (at == shdrInfoList.size()) {
            ReportLine(std::string("GlShaderMgr::CompileShader: No shader with name '") + names[i] + ".");
            return 0;
        }
        const ShdrInfo& info = shdrInfoList[at];
        if (info.shaderType != codeBlockType) {
            if (typed != shdrInfoList.size()) {
                ReportLine("GlShaderMgr::CompileShader: Found two code blocks specifying shader type: should be exactly one!");
                return 0;
            }
            typed = at;
        }
        if (info.sourceText.size() > static_cast<std::size_t>(INT_MAX)) {
            ReportLine("GlShaderMgr::CompileShader: Code block too long to compile: '" + info.blockName + "'.");
            return 0;
        }
        sources[i] = info.sourceText.c_str();
        lengths[i] = static_cast<GLint>(info.sourceText.size());
    }
    if (typed == shdrInfoList.size()) {
        ReportLine("GlShaderMgr::CompileShader: No code block specifies the shader type. Unable to compile!");
        return 0;
    }
    // The cache lives in the typed block's record, so a list that ends with a
    // codeblock can never hand out a shader of another type.
    ShdrInfo& target = shdrInfoList[typed];
    if (target.compiledShader != 0) {
        return target.compiledShader;
    }
    const GLuint shader = glCreateShader(glShaderTypes[target.shaderType]);
    glShaderSource(shader, static_cast<GLsizei>(n), sources.data(), lengths.data());
    glCompileShader(shader);
    if (!CheckCompileStatus(shader)) {
        std::string trailer;
        for (std::size_t i = 0; i < n; ++i) {
            trailer += (i == 0 ? "" : ", ");
            trailer += names[i];
        }
        std::printf("   Above errors from compiling: %s.\n", trailer.c_str());
        std::fflush(stdout);
        return 0;
    }
    shdrInfoList[typed].compiledShader = shader;
    return shader;
}

bool GlShaderMgr::CheckCompileStatus(GLuint shader) {
    if (!glIsShader(shader)) {
        std::printf("ERROR: Not a shader! Possibly an allocation error.\n");
        std::fflush(stdout);
        return false;
    }
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != 0) {
        return true;
    }
    const std::vector<char> log = ReadInfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    std::printf("ERROR::Shader compilation failed!\n%s\n", log.data());
    std::fflush(stdout);
    return false;
}

GLuint GlShaderMgr::LinkShaderProgram(int count, const GLuint shaders[]) {
    std::vector<GLint> typesSeen;
    for (int i = 0; i < count; ++i) {
        GLint status = 0;
        if (glIsShader(shaders[i])) {
            glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        }
        if (status == 0) {
            std::printf("ERROR: Shader is not valid or did not compile. \n");
            std::fflush(stdout);
            return 0;
        }
        GLint type = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        for (GLint seen : typesSeen) {
            if (seen == type) {
                std::printf("ERROR: Cannot link with two shaders of the same type!\n");
                std::fflush(stdout);
                return 0;
            }
        }
        typesSeen.push_back(type);
    }
    const GLuint program = glCreateProgram();
    for (int i = 0; i < count; ++i) {
        glAttachShader(program, shaders[i]);
    }
    glLinkProgram(program);
    if (!glIsProgram(program)) {
        std::printf("ERROR: Not a shader program! Possibly an allocation error.\n");
        std::fflush(stdout);
        return 0;
    }
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0) {
        const std::vector<char> log = ReadInfoLog(program, glGetProgramiv, glGetProgramInfoLog);
        std::printf("ERROR: Shader program link failed!\n%s\n", log.data());
        std::fflush(stdout);
        return 0;
    }
    linkedPrograms.push_back(program);
    return program;
}

std::size_t GlShaderMgr::NumShdrInfo() {
    return shdrInfoList.size();
}

const ShdrInfo& GlShaderMgr::GetShdrInfo(std::size_t i) {
    assert(i < shdrInfoList.size());
    return shdrInfoList[i];
}

const std::vector<GLuint>& GlShaderMgr::LinkedPrograms() {
    return linkedPrograms;
}
