// Which Kelmira.glsl the Lab reads: the one in its working directory, named
// by its full path, so that a student who started the Lab elsewhere sees
// which file it is, or where it looked. No GL.
#pragma once

#include <string>

struct LabShaderFile {
    std::string folder;  // absolute; "" when the folder has no name (removed)
    std::string path;    // folder + "/Kelmira.glsl" (a backslash where the folder has them)
    bool found;          // a regular file is there
};

// Kelmira.glsl in folder (absolute, or the working directory when empty).
LabShaderFile LocateShaderFile(const std::string& folder);

// The line the Lab prints at start and its shaders panel shows:
//   "Kelmira Lab: shader file /home/me/kelmira/Kelmira.glsl"
//   "Kelmira Lab: no Kelmira.glsl in /home/me, where the Lab reads it: the
//    scene is drawn without its shaders"
std::string ShaderFileLine(const LabShaderFile& file);
