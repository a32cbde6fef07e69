#include "LabShaderFile.h"

#include <filesystem>
#include <system_error>

LabShaderFile LocateShaderFile(const std::string& folder) {
    LabShaderFile file{folder, "", false};
    std::error_code error;
    if (file.folder.empty()) {
        const std::filesystem::path here = std::filesystem::current_path(error);
        file.folder = error ? std::string() : here.generic_string();
    }
    const std::filesystem::path path = std::filesystem::path(file.folder) / "Kelmira.glsl";
    file.path = path.generic_string();
    file.found = !file.folder.empty() && std::filesystem::is_regular_file(path, error);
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
