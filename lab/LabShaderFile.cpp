/*
 * Looks for Kelmira.glsl in a given or the current folder and words the lines that tell where it
 * was found or looked for, whether the program's own folder has one, and whether the driver's GLSL
 * is too old. The LabShaderFile from LocateShaderFile carries the result into ShaderFileLine and
 * ProgramFolderLine. ProgramFolderLine and OldDriverLine return an empty string when there is
 * nothing to tell.
 */
#include "LabShaderFile.h"

#include "LabFiles.h"

LabShaderFile LocateShaderFile(const std::string& folder) {
    LabShaderFile file{folder, "", false};
    // When the lookup fails the folder stays empty, which keeps found false and selects
    // ShaderFileLine's wording for a removed directory.
    if (file.folder.empty() && CurrentFolder(file.folder) != 0) {
        file.folder.clear();
    }
    // The folder's own separator, so that the path has one kind on Windows.
    file.path = JoinPath(file.folder, "Kelmira.glsl");
    file.found = !file.folder.empty() && IsRegularFilePath(file.path);
    return file;
}

std::string ShaderFileLine(const LabShaderFile& file) {
    if (file.found) {
        return "Kelmira Lab: shader file " + file.path;
    }
    if (file.folder.empty()) {
        return "Kelmira Lab: no Kelmira.glsl: the working directory has no name (it was removed)";
    }
    return "Kelmira Lab: no Kelmira.glsl in " + file.folder +
        ", where the Lab reads it: the scene is drawn without its shaders";
}

std::string ProgramFolderLine(const LabShaderFile& file, const std::string& programFolder) {
    if (file.found || programFolder.empty() || programFolder == file.folder) {
        return "";
    }
    // One folder can be spelled two ways, for instance through a link, so identities are compared
    // after the strings. If either cannot be identified, the folders count as different.
    FileIdentity here {};
    FileIdentity there {};
    if (IdentifyPath(file.folder, here) && IdentifyPath(programFolder, there) && here == there) {
        return "";
    }
    const LabShaderFile own = LocateShaderFile(programFolder);
    if (own.found) {
        return "Kelmira Lab: the Lab's own folder " + programFolder +
            " has a Kelmira.glsl: start the Lab there to read it";
    }
    return "Kelmira Lab: the Lab's own folder " + programFolder + " has no Kelmira.glsl either";
}

std::string ProgramFolder() {
    std::string path;
    if (ProgramPath(path) != 0 || path.empty()) {
        return "";
    }
    return FolderOfPath(path);
}

namespace {

// major * 100 + minor of the first "N.NN" in text (GLSL's "1.30 ..." or
// ES's "OpenGL ES GLSL ES 3.00"); -1 where there is none.
int VersionNumber(const char* text) {
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            continue;
        }
        int major = 0;
        // The bound ends the loop after four significant digits, so a long run of digits cannot
        // overflow major.
        while (*c >= '0' && *c <= '9' && major < 1000) {
            major = major * 10 + (*c++ - '0');
        }
        if (*c != '.' || c[1] < '0' || c[1] > '9') {
            return -1;
        }
        ++c;
        int minor = *c++ - '0';
        // A lone minor digit counts as tens: "3.3" and "3.30" both give 330. Further digits are
        // ignored.
        minor = (*c >= '0' && *c <= '9') ? minor * 10 + (*c - '0') : minor * 10;
        return major * 100 + minor;
    }
    return -1;
}

}  // namespace

std::string OldDriverLine(const char* glVersion, const char* glslVersion) {
    const int glsl = glslVersion != nullptr ? VersionNumber(glslVersion) : -1;
    // Text with no readable version gives no line, whereas null or empty text goes on to the
    // message.
    const bool unread = glsl < 0 && glslVersion != nullptr && *glslVersion != '\0';
    if (glsl >= 330 || unread) {
        return "";  // 3.30 on, or a spelling that tells nothing
    }
    std::string gave;
    if (glVersion == nullptr) {
        gave = "no OpenGL context at all";
    } else {
        gave = std::string("OpenGL ") + glVersion;
        gave += glslVersion != nullptr && *glslVersion != '\0' ? std::string(" with GLSL ") + glslVersion
                                                                : std::string(" without GLSL");
    }
    return "Kelmira Lab: the shader file's #version 330 needs OpenGL 3.3; the driver gave " + gave;
}
