#include "PythonRandom.h"
