#include "PictureCompare.h"
