/*
 * Defines the figure's two meshes, whose starting resolutions set-up replaces with meshResolution.
 */
#include "FigureMeshes.h"

GlGeomSphere figureSphere(6, 6);
GlGeomCylinder figureCylinder(1, 1, 1);
