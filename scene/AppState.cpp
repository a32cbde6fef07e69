/*
 * Defines the shared state with its starting values; the initializers are constants, so no other
 * global's constructor can see a value not yet set.
 */
#include "AppState.h"

int meshResolution = 4;
double animPhase = 0.0;
double animStep = 0.01;
bool animRunning = true;
bool animSingleStep = false;
int normalMode = 0;
bool cullBackFacesOn = true;
bool wireframeOn = true;
double azimuthAngle = 0.0;
double elevationAngle = 0.25;

GLuint programPlain = 0;
GLuint programNormals = 0;
GLint projMatLocPlain = 0;
GLint modelviewMatLocPlain = 0;
GLint projMatLocNormals = 0;
GLint modelviewMatLocNormals = 0;
GLint drawEdgesLoc = 0;
GLint cullBackFacesLoc = 0;

float matUploadBuf[16];
