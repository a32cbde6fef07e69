#include "PanelGlyphs.h"

#include "Utf8.h"

#include <algorithm>
#include <cstddef>

bool operator==(const GlyphCell& a, const GlyphCell& b) {
    return std::equal(a.rows, a.rows + glyphCellHeight, b.rows);
}

namespace {

// Marks drawn over the letter's top (those of the font's Latin-1 letters
// where it has them: É's acute, Â's circumflex, Ã's tilde, å's ring), under
// its foot, or beside it; xHeightOnly keeps the letter below the x-height (ı,
// ĸ); drawn letters have pixels of their own alone.
enum class Mark {
    none,
    acute,
    circumflex,
    tilde,
    macron,
    breve,
    dotAbove,
    diaeresis,
    ring,
    doubleAcute,
    caron,
    commaAbove,  // ģ: the g's tail is where a cedilla goes
    apostrophe,  // the caron of ď, ľ, ť and Ľ, beside the letter's top
    cedilla,
    ogonek,
    xHeightOnly,
    drawn,
};

struct Pixel {
    signed char x;
    signed char y;
};

struct MadeLetter {
    unsigned codepoint;
    char base;
    Mark mark;
    Pixel extra[7];  // a stroke or a dot, beside the mark; {0, 0} ends the list
};

const MadeLetter madeLetters[] = {
    {0x0100, 'A', Mark::macron, {}},  // Ā
    {0x0101, 'a', Mark::macron, {}},  // ā
    {0x0102, 'A', Mark::breve, {}},  // Ă
    {0x0103, 'a', Mark::breve, {}},  // ă
    {0x0104, 'A', Mark::ogonek, {}},  // Ą
    {0x0105, 'a', Mark::ogonek, {}},  // ą
    {0x0106, 'C', Mark::acute, {}},  // Ć
    {0x0107, 'c', Mark::acute, {}},  // ć
    {0x0108, 'C', Mark::circumflex, {}},  // Ĉ
    {0x0109, 'c', Mark::circumflex, {}},  // ĉ
    {0x010A, 'C', Mark::dotAbove, {}},  // Ċ
    {0x010B, 'c', Mark::dotAbove, {}},  // ċ
    {0x010C, 'C', Mark::caron, {}},  // Č
    {0x010D, 'c', Mark::caron, {}},  // č
    {0x010E, 'D', Mark::caron, {}},  // Ď
    {0x010F, 'd', Mark::apostrophe, {}},  // ď
    {0x0110, 'D', Mark::none, {{0, 6}, {2, 6}}},  // Đ
    {0x0111, 'd', Mark::none, {{4, 3}, {6, 3}}},  // đ
    {0x0112, 'E', Mark::macron, {}},  // Ē
    {0x0113, 'e', Mark::macron, {}},  // ē
    {0x0114, 'E', Mark::breve, {}},  // Ĕ
    {0x0115, 'e', Mark::breve, {}},  // ĕ
    {0x0116, 'E', Mark::dotAbove, {}},  // Ė
    {0x0117, 'e', Mark::dotAbove, {}},  // ė
    {0x0118, 'E', Mark::ogonek, {}},  // Ę
    {0x0119, 'e', Mark::ogonek, {}},  // ę
    {0x011A, 'E', Mark::caron, {}},  // Ě
    {0x011B, 'e', Mark::caron, {}},  // ě
    {0x011C, 'G', Mark::circumflex, {}},  // Ĝ
    {0x011D, 'g', Mark::circumflex, {}},  // ĝ
    {0x011E, 'G', Mark::breve, {}},  // Ğ
    {0x011F, 'g', Mark::breve, {}},  // ğ
    {0x0120, 'G', Mark::dotAbove, {}},  // Ġ
    {0x0121, 'g', Mark::dotAbove, {}},  // ġ
    {0x0122, 'G', Mark::cedilla, {}},  // Ģ
    {0x0123, 'g', Mark::commaAbove, {}},  // ģ
    {0x0124, 'H', Mark::circumflex, {}},  // Ĥ
    {0x0125, 'h', Mark::circumflex, {}},  // ĥ
    {0x0126, 'H', Mark::none, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}},  // Ħ
    {0x0127, 'h', Mark::none, {{0, 3}, {2, 3}}},  // ħ
    {0x0128, 'I', Mark::tilde, {}},  // Ĩ
    {0x0129, 'i', Mark::tilde, {}},  // ĩ
    {0x012A, 'I', Mark::macron, {}},  // Ī
    {0x012B, 'i', Mark::macron, {}},  // ī
    {0x012C, 'I', Mark::breve, {}},  // Ĭ
    {0x012D, 'i', Mark::breve, {}},  // ĭ
    {0x012E, 'I', Mark::ogonek, {}},  // Į
    {0x012F, 'i', Mark::ogonek, {}},  // į
    {0x0130, 'I', Mark::dotAbove, {}},  // İ
    {0x0131, 'i', Mark::xHeightOnly, {}},  // ı
    {0x0132, 'I', Mark::drawn, {}},  // Ĳ
    {0x0133, 'i', Mark::drawn, {}},  // ĳ
    {0x0134, 'J', Mark::circumflex, {}},  // Ĵ
    {0x0135, 'j', Mark::circumflex, {}},  // ĵ
    {0x0136, 'K', Mark::cedilla, {}},  // Ķ
    {0x0137, 'k', Mark::cedilla, {}},  // ķ
    {0x0138, 'k', Mark::xHeightOnly, {}},  // ĸ
    {0x0139, 'L', Mark::acute, {}},  // Ĺ
    {0x013A, 'l', Mark::acute, {}},  // ĺ
    {0x013B, 'L', Mark::cedilla, {}},  // Ļ
    {0x013C, 'l', Mark::cedilla, {}},  // ļ
    {0x013D, 'L', Mark::apostrophe, {}},  // Ľ
    {0x013E, 'l', Mark::apostrophe, {}},  // ľ
    {0x013F, 'L', Mark::none, {{3, 6}}},  // Ŀ
    {0x0140, 'l', Mark::none, {{5, 6}}},  // ŀ
    {0x0141, 'L', Mark::none, {{0, 8}, {2, 6}, {3, 5}}},  // Ł
    {0x0142, 'l', Mark::none, {{2, 7}, {4, 5}}},  // ł
    {0x0143, 'N', Mark::acute, {}},  // Ń
    {0x0144, 'n', Mark::acute, {}},  // ń
    {0x0145, 'N', Mark::cedilla, {}},  // Ņ
    {0x0146, 'n', Mark::cedilla, {}},  // ņ
    {0x0147, 'N', Mark::caron, {}},  // Ň
    {0x0148, 'n', Mark::caron, {}},  // ň
    {0x0149, 'n', Mark::none, {{0, 2}, {0, 3}}},  // ŉ
    {0x014A, 'N', Mark::none, {{6, 11}, {5, 12}, {4, 12}}},  // Ŋ
    {0x014B, 'n', Mark::none, {{5, 11}, {4, 12}, {3, 12}}},  // ŋ
    {0x014C, 'O', Mark::macron, {}},  // Ō
    {0x014D, 'o', Mark::macron, {}},  // ō
    {0x014E, 'O', Mark::breve, {}},  // Ŏ
    {0x014F, 'o', Mark::breve, {}},  // ŏ
    {0x0150, 'O', Mark::doubleAcute, {}},  // Ő
    {0x0151, 'o', Mark::doubleAcute, {}},  // ő
    {0x0152, 'O', Mark::drawn, {}},  // Œ
    {0x0153, 'o', Mark::drawn, {}},  // œ
    {0x0154, 'R', Mark::acute, {}},  // Ŕ
    {0x0155, 'r', Mark::acute, {}},  // ŕ
    {0x0156, 'R', Mark::cedilla, {}},  // Ŗ
    {0x0157, 'r', Mark::cedilla, {}},  // ŗ
    {0x0158, 'R', Mark::caron, {}},  // Ř
    {0x0159, 'r', Mark::caron, {}},  // ř
    {0x015A, 'S', Mark::acute, {}},  // Ś
    {0x015B, 's', Mark::acute, {}},  // ś
    {0x015C, 'S', Mark::circumflex, {}},  // Ŝ
    {0x015D, 's', Mark::circumflex, {}},  // ŝ
    {0x015E, 'S', Mark::cedilla, {}},  // Ş
    {0x015F, 's', Mark::cedilla, {}},  // ş
    {0x0160, 'S', Mark::caron, {}},  // Š
    {0x0161, 's', Mark::caron, {}},  // š
    {0x0162, 'T', Mark::cedilla, {}},  // Ţ
    {0x0163, 't', Mark::cedilla, {}},  // ţ
    {0x0164, 'T', Mark::caron, {}},  // Ť
    {0x0165, 't', Mark::apostrophe, {}},  // ť
    {0x0166, 'T', Mark::none, {{2, 7}, {4, 7}}},  // Ŧ
    {0x0167, 't', Mark::none, {{1, 7}, {3, 7}}},  // ŧ
    {0x0168, 'U', Mark::tilde, {}},  // Ũ
    {0x0169, 'u', Mark::tilde, {}},  // ũ
    {0x016A, 'U', Mark::macron, {}},  // Ū
    {0x016B, 'u', Mark::macron, {}},  // ū
    {0x016C, 'U', Mark::breve, {}},  // Ŭ
    {0x016D, 'u', Mark::breve, {}},  // ŭ
    {0x016E, 'U', Mark::ring, {}},  // Ů
    {0x016F, 'u', Mark::ring, {}},  // ů
    {0x0170, 'U', Mark::doubleAcute, {}},  // Ű
    {0x0171, 'u', Mark::doubleAcute, {}},  // ű
    {0x0172, 'U', Mark::ogonek, {}},  // Ų
    {0x0173, 'u', Mark::ogonek, {}},  // ų
    {0x0174, 'W', Mark::circumflex, {}},  // Ŵ
    {0x0175, 'w', Mark::circumflex, {}},  // ŵ
    {0x0176, 'Y', Mark::circumflex, {}},  // Ŷ
    {0x0177, 'y', Mark::circumflex, {}},  // ŷ
    {0x0178, 'Y', Mark::diaeresis, {}},  // Ÿ
    {0x0179, 'Z', Mark::acute, {}},  // Ź
    {0x017A, 'z', Mark::acute, {}},  // ź
    {0x017B, 'Z', Mark::dotAbove, {}},  // Ż
    {0x017C, 'z', Mark::dotAbove, {}},  // ż
    {0x017D, 'Z', Mark::caron, {}},  // Ž
    {0x017E, 'z', Mark::caron, {}},  // ž
    {0x017F, 's', Mark::drawn, {}},  // ſ
};
static_assert(sizeof madeLetters / sizeof madeLetters[0] == madeGlyphLast - madeGlyphFirst + 1,
              "a letter for every codepoint of the range");

// The drawn letters' rows, '#' a pixel.
struct DrawnLetter {
    unsigned codepoint;
    const char* rows[glyphCellHeight];
};
const DrawnLetter drawnLetters[] = {
    {0x132, {".......", ".......", ".......", ".#...#.", ".#...#.", ".#...#.", ".#...#.", ".#...#.", ".#...#.",
             ".#.#.#.", ".#..#..", ".......", "......."}},  // Ĳ
    {0x133, {".......", ".......", ".#...#.", ".......", ".......", ".#...#.", ".#...#.", ".#...#.", ".#...#.",
             ".#...#.", ".#...#.", ".....#.", "...##.."}},  // ĳ
    {0x152, {".......", ".......", ".......", "..#####", ".#.#...", "#..#...", "#..####", "#..#...", "#..#...",
             ".#.#...", "..#####", ".......", "......."}},  // Œ
    {0x153, {".......", ".......", ".......", ".......", ".......", ".##.##.", "#..#..#", "#..####", "#..#...",
             "#..#..#", ".##.##.", ".......", "......."}},  // œ
    {0x17F, {".......", ".......", "...###.", "..#....", "..#....", "..#....", "..#....", "..#....", "..#....",
             "..#....", "..#....", ".......", "......."}},  // ſ
};

const MadeLetter* Find(unsigned codepoint) {
    if (codepoint < madeGlyphFirst || codepoint > madeGlyphLast) {
        return nullptr;
    }
    return &madeLetters[codepoint - madeGlyphFirst];
}

// A mark's rows, centred in the cell as the font centres its own.
struct MarkRows {
    int count;
    const char* rows[3];
};

MarkRows RowsOf(Mark mark) {
    switch (mark) {
    case Mark::acute:
    case Mark::commaAbove:
        return {2, {"....#..", "...#..."}};
    case Mark::circumflex:
        return {2, {"...#...", "..#.#.."}};
    case Mark::tilde:
        return {2, {"...#.#.", "..#.#.."}};
    case Mark::macron:
        return {1, {"..###.."}};
    case Mark::breve:
        return {2, {".#...#.", "..###.."}};
    case Mark::dotAbove:
        return {1, {"...#..."}};
    case Mark::diaeresis:
        return {1, {"..#.#.."}};
    case Mark::ring:
        return {3, {"...#...", "..#.#..", "...#..."}};
    case Mark::doubleAcute:
        return {2, {"..#..#.", ".#..#.."}};
    case Mark::caron:
        return {2, {"..#.#..", "...#..."}};
    case Mark::cedilla:
        return {2, {"...#...", "...#..."}};
    default:
        return {0, {}};
    }
}

void SetRow(GlyphCell& cell, int y, const char* row) {
    for (int x = 0; x < glyphCellWidth; ++x) {
        if (row[x] == '#') {
            cell.Set(x, y);
        }
    }
}

int TopRow(const GlyphCell& cell) {
    for (int y = 0; y < glyphCellHeight; ++y) {
        if (cell.rows[y] != 0) {
            return y;
        }
    }
    return 5;  // an empty cell: as if a letter of the x-height were there
}

int RightmostColumn(const GlyphCell& cell, int fromRow, int toRow) {
    int right = glyphCellWidth / 2;
    for (int y = std::max(fromRow, 0); y <= std::min(toRow, glyphCellHeight - 1); ++y) {
        for (int x = 0; x < glyphCellWidth; ++x) {
            if (cell.At(x, y)) {
                right = std::max(right, x);
            }
        }
    }
    return right;
}

constexpr int xHeightRow = 5;    // the top row of a, e, n, x
constexpr int baselineRow = 10;  // the bottom row of every letter without a descender

bool Above(Mark mark) {
    return mark != Mark::none && mark != Mark::apostrophe && mark != Mark::cedilla && mark != Mark::ogonek &&
        mark != Mark::xHeightOnly && mark != Mark::drawn;
}

}  // namespace

unsigned MadeGlyphBase(unsigned codepoint) {
    const MadeLetter* letter = Find(codepoint);
    return letter == nullptr ? 0 : static_cast<unsigned char>(letter->base);
}

GlyphCell MadeGlyph(unsigned codepoint, const GlyphCell& base) {
    const MadeLetter* letter = Find(codepoint);
    if (letter == nullptr) {
        return base;
    }
    GlyphCell cell;
    if (letter->mark == Mark::drawn) {
        for (const DrawnLetter& drawn : drawnLetters) {
            if (drawn.codepoint == codepoint) {
                for (int y = 0; y < glyphCellHeight; ++y) {
                    SetRow(cell, y, drawn.rows[y]);
                }
            }
        }
        return cell;
    }
    cell = base;
    // i and j lose their dot under a mark, as ı and ĸ keep the x-height alone.
    const bool dotted = letter->base == 'i' || letter->base == 'j';
    if (letter->mark == Mark::xHeightOnly || (dotted && Above(letter->mark))) {
        for (int y = 0; y < xHeightRow; ++y) {
            cell.rows[y] = 0;
        }
    }
    const int top = TopRow(cell);
    const MarkRows mark = RowsOf(letter->mark);
    if (Above(letter->mark)) {
        // One row clear between the mark and the letter where the cell has
        // room (the x-height's letters), else from the cell's top.
        const int first = std::max(0, top - 1 - mark.count);
        for (int i = 0; i < mark.count; ++i) {
            SetRow(cell, first + i, mark.rows[i]);
        }
    } else if (letter->mark == Mark::cedilla) {
        for (int i = 0; i < mark.count; ++i) {
            SetRow(cell, baselineRow + 1 + i, mark.rows[i]);
        }
    } else if (letter->mark == Mark::ogonek) {
        const int right = RightmostColumn(cell, baselineRow, baselineRow);
        cell.Set(right, baselineRow + 1);
        cell.Set(std::min(right + 1, glyphCellWidth - 1), baselineRow + 2);
    } else if (letter->mark == Mark::apostrophe) {
        const int x = std::min(RightmostColumn(cell, top, top + 1) + 2, glyphCellWidth - 1);
        cell.Set(x, top);
        cell.Set(x, top + 1);
    }
    for (const Pixel& p : letter->extra) {
        if (p.x == 0 && p.y == 0) {
            break;
        }
        cell.Set(p.x, p.y);
    }
    return cell;
}

bool PanelFontShows(unsigned codepoint) {
    return (codepoint >= 0x20 && codepoint <= 0x7E) || (codepoint >= 0xA0 && codepoint <= 0xFF) ||
        Find(codepoint) != nullptr;
}

std::vector<unsigned> TextCodepoints(const std::string& text) {
    std::vector<unsigned> codepoints;
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            codepoints.push_back(static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        const std::size_t length = Utf8Length(text, at);
        if (length == 0) {
            codepoints.push_back(0xFFFD);
            ++at;
            continue;
        }
        unsigned c = static_cast<unsigned char>(text[at]) & (0x3Fu >> (length - 1));
        for (std::size_t i = 1; i < length; ++i) {
            c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
        }
        codepoints.push_back(c);
        at += length;
    }
    return codepoints;
}
