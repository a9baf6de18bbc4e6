// Data text drawn into a row: character sets, wide characters and combining marks at the
// edges of the window, tabs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/draw_buffer.h"
#include "platform/glyph.h"

namespace {

using platform::Charset;

// The row as a Unicode terminal shows it, each cell between bars so that a wide character's
// two cells read "|中|" with nothing in its right half: "|中||".
std::string cells(const TDrawBuffer& b, int n)
{
    // The opening bar plus one after each cell gives n + 1 bars, so an empty right half still
    // shows as two bars side by side.
    std::string s = "|";
    for (int i = 0; i < n; ++i) {
        platform::appendGlyphUtf8(s, b.data[i].ch);
        s += "|";
    }
    return s;
}

struct Case {
    const char* name;
    // A std::string and not a char pointer, so that the case with a NUL inside keeps the bytes
    // after it.
    std::string text;
    TextStyle style;
    // Both count columns, not characters: skip is how many columns are scrolled off to the left,
    // width how many the window shows.
    int skip, width;
    std::string expected;  // `width` cells
    int drawn;             // what moveText returns
};

TEST(DrawText, ShownCharactersAtTheWindowEdges)
{
    // The second value is the tab width; 0 keeps a tab as a single glyph instead of expanding it.
    const TextStyle utf8{Charset::Utf8, 0};
    const TextStyle latin1{Charset::Latin1, 0};
    const TextStyle cp437{Charset::Cp437, 0};
    // The literal is split because a b straight after \xAD would be read as another hex digit.
    const std::string wide = "a\xE4\xB8\xAD"
                             "b";  // a, U+4E2D (two cells), b
    // Dots are cells the text did not reach. Cut on the left with skip 2, the wide character fills
    // columns 1 and 2, so its right half becomes a blank, b follows and one dot remains: 2 drawn.
    // In "tab scrolled into", the tab covers columns 1 to 7 and b is at 8; a window from 3 shows
    // five blanks and b, so 6.
    const std::vector<Case> cases = {
        {"CP437 bytes", "Caf\x82", cp437, 0, 5, "|C|a|f|é|.|", 4},
        {"UTF-8 accents", "Caf\xC3\xA9 \xE2\x80\x94 \xC2\xA3", utf8, 0, 8, "|C|a|f|é| |—| |£|", 8},
        {"Latin-1 and Windows-1252", "Caf\xE9 \x80\x96", latin1, 0, 7, "|C|a|f|é| |€|–|", 7},
        {"wide whole", wide, utf8, 0, 5, "|a|中||b|.|", 4},
        {"wide cut by the right edge", wide, utf8, 0, 2, "|a| |", 2},
        {"wide cut by the left edge", wide, utf8, 2, 3, "| |b|.|", 2},
        {"wide just inside after scrolling", wide, utf8, 1, 3, "|中||b|", 3},
        {"combining mark with its base", "e\xCC\x81x", utf8, 0, 3, "|é|x|.|", 2},
        {"a mark Latin-1 has no letter for", "x\xCC\x81\xCC\xA3", utf8, 0, 2,
         "|x\xCC\x81\xCC\xA3|.|", 1},
        {"combining mark in the last column",
         "ab"
         "x\xCC\x81"
         "c",
         utf8, 0, 3, "|a|b|x\xCC\x81|", 3},
        {"combining mark whose base is scrolled off", "e\xCC\x81x", utf8, 1, 2, "|x|.|", 1},
        {"combining mark at the start", "\xCC\x81x", utf8, 0, 3, "| ́|x|.|", 2},
        {"invalid bytes one cell each",
         "a\xFF\xE2\x82"
         "b",
         utf8, 0, 5, "|a|\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD|b|", 5},
        {"hidden format characters",
         "\xEF\xBB\xBF"
         "a\xE2\x80\xAE"
         "b",
         utf8, 0, 3, "|a|b|.|", 2},
        {"controls as CP437 glyphs", "\t\x1b\xC2\x9B", utf8, 0, 3, "|○|←|¢|", 3},
        {"tab expanded", "a\tb", TextStyle{Charset::Cp437, 4}, 0, 6, "|a| | | |b|.|", 5},
        {"tab stops count shown columns", "\xE4\xB8\xAD\tb", TextStyle{Charset::Utf8, 4}, 0, 6,
         "|中|| | |b|.|", 5},
        {"tab scrolled into", "a\tb", TextStyle{Charset::Cp437, 8}, 3, 7, "| | | | | |b|.|", 6},
        {"tab kept as a glyph", "a\tb", cp437, 0, 3, "|a|○|b|", 3},
        {"scrolled past the end", "abc", utf8, 5, 2, "|.|.|", 0},
        {"NUL ends the text", std::string("ab\0cd", 5), utf8, 0, 4, "|a|b|.|.|", 2},
    };
    for (const Case& c : cases) {
        TDrawBuffer b;
        // Filling the row first makes untouched cells recognisable by both glyph and attribute.
        b.moveChar(0, '.', 0x07, c.width);
        const int drawn = b.moveText(0, c.text, c.style, 0x1E, c.skip, c.width);
        EXPECT_EQ(cells(b, c.width), c.expected) << c.name;
        EXPECT_EQ(drawn, c.drawn) << c.name;
        // The first cell takes the text's attribute as soon as anything is drawn, even a blank
        // from a cut character, and keeps the fill's when nothing is.
        EXPECT_EQ(b.data[0].attr, drawn > 0 ? 0x1E : 0x07) << c.name;
    }
}

TEST(DrawText, ColumnsOfAText)
{
    // The UTF-8 text measures 1 + 2 + 1 = 4, as the mark adds no column. Read as CP437, the same
    // seven bytes are seven columns.
    EXPECT_EQ(textColumns("abc", TextStyle{}), 3);
    EXPECT_EQ(textColumns("a\xE4\xB8\xAD"
                          "e\xCC\x81",
                          TextStyle{Charset::Utf8, 0}),
              4);
    EXPECT_EQ(textColumns("a\xE4\xB8\xAD"
                          "e\xCC\x81",
                          TextStyle{Charset::Cp437, 0}),
              7);
    EXPECT_EQ(textColumns("\t\t", TextStyle{Charset::Cp437, 8}), 16);
    // With stops every 3 columns, the tab after "ab" fills only column 2, so c lands at 3 and the
    // total is 4.
    EXPECT_EQ(textColumns("ab\tc", TextStyle{Charset::Cp437, 3}), 4);
}

}  // namespace
