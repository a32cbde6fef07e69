#include "Answers.h"
