#pragma once
// The byte strings of the terminal in use, as the screen writer sends them: it knows no
// terminal itself (the driver fills these from terminfo).

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct TerminalCodes {
    std::function<std::string(int row, int col)> moveTo;  // required
    std::function<std::string(int col)> moveToColumn;     // optional, on the same row
    // Optional relative moves: n rows up or down, n columns right, one column left, column 0.
    // Up and down are used only where they cross no margin of the scrolling region.
    std::function<std::string(int n)> cursorUp, cursorDown, cursorRight;
    std::string cursorLeft, carriageReturn;
    // Optional: one row down in fewer bytes than cursorDown(1) (a line feed, where output
    // processing leaves it alone). It would scroll at the region's bottom row, so it is used
    // only above it.
    std::string cursorDownOne;
    // Both optional; without them rows are never scrolled. scrollRegion leaves the cursor
    // where the terminal likes (xterm: home), so the writer moves it afterwards.
    std::function<std::string(int top, int bottom)> scrollRegion;
    std::string scrollForward;  // at the region's bottom row: its rows move up one
    std::string scrollReverse;  // at the region's top row: its rows move down one
    // Optional: the region's rows move up (down) n rows wherever the cursor is, which stays.
    std::function<std::string(int n)> scrollUp, scrollDown;
    // Optional, for a terminal that said it has them (set by useLeftRightMargins): left and
    // right margins, inside which the region's rows scroll while the columns beside them stay.
    // Setting them, or marginsReset (the whole width again), moves the cursor where the
    // terminal likes; inside them a line feed, carriage return and the relative moves keep to
    // them, and writing at the right one wraps there.
    std::function<std::string(int left, int right)> leftRightMargins;
    std::string marginsReset;
    // Optional: blanks `count` cells from the cursor on, which stays where it is (ECH). Used
    // only with backColorErase, so that the blanks take the background in force.
    std::function<std::string(int count)> eraseChars;
    // Optional, for a terminal that showed it has it (set by useRepeat): the last character
    // written, `count` times more (REP). Used for no character of the alternate set, and
    // without unicode only for ASCII ones.
    std::function<std::string(int count)> repeatLast;
    std::string resetStyle;   // default colours, no attributes, normal character set
    std::string clearScreen;  // blanks in the current (after resetStyle: default) colours

    // How each attribute byte is shown: a style in full is attrReset, the string of each
    // flag bit set, then its colours' strings (-1: none); between two styles with the same
    // flags only the colour strings that differ are sent. Indices into the small tables below
    // rather than strings of their own, so that every reader carries a few hundred bytes
    // instead of 256 sets of strings.
    struct Style {
        std::int8_t fgColour = -1, bgColour = -1;
        std::uint8_t flags = 0;  // bit i: flagCodes[i] (bold, reverse, ...)
    };
    std::array<Style, 256> styles{};
    std::string attrReset;  // attributes off (it may leave the colours as they are)
    std::array<std::string, 2> flagCodes;
    std::array<std::string, 16> fgCodes, bgCodes;
    // The bytes of each CP437 byte's glyph, and whether it needs the alternate character set.
    struct GlyphText {
        char bytes[7] = {};
        std::uint8_t size = 0;
        GlyphText& operator=(std::string_view s)
        {
            size = static_cast<std::uint8_t>(std::min(s.size(), sizeof bytes));
            std::copy_n(s.data(), size, bytes);
            return *this;
        }
        std::string_view view() const { return {bytes, size}; }
    };
    std::array<GlyphText, 256> glyphs;  // 7 bytes at most: a UTF-8 character, an ACS byte
    std::array<bool, 256> glyphAlt{};
    std::string altOn, altOff;
    // The terminal takes UTF-8: a glyph beyond CP437 is sent as its characters, and a wide
    // one fills two cells. Otherwise each such cell shows '?'.
    bool unicode = false;
    // Rows that scrolling brings in are blanks in the current background colour (bce);
    // otherwise the writer takes them as unknown.
    bool backColorErase = false;
    // Auto margins without the newline glitch: writing the bottom-right cell would scroll the
    // whole screen, so that cell is never written.
    bool avoidLastCell = false;
};

}  // namespace platform
