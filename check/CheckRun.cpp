#include "CheckRun.h"
