// After each build of Kelmira.glsl (start-up's, each reload's), whether the
// scene's parts cover any pixel of the picture, said on the console when
// they cover none (SceneCoverage.h's line). The frame after the build counts
// its samples with an occlusion query around Kelmira's RenderFrame; the
// result is read a frame later, so no frame waits for the GPU, and once.
#pragma once

// Around RenderFrame in the Lab's frame: begins the query in the first frame
// after a build, ends it.
void BeginCoverageCheck();
void EndCoverageCheck();
// The result, when a query is pending and the GPU has it (wait: even if not
// yet, as after a headless run's last frame).
void ReadCoverageCheck(bool wait);
