#include "LabShaderFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

LabShaderFile LocateShaderFile(const std::string& folder) {
    LabShaderFile file{folder, "", false};
    if (file.folder.empty()) {
        char here[PATH_MAX];
        file.folder = getcwd(here, sizeof here) != nullptr ? here : "";
    }
    file.path = (file.folder == "/" ? std::string() : file.folder) + "/Kelmira.glsl";
    struct stat s {};
    file.found = !file.folder.empty() && stat(file.path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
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
