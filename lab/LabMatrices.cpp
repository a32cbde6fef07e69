/*
 * Each call gathers the camera's matrices and the parts afresh for the source-taking overloads.
 */
#include "LabMatrices.h"

#include "Camera.h"

LabMatrixSources SceneMatrixSources() { return {projMatrix, viewMatrix, SceneParts(), PartModelview}; }

int LabMatrixCount() { return LabMatrixCount(SceneMatrixSources()); }

LabMatrix GetLabMatrix(int index) { return GetLabMatrix(SceneMatrixSources(), index); }
