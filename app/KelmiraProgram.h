// Kelmira's parts of the program skeleton (Program.h): the plain frame, the
// key table's callback, and after the scene the start-up report of the
// shader file's blocks kept from the driver. main starts it, and so do the
// tests, so they start from the program's own start-up.
#pragma once

#include "Program.h"

const ProgramParts& KelmiraProgram();
