#include "Overlay.h"

#include "OverlayParts.h"

#include "AppState.h"
#include "Camera.h"
#include "GlEntryPoints.h"
#include "KeyControls.h"
#include "LabLayout.h"
#include "LabStats.h"
#include "PanelGlyphs.h"
#include "SceneParts.h"
#include "SceneSetup.h"
#include "ShaderReload.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

OverlayState overlay;

void Record(OverlayControl control) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    overlay.controlRects[static_cast<int>(control)] = {min.x, min.y, max.x, max.y};
}

void RecordWindow(OverlayPanel panel) {
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    overlay.windowRects[static_cast<int>(panel)] = {pos.x, pos.y, pos.x + size.x, pos.y + size.y};
}

float PanelLeft(const OverlayRect& column) { return column.x0 + margin; }
float PanelWidth(const OverlayRect& column) { return column.x1 - column.x0 - 2 * margin; }

bool BeginPanel(const char* title, OverlayPanel panel, const OverlayRect& column, float y0, float y1,
                ImGuiWindowFlags flags) {
    const int i = static_cast<int>(panel);
    ImGui::SetNextWindowPos(ImVec2(PanelLeft(column), y0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(PanelWidth(column), std::max(y1 - y0, ImGui::GetFrameHeight())),
                             ImGuiCond_Always);
    // ImGui's own collapsing wants a double click or its arrow; here one
    // click on the title opens or closes the panel.
    ImGui::Begin(title, nullptr,
                 flags | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (panel != OverlayPanel::Stats && ImGui::IsItemClicked(ImGuiMouseButton_Left)) {
        overlay.open[i] = !overlay.open[i];
    }
    return overlay.open[i];
}

void EndPanel(OverlayPanel panel) {
    RecordWindow(panel);
    ImGui::End();
}

namespace {

// The panels' column in window units: from where the scene ends to the
// window's right edge, but never narrower than the panels need (a window
// too small for both gets the panels at its right edge).
OverlayRect Column(const OverlayDisplay& display) {
    const float width = static_cast<float>(display.width);
    const float x0 = std::max(0.0f, std::min(display.columnX, width - static_cast<float>(panelColumnWidth)));
    return {x0, 0.0f, width, static_cast<float>(display.height)};
}

// ImGui's platform side for one frame, from the Lab's own record of the
// input, so that ImGui sees exactly what the callbacks reported.
void NewImGuiFrame(const OverlayDisplay& display, double now) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(display.width), static_cast<float>(display.height));
    io.DisplayFramebufferScale = ImVec2(display.scaleX, display.scaleY);
    const double dt = overlay.lastFrameTime >= 0 ? now - overlay.lastFrameTime : 1.0 / 60.0;
    io.DeltaTime = static_cast<float>(dt > 1e-6 ? dt : 1e-6);
    overlay.lastFrameTime = now;
    io.MousePos = overlay.pointer.inside
        ? ImVec2(static_cast<float>(overlay.pointer.x), static_cast<float>(overlay.pointer.y))
        : ImVec2(-FLT_MAX, -FLT_MAX);
    for (int b = 0; b < mouseButtons; ++b) {
        io.MouseDown[b] = overlay.pointer.held[b] || overlay.pointer.pressedSinceFrame[b];
        overlay.pointer.pressedSinceFrame[b] = false;
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
}

// The controls first, at the column's foot, so the panels above them know
// where they end; then the others stacked down from the column's head.
void LayOut(const OverlayDisplay& display, double now) {
    NewImGuiFrame(display, now);
    const OverlayRect column = Column(display);
    overlay.columnRect = column;
    ControlsWindow(column);
    const float bottom = overlay.windowRects[static_cast<int>(OverlayPanel::Controls)].y0 - margin;
    const PanelStack stack = StackPanels(margin, bottom, margin, ImGui::GetFrameHeight(),
                                         ImGui::GetFrameHeight() + minimumStatsLines * ImGui::GetFrameHeightWithSpacing(),
                                         overlay.open[static_cast<int>(OverlayPanel::Matrices)],
                                         overlay.open[static_cast<int>(OverlayPanel::Inspector)]);
    MatricesWindow(column, stack.matrices.y0, stack.matrices.y1);
    InspectorWindow(column, stack.inspector.y0, stack.inspector.y1);
    StatsWindow(column, stack.stats.y0, stack.stats.y1, now);
    ImGui::Render();
}

// ImGui's font is a pixel font drawn at whole pixels, so nearest sampling
// draws the same text as ImGui's linear filter, and on llvmpipe, where the
// overlay's cost is its pixels, it saves about a quarter of that cost.
void UseNearestFontSampling() {
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(ImGui::GetIO().Fonts->TexID)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
}

// A letter of the atlas as its cell: the font's glyphs are whole pixels,
// placed in the cell by their box.
GlyphCell CellOfGlyph(const ImFontGlyph& glyph, const unsigned char* pixels, int width, int height) {
    GlyphCell cell;
    const int u0 = static_cast<int>(glyph.U0 * static_cast<float>(width) + 0.5f);
    const int v0 = static_cast<int>(glyph.V0 * static_cast<float>(height) + 0.5f);
    const int u1 = static_cast<int>(glyph.U1 * static_cast<float>(width) + 0.5f);
    const int v1 = static_cast<int>(glyph.V1 * static_cast<float>(height) + 0.5f);
    for (int v = v0; v < v1; ++v) {
        for (int u = u0; u < u1; ++u) {
            const int x = u - u0 + static_cast<int>(glyph.X0);
            const int y = v - v0 + static_cast<int>(glyph.Y0);
            if (x >= 0 && x < glyphCellWidth && y >= 0 && y < glyphCellHeight && pixels[v * width + u] >= 128) {
                cell.Set(x, y);
            }
        }
    }
    return cell;
}

// ImGui's pixel font with the letters of Latin Extended-A made from its own
// (PanelGlyphs.h), so that a folder such as "Łódź Kurs" reads as it is named;
// drawn into the atlas before the backend uploads it.
void AddPanelFont() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ImFont* font = atlas.AddFontDefault();
    int rects[madeGlyphLast - madeGlyphFirst + 1];
    for (unsigned c = madeGlyphFirst; c <= madeGlyphLast; ++c) {
        rects[c - madeGlyphFirst] = atlas.AddCustomRectFontGlyph(font, static_cast<ImWchar>(c), glyphCellWidth,
                                                                 glyphCellHeight, static_cast<float>(glyphCellWidth));
    }
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    for (unsigned c = madeGlyphFirst; c <= madeGlyphLast; ++c) {
        const ImFontGlyph* base = font->FindGlyphNoFallback(static_cast<ImWchar>(MadeGlyphBase(c)));
        const GlyphCell made =
            MadeGlyph(c, base != nullptr ? CellOfGlyph(*base, pixels, width, height) : GlyphCell{});
        const ImFontAtlasCustomRect& rect = *atlas.GetCustomRectByIndex(rects[c - madeGlyphFirst]);
        for (int y = 0; y < glyphCellHeight; ++y) {
            for (int x = 0; x < glyphCellWidth; ++x) {
                pixels[(rect.Y + y) * width + rect.X + x] = made.At(x, y) ? 255 : 0;
            }
        }
    }
}

}  // namespace
bool InitOverlay(GLFWwindow* window) {
    overlay.window = window;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written to the working directory
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    ImGui::StyleColorsDark();
    // Tighter than ImGui's defaults, so that the panels fit their column.
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(6, 5);
    style.FramePadding = ImVec2(4, 2);
    style.ItemSpacing = ImVec2(6, 3);
    style.ItemInnerSpacing = ImVec2(4, 3);
    style.CellPadding = ImVec2(3, 1);
    style.Alpha = 0.92f;
    style.WindowMinSize = ImVec2(32, 8);  // a closed panel is its title bar alone
    AddPanelFont();
    if (!ImGui_ImplGlfw_InitForOpenGL(window, false)) {
        ImGui::DestroyContext();
        return false;
    }
    // GLSL 1.50 works on a compatibility and on a 3.2+ core context alike.
    if (!ImGui_ImplOpenGL3_Init("#version 150") || !ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        ImGui_ImplGlfw_Shutdown();
        ImGui::DestroyContext();
        return false;
    }
    UseNearestFontSampling();
    overlay.initialized = true;
    overlay.shown = true;
    return true;
}

void ShutdownOverlay() {
    if (!overlay.initialized) {
        return;
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    overlay.initialized = false;
}

bool OverlayShown() { return overlay.initialized && overlay.shown; }

void ToggleOverlay() { overlay.shown = !overlay.shown; }

void OpenInspectorPanel() { OpenOverlayPanel(OverlayPanel::Inspector); }

void OpenOverlayPanel(OverlayPanel panel) { overlay.open[static_cast<int>(panel)] = true; }

bool OverlayPanelOpen(OverlayPanel panel) { return overlay.open[static_cast<int>(panel)]; }

void DrawOverlay(const OverlayDisplay& display, double now) {
    if (!OverlayShown()) {
        return;
    }
    LayOut(display, now);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void SettleOverlay(const OverlayDisplay& display, double now) {
    if (!OverlayShown()) {
        return;
    }
    for (int k = 0; k < 2; ++k) {
        LayOut(display, now);
    }
}

bool OverlayWantsMouse() { return OverlayShown() && ImGui::GetIO().WantCaptureMouse; }

bool OverlayIsAt(double x, double y) {
    if (!OverlayShown()) {
        return false;
    }
    const auto inside = [x, y](const OverlayRect& r) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; };
    return inside(overlay.columnRect) ||
        std::any_of(std::begin(overlay.windowRects), std::end(overlay.windowRects), inside);
}

bool OverlayWantsKeyboard() { return OverlayShown() && ImGui::GetIO().WantCaptureKeyboard; }

OverlayRect OverlayControlRect(OverlayControl control) { return overlay.controlRects[static_cast<int>(control)]; }

OverlayRect OverlayPanelRect(OverlayPanel panel) { return overlay.windowRects[static_cast<int>(panel)]; }

OverlayScrollRegion OverlayShaderLinesRegion() { return overlay.shaderLines; }

void ExpandShaderErrorFolds(bool expand) { overlay.expandShaderFolds = expand; }

void OverlayOnKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (overlay.initialized) {
        ImGui_ImplGlfw_KeyCallback(window, key, scancode, action, mods);
    }
}

void OverlayOnChar(GLFWwindow* window, unsigned int codepoint) {
    if (overlay.initialized) {
        ImGui_ImplGlfw_CharCallback(window, codepoint);
    }
}

void OverlayOnScroll(GLFWwindow* window, double dx, double dy) {
    if (overlay.initialized) {
        ImGui_ImplGlfw_ScrollCallback(window, dx, dy);
    }
}

void OverlayOnCursorPos(double x, double y) {
    overlay.pointer.inside = true;
    overlay.pointer.x = x;
    overlay.pointer.y = y;
}

void OverlayOnCursorLeft() { overlay.pointer.inside = false; }

void OverlayOnMouseButton(int button, int action) {
    if (button < 0 || button >= mouseButtons) {
        return;
    }
    overlay.pointer.held[button] = action == GLFW_PRESS;
    if (action == GLFW_PRESS) {
        overlay.pointer.pressedSinceFrame[button] = true;
    }
}
