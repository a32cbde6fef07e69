#include "FloorView.h"
