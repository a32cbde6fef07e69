/*
 * Finds the shader file by its full path and words the outcome as one line for the user.
 */
#include "LabShaderFile.h"

#include "LabFiles.h"

LabShaderFile LocateShaderFile(const std::string& folder) {
    LabShaderFile file{folder, "", false};
    // A failed lookup leaves the folder empty, which ShaderFileLine takes as its sign that the
    // directory has no name.
    if (file.folder.empty() && CurrentFolder(file.folder) != 0) {
        file.folder.clear();
    }
    // The folder's own separator, so that the path has one kind on Windows.
    file.path = JoinPath(file.folder, "Kelmira.glsl");
    // With no folder, found stays false whatever path holds.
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
