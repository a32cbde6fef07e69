#include "GoalFiles.h"
