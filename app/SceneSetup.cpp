#include "SceneSetup.h"

void SetupScene() {
}
