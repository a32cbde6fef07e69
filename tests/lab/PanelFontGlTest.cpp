// The panels' font as the Lab's start-up builds it: every letter of Latin
// Extended-A has a glyph of its own (not the '?' a missing one is drawn
// as), made from the font's own letters and unlike each of them and each
// other; the panel's line for a course in "Łódź Kurs" finds every glyph.
#include "LabShaderFile.h"
#include "LabTestSupport.h"
#include "PanelGlyphs.h"
#include "PanelRows.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// A glyph's pixels in the atlas, placed by its box, as text.
std::string Pixels(const ImFontGlyph& glyph) {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    std::string text(glyphCellWidth * glyphCellHeight, '.');
    const int u0 = static_cast<int>(glyph.U0 * width + 0.5f);
    const int v0 = static_cast<int>(glyph.V0 * height + 0.5f);
    const int u1 = static_cast<int>(glyph.U1 * width + 0.5f);
    const int v1 = static_cast<int>(glyph.V1 * height + 0.5f);
    for (int v = v0; v < v1; ++v) {
        for (int u = u0; u < u1; ++u) {
            const int x = u - u0 + static_cast<int>(glyph.X0);
            const int y = v - v0 + static_cast<int>(glyph.Y0);
            if (x >= 0 && x < glyphCellWidth && y >= 0 && y < glyphCellHeight && pixels[(v * width + u) * 4 + 3] >= 128) {
                text[y * glyphCellWidth + x] = '#';
            }
        }
    }
    return text;
}

std::string Name(unsigned codepoint) {
    char name[8];
    std::snprintf(name, sizeof name, "U+%04X", codepoint);
    return name;
}

TEST(PanelFont, EveryLetterOfLatinExtendedAIsALetterOfItsOwn) {
    ASSERT_NE(StartLabWith({}), nullptr);
    const ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
    std::map<std::string, unsigned> seen;
    for (unsigned c = 0x21; c <= 0xFF; ++c) {
        // Not the controls 0x80..0x9F, where the font keeps a code page's
        // letters (š at 0x9A) that no text of ours is decoded to.
        const ImFontGlyph* glyph = c >= 0x80 && c <= 0x9F ? nullptr : font.FindGlyphNoFallback(static_cast<ImWchar>(c));
        if (glyph != nullptr) {
            seen.emplace(Pixels(*glyph), c);  // the font's own, '?' among them
        }
    }
    ASSERT_GT(seen.size(), 150u);
    for (unsigned c = madeGlyphFirst; c <= madeGlyphLast; ++c) {
        const ImFontGlyph* glyph = font.FindGlyphNoFallback(static_cast<ImWchar>(c));
        ASSERT_NE(glyph, nullptr) << Name(c);
        EXPECT_EQ(glyph->AdvanceX, font.FindGlyph('A')->AdvanceX) << Name(c);
        const auto [other, fresh] = seen.emplace(Pixels(*glyph), c);
        EXPECT_TRUE(fresh) << Name(c) << " is drawn as " << Name(other->second);
    }
}

TEST(PanelFont, ThePanelsLineForAFolderNamedBeyondAsciiFindsEveryGlyph) {
    ASSERT_NE(StartLabWith({}), nullptr);
    const ImFont& font = *ImGui::GetIO().Fonts->Fonts[0];
    for (const char* folder : {"/home/ola/Grafik \xc3\x9c" "bung", "/home/ola/\xc5\x81\xc3\xb3\x64\xc5\xba Kurs"}) {
        const LabShaderFile file{folder, std::string(folder) + "/Kelmira.glsl", true};
        const std::string line = ShaderFilePlaceLine(file);
        for (unsigned c : TextCodepoints(line)) {
            EXPECT_NE(font.FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr) << Name(c) << " in " << line;
        }
    }
}

}  // namespace
