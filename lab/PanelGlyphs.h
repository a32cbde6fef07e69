// The letters of Latin Extended-A (U+0100..U+017F: Ł, ź, ő, š, ...) for the
// panels' font. That font, ImGui's own pixel font, has ASCII and Latin-1
// alone, so a folder named "Łódź Kurs" showed as "?ód? Kurs". Each letter is
// made here from a letter the font has, in the font's 7x13 cell, and a mark
// above or below it, a stroke, or pixels of its own. No ImGui: the cells are
// rows of bits, the font's letters read into them by the overlay.
#pragma once

#include <string>
#include <vector>

constexpr int glyphCellWidth = 7;
constexpr int glyphCellHeight = 13;  // the font's line: letters' tops at row 3 (capitals) or 5 (x-height)

// A letter's pixels: bit (glyphCellWidth - 1 - x) of rows[y] is the pixel x,
// y from the cell's top left.
struct GlyphCell {
    unsigned char rows[glyphCellHeight] = {};

    bool At(int x, int y) const { return (rows[y] >> (glyphCellWidth - 1 - x)) & 1u; }
    void Set(int x, int y) { rows[y] = static_cast<unsigned char>(rows[y] | (1u << (glyphCellWidth - 1 - x))); }
};
bool operator==(const GlyphCell& a, const GlyphCell& b);

constexpr unsigned madeGlyphFirst = 0x100;
constexpr unsigned madeGlyphLast = 0x17F;

// The font's letter a made letter is drawn from ('L' for Ł, 'z' for ź), 0
// outside madeGlyphFirst..madeGlyphLast.
unsigned MadeGlyphBase(unsigned codepoint);

// The made letter from its base's cell as the font draws it.
GlyphCell MadeGlyph(unsigned codepoint, const GlyphCell& base);

// Whether the panels' font shows the codepoint as itself: the font's own
// printable ASCII and Latin-1, and the made letters; anything else is drawn
// as '?'.
bool PanelFontShows(unsigned codepoint);

// The codepoints of UTF-8 text, a byte that starts no whole sequence as U+FFFD.
std::vector<unsigned> TextCodepoints(const std::string& text);
