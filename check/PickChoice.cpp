#include "PickChoice.h"
