// The matrices panel's matrices as the program has them now: its camera's
// projection and view, and each part of SceneParts() by PartModelview (the
// GL-free arithmetic is LabStats.h's).
#pragma once

#include "LabStats.h"

LabMatrixSources SceneMatrixSources();
int LabMatrixCount();
LabMatrix GetLabMatrix(int index);
