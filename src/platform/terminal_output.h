#pragma once
// The bytes of each step of writing an update (a move, a style, margins, a region, a scroll, a
// cell or a run of cells) and the state of the terminal they leave: where the cursor is, the
// style and character set in force, the margins and the scrolling region.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/glyph.h"
#include "platform/screen_buffer.h"
#include "platform/shown_screen.h"
#include "platform/terminal_codes.h"

namespace platform {

// A plain struct, copied whole for another way of writing an update.
struct TerminalState {
    int cursorY = -1, cursorX = -1;         // -1: unknown
    int regionTop = -1, regionBottom = -1;  // the scrolling region; -1: unknown
    int marginLeft = -1, marginRight = -1;  // narrower left/right margins in force; -1: none
    // Cleared by a character beyond CP437, whose width the terminal may see otherwise: until
    // the next absolute move, no move relative to the cursor.
    bool relativeMoves = false;
    bool alt = false;                        // the alternate character set in force
    int style = -1;                          // attribute in force; -1: unknown
    std::size_t sgrEnd = std::string::npos;  // the bytes end here in an SGR sequence of ours
};

class TerminalOutput {
public:
    explicit TerminalOutput(TerminalCodes&& codes);

    TerminalCodes& codes() { return codes_; }
    const TerminalCodes& codes() const { return codes_; }
    std::string& bytes() { return out_; }
    TerminalState& state() { return state_; }
    const TerminalState& state() const { return state_; }
    // Bytes of the shortest move along a row there can be.
    std::size_t shortestMove() const { return shortestMove_; }

    // A new update's bytes begin.
    void begin()
    {
        out_.clear();
        state_.sgrEnd = std::string::npos;
    }
    // Whatever the terminal had, the screen is cleared in the default colours, the whole screen
    // the region and no margins narrower.
    void resetScreen(int width, int height);

    std::string moveBytes(int y, int x, bool* absolute = nullptr) const;
    std::size_t moveCost(int y, int x) const
    {
        return state_.cursorY == y && state_.cursorX == x ? 0 : moveBytes(y, x).size();
    }
    void moveTo(int y, int x);
    void setStyle(std::uint8_t attr);

    bool marginsNarrow() const { return state_.marginLeft >= 0; }
    // Cells from fromX on lie right of the narrower margins: written as without them. (From
    // the left a run would go on into them, and wrap at the right one.)
    bool pastMargins(int fromX) const { return fromX > state_.marginRight; }
    void setMargins(int left, int right);
    // Cells fromX..toX are about to be written: narrower margins would wrap them.
    void fitMargins(int fromX, int toX)
    {
        if (marginsNarrow() && !pastMargins(fromX) &&
            (fromX < state_.marginLeft || toX > state_.marginRight))
            setMargins(0, width_ - 1);
    }
    // The region and margins of the scroll, and the scroll. The region stays set afterwards:
    // the next scroll of the same band (the next line down) needs none, and nothing else
    // written depends on it.
    void scroll(const Scroll& s);
    // The bytes setting the region and margins of `s` would take now.
    std::size_t settingCost(const Scroll& s) const;

    // A blank that erasing the cell shows as such (with bce, in the background in force).
    bool erasedBlank(Cell c) const { return c.ch == ' ' && codes_.styles[c.attr].flags == 0; }
    bool glyphAlt(Glyph g) const { return g < kGlyphUnicode && codes_.glyphAlt[g]; }
    std::string_view glyphBytes(Glyph g);

    // The cursor is at (y, x) in the colours and character set of c, with the next column on
    // the same line: c goes out as its bytes alone (putInRun).
    bool continuesRun(Cell c, int y, int x) const
    {
        const Glyph g = c.ch;
        return y == state_.cursorY && x == state_.cursorX &&
               static_cast<int>(c.attr) == state_.style && g < kGlyphUnicode &&
               codes_.glyphAlt[g] == state_.alt && x + 1 < width_ &&
               (!marginsNarrow() || (x >= state_.marginLeft && x < state_.marginRight) ||
                pastMargins(x));
    }
    void putInRun(Cell c)
    {
        const TerminalCodes::GlyphText& t = codes_.glyphs[c.ch];
        if (t.size == 1)
            out_.push_back(t.bytes[0]);
        else
            out_.append(t.bytes, t.size);
        ++state_.cursorX;
    }
    // The cell at (y, x), moving there and setting its style and character set as needed.
    void putCell(Cell c, int y, int x);
    // From (y, x), which continuesRun: the cells of `from` that go on in the same style and
    // character set, up to a gap of cells shown already (in `to`, unless `stale`), `last`,
    // where the run would wait to wrap, two blanks alike (which erasing may take) or a run of
    // one glyph (which the terminal's repeat may take); `only` >=
    // 0 keeps to that style. Each cell written goes into `to`. Returns the column after them.
    int putRun(const Cell* from, Cell* to, int x, int last, bool stale, int only);

private:
    void appendSgr(std::string_view code);
    bool crossesNoMargin(int fromY, int toY) const;

    TerminalCodes codes_;
    std::size_t shortestMove_;
    int width_ = 0;
    TerminalState state_;
    std::string out_;
    std::string unicodeBytes_;  // glyphBytes of the last glyph beyond CP437
};

}  // namespace platform
