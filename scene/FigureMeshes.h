// The animated figure's meshes: one sphere, and one cylinder drawn twice per
// pass. The scene's table draws them (SceneParts.cpp); the set-up builds them
// and gives them the mesh resolution (SceneSetup.h).
#pragma once

#include "GlGeomCylinder.h"
#include "GlGeomSphere.h"

extern GlGeomSphere figureSphere;
extern GlGeomCylinder figureCylinder;
