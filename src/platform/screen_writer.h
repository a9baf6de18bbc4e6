#pragma once
// Works out the bytes that turn what a terminal shows into a new cell buffer: only the cells
// that changed, with the terminal's own scrolling where a band of rows moved up or down. It
// knows no terminal itself: the driver hands it the byte strings of the terminal in use.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/glyph.h"
#include "platform/screen_buffer.h"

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

class ScreenWriter {
public:
    // Taken from where it was built, never copied through the stack: the tables are large, and
    // a stack page touched once stays with the process.
    explicit ScreenWriter(TerminalCodes&& codes);

    // The bytes that make the terminal show `next`, leaving the cursor at (cursorX, cursorY)
    // when placeCursor is set; valid until the next update (the buffer is kept, so that its
    // room is not found anew for every update). The first update, and the first after
    // invalidate(), clears the screen and writes every cell. Cells outside `changed` are
    // taken as they were when the last update was of this same buffer.
    const std::string& update(const ScreenBuffer& next, bool placeCursor = false, int cursorX = 0,
                              int cursorY = 0, Area changed = {});
    // Forgets what the terminal shows (it was disturbed, or changed size).
    void invalidate() { valid_ = false; }
    // The terminal has left and right margins from now on (see TerminalCodes): a band of rows
    // that changes only between two columns scrolls only there, so that what stands beside it
    // (a window's frame, its scroll bar, the desktop) need not be written again.
    void useLeftRightMargins(std::function<std::string(int left, int right)> set,
                             std::string reset);

    // The scrolling region is left where the last scroll set it, so that the next scroll of the
    // same band needs no new one; what leaves the program's screen must set the whole screen
    // again (TerminalSetup::leaveFor does).

private:
    struct Scroll {
        int top = 0, bottom = 0;  // the terminal's scrolling region, rows inclusive
        int shift = 0;            // > 0: rows move up by shift; < 0: down
        long gain = 0;
        int left = -1, right = -1;  // the columns that move (left/right margins); -1: all
    };
    Scroll bestScroll(const ScreenBuffer& next);
    bool repeatScroll(const ScreenBuffer& next, Scroll& s);
    bool splitsWide(const ScreenBuffer& next, int top, int bottom, int lo, int hi) const;
    std::uint64_t shownHash(int y);
    std::pair<int, int> changedColumns(const ScreenBuffer& next, int top, int bottom, int first,
                                       int last) const;
    // Cells x..x + count - 1 of row y show what the update wants (none to compare: true).
    bool cellsEqual(const ScreenBuffer& next, int y, int x, int count) const;
    void applyScroll(const Scroll& s, const ScreenBuffer& next);
    void scrollRows(const Scroll& s, const ScreenBuffer& next, bool matched);
    // only >= 0: the changed cells in that style alone, the row's bounds left as they are.
    void writeRow(const ScreenBuffer& next, int y, int only = -1);
    template <class Differs>
    int eraseBlanks(const ScreenBuffer& next, int y, int x, int last, const Differs& differs);
    void writeStrips(const ScreenBuffer& next);
    void writeRowsLeft(const ScreenBuffer& next);
    void writeInRowOrder(const ScreenBuffer& next);
    void writeByStyle(const ScreenBuffer& next);
    bool writeShorterOrder(const ScreenBuffer& next);
    void writeChanges(const ScreenBuffer& next);
    // The cells of the changed rows' spans; -1 where a changed row is unknown or they are
    // more than `limit`.
    int changedCells(int limit) const;
    bool bandScroll(const ScreenBuffer& next, Scroll& s);
    void writeTryingScroll(const ScreenBuffer& next, const Scroll& s);
    void writeInForce(const ScreenBuffer& next);
    void findChanges(const ScreenBuffer& next);
    // After findChanges, until the next update: the row shows what the update wants.
    bool rowShown(int y) const { return changed_[y].first < 0; }
    void writeRowHashed(const ScreenBuffer& next, int y);
    void moveTo(int y, int x);
    std::string moveBytes(int y, int x, bool* absolute = nullptr) const;
    bool crossesNoMargin(int fromY, int toY) const;
    bool marginsNarrow() const { return marginLeft_ >= 0; }
    // Cells from fromX on lie right of the narrower margins: written as without them. (From
    // the left a run would go on into them, and wrap at the right one.)
    bool pastMargins(int fromX) const { return fromX > marginRight_; }
    // A blank that erasing the cell shows as such (with bce, in the background in force).
    bool erasedBlank(Cell c) const { return c.ch == ' ' && codes_.styles[c.attr].flags == 0; }
    void setMargins(int left, int right);
    void fitMargins(int fromX, int toX);
    void marginsFor(Scroll& s, const ScreenBuffer& next) const;
    void setStyle(std::uint8_t attr);
    void appendSgr(std::string_view code);
    void putCell(Cell c, int y, int x);
    // The cursor is at (y, x) in the colours and character set of c, with the next column on
    // the same line: c goes out as its bytes alone (putInRun).
    bool continuesRun(Cell c, int y, int x) const;
    void putInRun(Cell c, int y, int x);
    int putRun(const ScreenBuffer& next, int y, int x, int last, bool stale, int only);
    std::string_view glyphBytes(Glyph g);
    bool glyphAlt(Glyph g) const { return g < kGlyphUnicode && codes_.glyphAlt[g]; }
    std::size_t moveCost(int y, int x) const;

    TerminalCodes codes_;
    std::size_t shortestMove_;  // bytes of the shortest move along a row there can be
    ScreenBuffer shown_;
    std::vector<std::uint8_t> stale_;  // rows whose contents on the terminal are unknown
    std::vector<std::pair<std::uint64_t, int>> byHash_;  // bestScroll's known rows by hash
    std::vector<int> shiftRows_;                         // and its count of rows per shift
    // A row's hash is found only when a search for a scroll needs it: the next line down
    // mostly repeats the last scroll, which is weighed without them.
    std::vector<std::uint64_t> shownHash_, nextHash_;
    std::vector<std::uint8_t> hashed_;         // shownHash_ holds the row as the terminal shows it
    bool nextHashed_ = false;                  // nextHash_ holds this update's rows
    const ScreenBuffer* lastNext_ = nullptr;   // the last update's buffer, for `changed`
    Scroll lastScroll_;                        // the last update's; shift 0: none
    std::vector<std::uint8_t> scrollMatched_;  // repeatScroll's rows that match shifted
    // For each row, from findChanges on: the first and last columns that the terminal may show
    // otherwise than the update wants (only writes follow, which make cells right, so they
    // stay bounds); first -1: none.
    struct Changed {
        int first = -1, last = -1;
    };
    std::vector<Changed> changed_;
    int changedRows_ = 0;  // rows with a first column, as findChanges left them
    // Rows the terminal showed as the update wants before any scroll, and that no scroll moved.
    std::vector<std::uint8_t> sameRow_;
    // Rows whose cells outside the columns boxLeft_..boxRight_ - 1 the terminal shows as the
    // update wants (the update's `changed` columns, where no scroll moved them).
    std::vector<std::uint8_t> inBox_;
    int boxLeft_ = 0, boxRight_ = 0;
    bool valid_ = false;
    int cursorY_ = -1, cursorX_ = -1;         // -1: unknown
    int regionTop_ = -1, regionBottom_ = -1;  // the scrolling region; -1: unknown
    int marginLeft_ = -1, marginRight_ = -1;  // narrower left/right margins in force; -1: none
    // Cleared by a character beyond CP437, whose width the terminal may see otherwise: until
    // the next absolute move, no move relative to the cursor.
    bool relativeMoves_ = false;
    int style_ = -1;                          // attribute in force; -1: unknown
    std::size_t sgrEnd_ = std::string::npos;  // out_ ends at this size in an SGR sequence of ours
    bool alt_ = false;
    struct Strip {
        int x, y, width;
        std::uint8_t attr;
    };
    std::vector<Strip> strips_;  // writeStrips' candidates, kept for their room
    // bandScroll's count of cells per column that differ in place and shifted.
    std::vector<std::pair<int, int>> bandColumns_;
    // What writing an update changes, kept so that another way of writing it can start again
    // from the same state: the writer's own, and the cells of the spans kept (as the terminal
    // showed them).
    struct Snapshot {
        std::size_t outSize, sgrEnd;
        int cursorY, cursorX, style;
        bool alt, relativeMoves;
        int marginLeft, marginRight, regionTop, regionBottom;
        std::vector<Changed> changed;
        std::vector<std::uint8_t> hashed, sameRow, inBox, lastStyles, firstStyles;
        std::vector<std::uint64_t> hash;
        struct Span {
            int y, from, count;
        };
        std::vector<Span> spans;
        std::vector<Cell> cells;
    };
    // The spans are the caller's: keepSpan after takeSnapshot.
    void takeSnapshot(Snapshot& s);
    void keepSpan(Snapshot& s, int y, int from, int count);
    void restoreSnapshot(const Snapshot& s);
    // writeShorterOrder's styles in the order written, and the state it starts again from.
    std::vector<std::uint8_t> trialStyles_, trialFirst_, trialOrder_, trialBest_, lastStyles_;
    Snapshot trial_, band_;
    std::string out_;
    std::string unicodeBytes_;  // glyphBytes of the last glyph beyond CP437
};

}  // namespace platform
