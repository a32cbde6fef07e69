// The panels' letters of Latin Extended-A, made from the font's own: on
// stand-in letters shaped as the font's are (capitals from row 3, the
// x-height from row 5, ascenders, descenders, i's and j's dots), every made
// letter keeps its base's body, differs from its base and from every other
// letter made from that base; a few drawn as they must be. And the panel's
// line for a course in a folder named beyond ASCII has no letter the font
// would draw as '?'.
#include "LabShaderFile.h"
#include "PanelGlyphs.h"
#include "PanelRows.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int xHeight = 5;
constexpr int baseline = 10;

// A stand-in letter in the font's proportions: a stem, a foot, and a
// pattern of the letter's own in the row above the foot (the strokes made
// letters add are left of the stem and above that row).
GlyphCell StandIn(unsigned letter) {
    GlyphCell cell;
    const bool capital = std::isupper(static_cast<int>(letter)) != 0;
    const std::string ascenders = "bdfhklt";
    const std::string descenders = "gjpqy";
    const int top = capital ? 3 : (ascenders.find(static_cast<char>(letter)) != std::string::npos ? 2 : xHeight);
    const int bottom = descenders.find(static_cast<char>(letter)) != std::string::npos ? 12 : baseline;
    for (int y = top; y <= bottom; ++y) {
        cell.Set(1, y);
    }
    for (int x = 1; x <= 5; ++x) {
        cell.Set(x, baseline);
    }
    for (int x = 2; x < glyphCellWidth; ++x) {
        if ((letter >> (x - 2)) & 1u) {
            cell.Set(x, baseline - 1);
        }
    }
    if (letter == 'i' || letter == 'j') {
        cell.Set(3, 2);  // the dot
    }
    return cell;
}

std::string Drawn(const GlyphCell& cell) {
    std::string text;
    for (int y = 0; y < glyphCellHeight; ++y) {
        for (int x = 0; x < glyphCellWidth; ++x) {
            text += cell.At(x, y) ? '#' : '.';
        }
        text += '\n';
    }
    return text;
}

std::string Name(unsigned codepoint) {
    char name[8];
    std::snprintf(name, sizeof name, "U+%04X", codepoint);
    return name;
}

TEST(PanelGlyphs, EveryLetterOfTheRangeIsMadeFromALetterTheFontHas) {
    for (unsigned c = madeGlyphFirst; c <= madeGlyphLast; ++c) {
        const unsigned base = MadeGlyphBase(c);
        EXPECT_TRUE(base < madeGlyphFirst && std::isalpha(static_cast<int>(base)) != 0) << Name(c);
        EXPECT_TRUE(PanelFontShows(c)) << Name(c);
    }
    EXPECT_EQ(MadeGlyphBase(madeGlyphFirst - 1), 0u);
    EXPECT_EQ(MadeGlyphBase(madeGlyphLast + 1), 0u);
    EXPECT_FALSE(PanelFontShows(madeGlyphLast + 1));
    EXPECT_FALSE(PanelFontShows(0x7F));  // a control
}

TEST(PanelGlyphs, EachKeepsItsBasesBodyAndDiffersFromItsBaseAndItsSiblings) {
    // The letters drawn whole, and those that keep the x-height alone, are
    // not their base with something added.
    const std::vector<unsigned> ownShapes = {0x131, 0x132, 0x133, 0x138, 0x152, 0x153, 0x17F};
    std::map<unsigned, std::map<std::string, unsigned>> byBase;
    for (unsigned c = madeGlyphFirst; c <= madeGlyphLast; ++c) {
        const unsigned base = MadeGlyphBase(c);
        const GlyphCell from = StandIn(base);
        const GlyphCell made = MadeGlyph(c, from);
        EXPECT_FALSE(made == from) << Name(c) << "\n" << Drawn(made);
        bool ownShape = false;
        for (unsigned own : ownShapes) {
            ownShape = ownShape || own == c;
        }
        if (!ownShape) {
            // Below the x-height (where the marks above never reach) the base is all there.
            for (int y = xHeight; y < glyphCellHeight; ++y) {
                for (int x = 0; x < glyphCellWidth; ++x) {
                    EXPECT_TRUE(!from.At(x, y) || made.At(x, y)) << Name(c) << " at " << x << "," << y << "\n"
                                                                 << Drawn(made);
                }
            }
        }
        const auto [sibling, fresh] = byBase[base].emplace(Drawn(made), c);
        EXPECT_TRUE(fresh) << Name(c) << " looks like " << Name(sibling->second) << "\n" << Drawn(made);
    }
}

TEST(PanelGlyphs, MarksSitWhereTheFontPutsItsOwn) {
    const GlyphCell z = StandIn('z');
    const GlyphCell zAcute = MadeGlyph(0x17A, z);  // ź: above the x-height, one row clear
    EXPECT_EQ(zAcute.rows[xHeight - 1], 0);
    EXPECT_NE(zAcute.rows[xHeight - 2], 0);
    const GlyphCell Z = StandIn('Z');
    const GlyphCell ZDot = MadeGlyph(0x17B, Z);  // Ż: above the capital
    EXPECT_EQ(ZDot.rows[2], 0);
    EXPECT_NE(ZDot.rows[1], 0);
    // ı and ĳ's kin: i's dot goes under a mark and in ı, stays in į.
    const GlyphCell i = StandIn('i');
    EXPECT_FALSE(MadeGlyph(0x131, i).At(3, 2));
    EXPECT_TRUE(MadeGlyph(0x12F, i).At(3, 2));
    // ą's ogonek and ş's cedilla under the baseline.
    const GlyphCell aOgonek = MadeGlyph(0x105, StandIn('a'));
    EXPECT_NE(aOgonek.rows[baseline + 1] | aOgonek.rows[baseline + 2], 0);
    const GlyphCell sCedilla = MadeGlyph(0x15F, StandIn('s'));
    EXPECT_NE(sCedilla.rows[baseline + 1], 0);
    // Ł's stroke crosses its stem: pixels on both sides of it.
    const GlyphCell L = StandIn('L');
    const GlyphCell LStroke = MadeGlyph(0x141, L);
    bool left = false;
    bool right = false;
    for (int y = 3; y <= baseline - 1; ++y) {
        left = left || (LStroke.At(0, y) && !L.At(0, y));
        right = right || (LStroke.At(2, y) && !L.At(2, y));
    }
    EXPECT_TRUE(left && right) << Drawn(LStroke);
}

TEST(TextCodepoints, DecodesUtf8AndMarksBrokenBytes) {
    const struct {
        const char* text;
        std::vector<unsigned> codepoints;
    } cases[] = {
        {"Kurs", {'K', 'u', 'r', 's'}},
        {"\xc5\x81\xc3\xb3\x64\xc5\xba", {0x141, 0xF3, 'd', 0x17A}},  // Łódź
        {"\xe2\x82\xac!", {0x20AC, '!'}},
        {"a\xc5", {'a', 0xFFFD}},           // cut short
        {"\xc0\xaf", {0xFFFD, 0xFFFD}},     // an overlong '/'
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextCodepoints(c.text), c.codepoints) << c.text;
    }
}

// The panel's head line for a course unpacked into such folders, on either
// system, found or not: every letter is one the font shows.
TEST(PanelGlyphs, TheShaderFileLineOfAFolderNamedBeyondAsciiHasNoQuestionMark) {
    const char* const folders[] = {
        "C:\\Users\\Ola\\Desktop\\Grafik \xc3\x9c" "bung",      // Übung
        "C:\\Users\\Ola\\Desktop\\\xc5\x81\xc3\xb3\x64\xc5\xba Kurs",  // Łódź
        "/home/ola/\xc5\x81\xc3\xb3\x64\xc5\xba Kurs",
        "/home/ola/Cvi\xc4\x8d" "en\xc3\xad \xc5\xa0" "kola",  // Cvičení Škola
        "/home/ola/Kurs \xc5\x91\xc5\xb1 \xc4\x9f\xc4\xb1",   // őű ğı
    };
    for (const char* folder : folders) {
        for (bool found : {true, false}) {
            const bool windows = folder[0] == 'C';
            const LabShaderFile file{folder, std::string(folder) + (windows ? "\\" : "/") + "Kelmira.glsl", found};
            const std::string line = ShaderFilePlaceLine(file);
            EXPECT_EQ(line.find('?'), std::string::npos) << line;
            for (unsigned c : TextCodepoints(line)) {
                EXPECT_TRUE(PanelFontShows(c)) << Name(c) << " in " << line;
            }
        }
    }
}

}  // namespace
