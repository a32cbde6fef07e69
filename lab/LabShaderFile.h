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

// Where the working directory has none, a look in the folder the Lab's own
// program lies in (programFolder: "" where it is not known), since the zip
// and a build put one there: "Kelmira Lab: the Lab's own folder C:\\Kelmira
// has a Kelmira.glsl: start the Lab there to read it", or "... has no
// Kelmira.glsl either". "" when the file was found or the folders are one.
std::string ProgramFolderLine(const LabShaderFile& file, const std::string& programFolder);

// The folder of the running program; "" where it is not known.
std::string ProgramFolder();

// Below GLSL 3.30 the shader file's programs cannot build: the line saying
// so, with what the driver gave (glGetString's GL_VERSION and
// GL_SHADING_LANGUAGE_VERSION; nullptr where there was no context to ask);
// "" from 3.30 on.
std::string OldDriverLine(const char* glVersion, const char* glslVersion);
