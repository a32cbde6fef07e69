#include "LightMeasure.h"
