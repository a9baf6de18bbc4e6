#pragma once
// A small terminal of our own for the screen writer's tests and its fuzz target: it takes the
// bytes the writer sends and keeps the cells a VT-like terminal (xterm, as to margins) would
// show. It understands only the codes those tests give the writer, and it records a fault,
// rather than guessing, where terminals differ: a move relative to a cursor that waits to
// wrap, a wide character that does not fit before the margin, a byte it does not know.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/glyph.h"
#include "platform/screen_buffer.h"
#include "platform/screen_writer.h"

namespace test {

// Codes the model understands: moves, the region, erasing, made-up colours (ESC [ n f and
// ESC [ n b, flag 0 ESC [ k; attribute bits: foreground 0-3, background 4-6, bit 7 the flag,
// whose style must be set whole), printable ASCII as itself, glyph 0xC4 as 'q' in the
// alternate set and every other glyph as '?'.
platform::TerminalCodes fakeCodes();
// The same with the colours as SGR sequences (ESC [ n m, flag 0 SGR 7), relative moves and
// counted scrolls.
platform::TerminalCodes ansiCodes();

// Colours as the terminal shows them (-1: its default colours) and attribute flags (bit 0:
// SGR 7 or the made-up ESC [ k, bit 1: SGR 1).
struct Rendition {
    int fg = -1, bg = -1;
    unsigned flags = 0;
    bool operator==(const Rendition&) const = default;
};

// What writing the last column (or the right margin, from inside the margins) does.
enum class LastColumn {
    Waits,  // auto margins with the newline glitch (xterm): the cursor stays, waiting to wrap
    Wraps,  // auto margins without it: the cursor wraps at once, scrolling on the bottom row
    Stays,  // no auto margins: the cursor stays, and the next character overwrites the cell
};

class ModelTerminal {
public:
    ModelTerminal(int width, int height);

    // What kind of terminal it is; changed before the first bytes.
    bool unicode = false;
    bool backColorErase = true;
    LastColumn lastColumn = LastColumn::Waits;
    // ESC [ n b repeats the last character written n times more (REP), rather than being one of
    // the made-up colour codes.
    bool repeats = false;
    // How the codes under test show an attribute; by default the made-up codes of the tests:
    // foreground bits 0-3, background 4-6, bit 7 flag 0.
    std::function<Rendition(std::uint8_t attr)> rendition = fakeRendition;
    // Bytes of the alternate character set and the glyphs they show; any other letter there
    // shows something no buffer holds.
    std::map<char, platform::Glyph> altGlyphs{{'q', 0xC4}};

    static Rendition fakeRendition(std::uint8_t attr);

    void apply(std::string_view bytes);
    // Whether it shows `want` cell for cell, and no fault came up. With the last cell left out
    // (auto margins without the newline glitch) the bottom-right cell may show anything, and a
    // wide character in the last two cells shows as a blank.
    bool shows(const platform::ScreenBuffer& want, bool lastCellLeftOut = false) const;
    // For a failed check: the fault, the rows shown and the first cells that differ.
    std::string describe(const platform::ScreenBuffer& want, bool lastCellLeftOut = false) const;
    const std::string& fault() const { return fault_; }

    // The glyphs shown, and attributes as fakeRendition would give them (default colours as
    // 0); a cell whose contents are unknown shows '~'.
    platform::ScreenBuffer screen() const;
    // Shows `s` (taken through `rendition`), as if something else had written it.
    void paint(const platform::ScreenBuffer& s);
    // A new size: what it shows is unknown, and the scrolling region is the whole screen.
    void resize(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // The cursor, the scrolling region and the left and right margins (inclusive).
    int x = 0, y = 0, top = 0, bottom = 0, left = 0, right = 0;
    bool wrapPending = false;
    Rendition pen;
    bool alt = false;

private:
    struct Shown {
        platform::Glyph ch = ' ';
        Rendition r;
        bool operator==(const Shown&) const = default;
    };
    Shown& at(int cx, int cy) { return cells_[static_cast<std::size_t>(cy) * width_ + cx]; }
    const Shown& at(int cx, int cy) const
    {
        return cells_[static_cast<std::size_t>(cy) * width_ + cx];
    }
    Shown expected(const platform::ScreenBuffer& want, int cx, int cy, bool lastCellLeftOut,
                   bool& any) const;
    void fail(std::string what);
    void csi(std::string_view params, char final);
    void sgr(std::string_view params);
    void fakeColours(char final, int n);
    void put(platform::Glyph g, int cells);
    void combine(char32_t mark);
    void wrap();
    void lineFeed();
    void reverseIndex();
    void scroll(int dir);
    void erase(int row, int from, int to);
    void breakWide(int row, int from, int to);
    bool insideMargins() const { return x >= left && x <= right; }
    void movedAbsolutely();
    bool relativeFromWait(const char* what);

    int width_ = 0, height_ = 0;
    std::vector<Shown> cells_;
    std::string fault_;
    platform::Glyph lastGlyph_ = 0;  // the last character written, for REP; 0: none
    int lastX_ = -1, lastY_ = -1;    // the cell written last, while the cursor has not moved
};

}  // namespace test
