// The demo's two shader programs, built from the named blocks of Kelmira.glsl:
//   programPlain   = vertexShader_PosColorOnly2 + fragmentShader_simple
//   programNormals = vertexShader_PosColorNormalInfo + geomShaderNormals
//                    + fragmentShader_simple (the same compiled shader),
//                    unless a build without geometry shaders names its own
//                    blocks (NormalsProgramBlocks)
// A program whose shaders do not all compile, or that does not link, is 0.
#pragma once

#include "GlEntryPoints.h"
#include "ShaderDiagnostics.h"

#include <string>
#include <vector>

struct ShaderPrograms {
    GLuint plain;
    GLuint normals;
};

// The blocks the normals program is built from: each compiled on its own,
// then all linked in this order. A GL without geometry shaders (WebGL2)
// draws the normals another way and sets its blocks before start-up.
struct NormalsProgramBlocks {
    const char* blocks[3];  // in link order; the slots after the last nullptr
    // A file of further blocks, read into the registry after Kelmira.glsl
    // when blocks[0] is not in it (so Kelmira.glsl may still define it);
    // nullptr: none.
    const char* blocksFile;
};

// vertexShader_PosColorNormalInfo, geomShaderNormals, fragmentShader_simple.
extern const NormalsProgramBlocks desktopNormalsBlocks;

// From now on the normals program is built from these blocks (kept by value;
// the strings must outlive their use).
void UseNormalsProgramBlocks(const NormalsProgramBlocks& blocks);

// How a build asks for blocks. A refused block is never handed to the
// compiler (its text would crash or stall the driver). With onceEach, a
// block that failed, or a name the file lacks, is asked for once per build,
// not once per program that uses it.
struct BuildRules {
    std::vector<std::string> refused;
    bool onceEach = false;
};

// Compiles and links both programs from the blocks in the shader registry;
// every compile request is made (but as the rules say), so each broken block
// reports itself.
ShaderPrograms CompileAndLinkPrograms(const BuildRules& rules = {});

// The blocks of each program in link order and the uniforms it sets, for
// the checks between stages (ShaderDiagnostics.h).
std::vector<DiagnosticProgram> DiagnosticPrograms();

// The desktop's blocks that a build with its own normals blocks does not
// run (the page's: geomShaderNormals and vertexShader_PosColorNormalInfo),
// and the block that draws the normals instead; empty and nullptr on the
// desktop. Their programs are still checked (DiagnosticPrograms).
std::vector<std::string> BlocksNotRun();
const char* NormalsDrawnBy();

// Makes the two the programs the frames draw with: the handles, their uniform
// locations, and the normals shader's culling set to match GL's.
void InstallPrograms(const ShaderPrograms& programs);
