// What each key of the Lab's own table (LabKeys.h) does: F1 shows or hides
// the panels, F2 turns inspect mode on (opening the inspector's panel) or
// off, F12 asks for a picture of the scene (Screenshot.h). A key's press and
// a panel's control both do it through RunLabKey.
#pragma once

#include "LabKeys.h"

void RunLabKey(LabKeyAction action);
