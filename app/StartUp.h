// Start-up of the demo, one function per stage, in the order main runs them.
// The GL tests and the benchmarks start the scene through the same functions,
// so what they check is what the program does.
#pragma once

struct GLFWwindow;

// The 800x600 "Kelmira Demo" window with GLFW's default context. Geometry
// shaders need GL 3.2: where the default context offers less (macOS gives
// 2.1), it asks again for a 3.3 core, forward-compatible context.
GLFWwindow* CreateDemoWindow();

// glewInit on the current context; false when GLEW could not load GL.
bool InitializeGlew();

void PrintBannerAndKeyGuide();

// Depth test with GL_LEQUAL, polygon mode GL_LINE, back-face culling on; then
// reports GL errors. AppState's initial values match this state.
void SetFixedGlState();

// The framebuffer-size callback StartScene installs: the viewport and the
// projection for the new size (SetViewportAndProjection, Camera.h).
void FramebufferSizeCallback(GLFWwindow* window, int width, int height);

// Everything between GLEW and the first frame: the callbacks, the fixed GL
// state, the scene, and the viewport and projection of the window's
// framebuffer.
void StartScene(GLFWwindow* window);

// The longest a pass of the frame loop waits for events: with none coming,
// the loop draws about 60 frames a second.
constexpr double frameWait = 1.0 / 60.0;

// The frame loop of Kelmira and the Lab: until the window is asked to close,
// frame() (RenderFrame, or the Lab's frame), the swap, a wait for events of
// at most frameWait, then a look at the shader file (PollShaderFile).
void RunFrames(GLFWwindow* window, void (*frame)());
