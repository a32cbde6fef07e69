// Builds everything the frames need, once, after the GL context exists.
#pragma once

void SetupScene();
